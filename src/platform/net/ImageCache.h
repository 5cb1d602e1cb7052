#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/net/HttpError.h"
#include "platform/net/HttpSession.h"

namespace net {

// The picture formats the client shows. Anything else a server sends is not an image here.
enum class ImageType { png, jpeg };

// Recognises PNG and JPEG by their first bytes; the decoder is never handed anything else.
std::optional<ImageType> sniffImageType(std::string_view bytes);

// Bytes of one picture, shared rather than copied between the cache and its callers.
struct ImageData {
  std::shared_ptr<const std::string> bytes;
  ImageType type = ImageType::png;
};

// Where a load found its picture.
enum class ImageSource { none, memory, disk, network };

struct ImageLoadResult {
  // Set on success.
  std::optional<ImageData> image;
  // Set on failure: an address that is not http or https or that carries a user or password
  // (kUnsupportedUrl), the transport's or the status's error, or an answer that is no PNG or JPEG
  // (kCannotDecodeContentData).
  std::optional<HttpError> error;
  ImageSource source = ImageSource::none;

  bool ok() const { return image.has_value(); }
};

using ImageLoadHandler = std::function<void(const ImageLoadResult& result)>;

class ImageCache;

// One caller's wait for a picture. Destroying or cancelling it means its handler never runs; the
// download itself stops once nobody waits for it any more.
class ImageLoad {
 public:
  ImageLoad() = default;
  ImageLoad(ImageLoad&& other) noexcept;
  ImageLoad& operator=(ImageLoad&& other) noexcept;
  ImageLoad(const ImageLoad&) = delete;
  ImageLoad& operator=(const ImageLoad&) = delete;
  ~ImageLoad();

  void cancel();
  // Until the handler has run or the load was cancelled.
  bool isPending() const;

 private:
  friend class ImageCache;
  struct Waiter {
    ImageLoadHandler handler;  // emptied when it has run or was cancelled
  };
  ImageLoad(std::weak_ptr<ImageCache> cache, std::string address, std::shared_ptr<Waiter> waiter)
      : cache_(std::move(cache)), address_(std::move(address)), waiter_(std::move(waiter)) {}

  std::weak_ptr<ImageCache> cache_;
  std::string address_;
  std::shared_ptr<Waiter> waiter_;
};

// Remote pictures kept in memory and on disk. Files live in the cache folder the program sets, named by
// the SHA-256 digest of the address, so no text from a server ever becomes part of a path. Disk work
// runs on the background queue; every handler runs later on the main loop, never inside the call that
// started the load. Concurrent loads of one address share one download. Main loop only.
class ImageCache : public std::enable_shared_from_this<ImageCache> {
 public:
  static constexpr std::size_t kDefaultMemoryLimit = 20 * 1024 * 1024;

  // `session` fetches the pictures; a session of its own when none is given.
  static std::shared_ptr<ImageCache> create(std::shared_ptr<HttpSession> session = nullptr);
  // The program's cache; tests start each case with a fresh one.
  static ImageCache& sharedImageCache();
  static void resetSharedImageCache();

  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // Pictures larger than this are neither kept nor read back: no picture the client shows comes near it.
  static constexpr std::size_t kMaxPictureBytes = 32u << 20;

  // The folder for files: `within` below `base`, made owner-only when first written. Every part of
  // `within` is opened without following a link and must be the user's own folder; one that is not is
  // neither entered nor written, and the pictures stay in memory only (said once). Empty (the default)
  // keeps pictures in memory only.
  void setDirectory(std::filesystem::path base, std::filesystem::path within);
  // The same with the folder's last part as `within`.
  void setDirectory(std::string path);
  std::string directory() const;
  // The file a picture of that address is kept in; empty without a folder.
  std::string pathForAddress(const std::string& address) const;
  // Lower-case hexadecimal SHA-256 of the address's bytes.
  static std::string digestOfAddress(const std::string& address);

  // Memory holds pictures up to this many bytes in all, the least recently used going first.
  void setMemoryLimit(std::size_t bytes);
  std::size_t memoryLimit() const { return memoryLimit_; }
  std::size_t memoryCost() const { return memoryCost_; }

  std::optional<ImageData> imageFromMemory(const std::string& address);
  // Memory, then disk, then the network; the handler runs once on the main loop.
  [[nodiscard]] ImageLoad load(const std::string& address, ImageLoadHandler handler);
  // Puts a picture into memory and onto disk as if it had been downloaded; refused (false) when the
  // bytes are no PNG or JPEG or the address is not a loadable one.
  bool storeImage(const std::string& address, std::string bytes);
  void removeImage(const std::string& address);

  void clearMemory();
  // Removes every file of the folder, never through a link; writes still queued for the old files are
  // dropped.
  void clearDisk();
  // Forgets every picture, as a person who leaves takes theirs (an avatar, redemption codes) along: memory
  // and disk are emptied, and what the loads under way bring is still handed to who waits but kept
  // nowhere.
  void removeAll();

  // Addresses whose download or disk lookup is under way.
  std::size_t pendingCount() const { return pending_.size(); }

 private:
  friend class ImageLoad;
  struct Disk;
  using Waiter = ImageLoad::Waiter;
  struct Pending {
    std::uint64_t generation = 0;
    std::vector<std::shared_ptr<Waiter>> waiters;
    std::shared_ptr<Task> task;
    // False once the cache was emptied while the load ran: its picture is not kept.
    bool keep = true;
  };
  struct MemoryEntry {
    ImageData data;
    std::list<std::string>::iterator recency;
  };

  explicit ImageCache(std::shared_ptr<HttpSession> session);

  bool isLoadable(const std::string& address) const;
  void lookOnDisk(const std::string& address, std::uint64_t generation);
  void download(const std::string& address, std::uint64_t generation);
  void finish(const std::string& address, std::uint64_t generation, const ImageLoadResult& result);
  static void deliver(const std::shared_ptr<Waiter>& waiter, const ImageLoadResult& result);
  static void deliverLater(std::shared_ptr<Waiter> waiter, ImageLoadResult result);
  // Whether the load of `address` in `generation` may keep what it found.
  bool keeps(const std::string& address, std::uint64_t generation) const;
  void remember(const std::string& address, const ImageData& data);
  void forget(const std::string& address);
  void writeToDisk(const std::string& address, const ImageData& data);
  void cancelWaiter(const std::string& address, const Waiter* waiter);

  std::shared_ptr<HttpSession> session_;
  // Shared with the background jobs, which must not reach the cache itself.
  std::shared_ptr<Disk> disk_;
  std::map<std::string, Pending> pending_;
  std::uint64_t nextGeneration_ = 1;
  std::unordered_map<std::string, MemoryEntry> memory_;
  std::list<std::string> recency_;  // most recent first
  std::size_t memoryCost_ = 0;
  std::size_t memoryLimit_ = kDefaultMemoryLimit;
};

}  // namespace net
