/*
 * Answers requests for a picture by address from a memory table, then a folder on disk, then an
 * HTTP download, and joins callers who ask for the same address into one pending entry. A load on
 * the main loop either posts its result at once or registers a waiter; a background job then looks
 * on disk and posts back, and a miss starts the download. Pending entries and the memory table
 * belong to the main loop, while the folder settings sit in a shared, locked object that jobs can
 * hold after the cache is gone. Two separate counters spot stale work: one numbers loads, the
 * other marks changes to the folder.
 */
#include "platform/net/ImageCache.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <system_error>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/store/StoreFiles.h"

namespace net {

namespace fs = std::filesystem;

namespace {

bool hasPrefix(std::string_view bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && bytes.substr(0, magic.size()) == magic;
}

bool isHttpScheme(const std::string& address) {
  std::string head = address.substr(0, 8);
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  return head.starts_with("http://") || head.starts_with("https://");
}

// Creates or replaces `name` in the open folder with `bytes`, readable by its owner only. Whatever is in
// the way (a file, a link, a pipe) is removed first and never followed or opened.
bool writeOwnerOnly(int folderFd, const std::string& name, const std::string& bytes) {
  store::removeEntryAt(folderFd, name.c_str());
  // O_EXCL makes the open fail if something took the name again after the removal, so the bytes
  // only go into a file created here.
  store::Fd fd(::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) return false;
  bool ok = true;
  // A write may take only part of the bytes: of 10000, a first write of 4096 leaves 5904 for the
  // next round. An interrupted call is repeated, while an error or a write of zero bytes ends the
  // loop as a failure.
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // The close comes first in the condition so that it also happens after a failed write; an error
  // reported only on closing counts as a failure too.
  return fd.close() && ok;
}

// The bytes of the cached picture `name`, when it is a regular file of the user's within the bound. It is
// opened without following a link and without waiting on a pipe; anything else in its place is the
// cache's own debris and is removed, so the picture is loaded again.
std::optional<std::string> readPicture(int folderFd, const std::string& name) {
  store::Fd fd(::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  // A missing file is the ordinary miss and leaves nothing to remove. Other open failures, such as
  // a link refused by O_NOFOLLOW, go on to the removal at the end.
  if (!fd.valid() && errno == ENOENT) return std::nullopt;
  struct stat st {};
  // The order matters: fstat needs a valid descriptor, the fields of st mean something only after
  // it succeeded, and the size is known to be positive before it is cast to an unsigned type.
  const bool usable = fd.valid() && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) &&
                      st.st_uid == ::geteuid() && st.st_size > 0 &&
                      static_cast<std::uintmax_t>(st.st_size) <= ImageCache::kMaxPictureBytes;
  std::string bytes;
  if (usable) {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    // Cut to what was really read, since a file that ended early or a read error would otherwise
    // leave zero bytes at the end.
    bytes.resize(done);
    if (done > 0 && sniffImageType(bytes)) return bytes;
  }
  store::removeEntryAt(folderFd, name.c_str());
  return std::nullopt;
}

HttpError notAnImage() {
  return HttpErrors::transport(kCannotDecodeContentData, "the answer is no PNG or JPEG picture");
}

HttpError tooLarge() {
  return HttpErrors::transport(kCannotDecodeContentData, "the picture is larger than the client shows");
}

}  // namespace

// Compares only the leading signature, eight bytes for PNG and three for JPEG, so a match says
// nothing about the rest of the data. Input shorter than a signature, empty input included, does
// not match it. Disk reads, downloads and storeImage all pass through this test.
std::optional<ImageType> sniffImageType(std::string_view bytes) {
  if (hasPrefix(bytes, std::string_view("\x89PNG\r\n\x1a\n", 8))) return ImageType::png;
  if (hasPrefix(bytes, std::string_view("\xff\xd8\xff", 3))) return ImageType::jpeg;
  return std::nullopt;
}

// The folder and its generation, shared by the cache and its background jobs. A job that reads or
// writes holds the lock for the whole file, so a clearing never meets half a file; a write queued
// before a clearing or a change of folder finds the generation moved on and is dropped.
struct ImageCache::Disk {
  // Guards every field below; the main loop and the background jobs both take it, so a call on the
  // main loop can wait for a file being read or written.
  std::mutex mutex;
  fs::path root;
  // Empty means that no folder is set, whatever root holds.
  fs::path within;
  // Raised by setDirectory, removeImage and clearDisk. It is unrelated to the generation of a
  // pending load.
  std::uint64_t generation = 0;
  bool warned = false;

  bool hasFolder() const { return !within.empty(); }

  // The folder, opened afresh for each job so a link or another user's folder put in its place later is
  // met too. With the lock held.
  store::OwnFolder open(bool create) {
    store::OwnFolder folder = store::openOwnFolder(root, within, create);
    // A folder that does not exist yet is normal when only reading, so it is reported only when
    // creating was asked for. The flag limits the warning to one until setDirectory resets it.
    if (!folder.ok() && !warned && (create || !folder.missing)) {
      warned = true;
      base::logWarning("image cache: " + folder.problem + "; pictures are kept in memory only");
    }
    return folder;
  }
};

// ImageLoad

ImageLoad::ImageLoad(ImageLoad&& other) noexcept
    : cache_(std::move(other.cache_)),
      address_(std::move(other.address_)),
      waiter_(std::move(other.waiter_)) {}

ImageLoad& ImageLoad::operator=(ImageLoad&& other) noexcept {
  if (this != &other) {
    // The load held so far is cancelled before its members are overwritten; afterwards nothing
    // would be left to reach its waiter with.
    cancel();
    cache_ = std::move(other.cache_);
    address_ = std::move(other.address_);
    waiter_ = std::move(other.waiter_);
  }
  return *this;
}

ImageLoad::~ImageLoad() {
  cancel();
}

// Clearing the handler is what silences the load, even when its result is already posted or finish
// is in the middle of its list of waiters. The cache is told as well, so that it can end a
// download nobody waits for. A handler that has already run, a moved-from load or a second call
// returns early.
void ImageLoad::cancel() {
  if (!waiter_) return;
  auto waiter = std::move(waiter_);
  if (!waiter->handler) return;
  waiter->handler = nullptr;
  if (auto cache = cache_.lock()) cache->cancelWaiter(address_, waiter.get());
}

bool ImageLoad::isPending() const {
  return waiter_ && waiter_->handler;
}

// ImageCache

namespace {

std::shared_ptr<ImageCache>& sharedSlot() {
  static std::shared_ptr<ImageCache> cache;
  return cache;
}

}  // namespace

std::shared_ptr<ImageCache> ImageCache::create(std::shared_ptr<HttpSession> session) {
  // The constructor is private, which rules out make_shared. The cache has to be owned by a
  // shared_ptr, because load and its callbacks rely on weak_from_this and finish on
  // shared_from_this.
  return std::shared_ptr<ImageCache>(new ImageCache(session ? std::move(session) : HttpSession::create()));
}

ImageCache& ImageCache::sharedImageCache() {
  auto& slot = sharedSlot();
  if (!slot) slot = create();
  return *slot;
}

void ImageCache::resetSharedImageCache() {
  sharedSlot().reset();
}

ImageCache::ImageCache(std::shared_ptr<HttpSession> session)
    : session_(std::move(session)), disk_(std::make_shared<Disk>()) {}

ImageCache::~ImageCache() {
  // Nobody can be told any more; the downloads end rather than run on for nobody.
  auto pending = std::move(pending_);
  // By now the weak pointers in the callbacks no longer lock, so a callback set off by a cancel
  // does nothing.
  for (auto& [address, entry] : pending)
    if (entry.task) entry.task->cancel();
}

void ImageCache::setDirectory(fs::path base, fs::path within) {
  std::lock_guard lock(disk_->mutex);
  disk_->root = std::move(base);
  disk_->within = std::move(within);
  disk_->warned = false;
  // Writes queued for the previous folder carry the old number and are dropped instead of landing
  // in the new one.
  ++disk_->generation;
}

void ImageCache::setDirectory(std::string path) {
  if (path.empty()) return setDirectory(fs::path(), fs::path());
  // A trailing slash leaves the normalised path without a file name, so its parent is taken first:
  // "/a/b/c/" and "/a/b/c" both give "/a/b" as base and "c" as within.
  const fs::path folder = fs::path(path).lexically_normal();
  const fs::path last = folder.has_filename() ? folder : folder.parent_path();
  setDirectory(last.parent_path(), last.filename());
}

std::string ImageCache::directory() const {
  std::lock_guard lock(disk_->mutex);
  return disk_->hasFolder() ? (disk_->root / disk_->within).string() : std::string();
}

std::string ImageCache::pathForAddress(const std::string& address) const {
  std::string folder = directory();
  if (folder.empty()) return {};
  return (fs::path(folder) / digestOfAddress(address)).string();
}

std::string ImageCache::digestOfAddress(const std::string& address) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  bool ok = EVP_Digest(address.data(), address.size(), digest, &length, EVP_sha256(), nullptr) == 1;
  assert(ok && length == 32);
  (void)ok;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  // Each byte becomes two characters, high half first: 0xa7 gives index 10, 'a', then index 7,
  // '7'. The 32 bytes of the digest make a name of 64 characters.
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0xf]);
  }
  return hex;
}

void ImageCache::setMemoryLimit(std::size_t bytes) {
  memoryLimit_ = bytes;
  while (memoryCost_ > memoryLimit_ && !recency_.empty()) forget(recency_.back());
}

bool ImageCache::isLoadable(const std::string& address) const {
  if (!isHttpScheme(address)) return false;
  // A picture address from a server never carries credentials: they would go to whatever host it names.
  const auto resolved = session_->resolve(address);
  return resolved && !HttpSession::hasUserInfo(*resolved);
}

std::optional<ImageData> ImageCache::imageFromMemory(const std::string& address) {
  auto it = memory_.find(address);
  if (it == memory_.end()) return std::nullopt;
  // Moves the list node to the front without copying it; splice keeps iterators valid, so the one
  // stored in the memory entry still points at it.
  recency_.splice(recency_.begin(), recency_, it->second.recency);
  return it->second.data;
}

void ImageCache::remember(const std::string& address, const ImageData& data) {
  // The old entry goes first so that its bytes are not counted twice. It is gone even when the new
  // picture turns out too large to keep.
  forget(address);
  std::size_t cost = data.bytes->size();
  // A picture larger than the whole memory would only push everything else out.
  if (cost > memoryLimit_) return;
  // The front insert must come before the emplace, which stores the iterator to it. With a limit
  // of 20 MiB and 18 MiB held, adding 5 MiB makes 23, and entries leave from the back until at
  // most 20 remain. The new picture survives this, since it fits the limit alone.
  recency_.push_front(address);
  memory_.emplace(address, MemoryEntry{data, recency_.begin()});
  memoryCost_ += cost;
  while (memoryCost_ > memoryLimit_) forget(recency_.back());
}

void ImageCache::forget(const std::string& address) {
  auto it = memory_.find(address);
  if (it == memory_.end()) return;
  memoryCost_ -= it->second.data.bytes->size();
  // The address passed in may be a reference to this very list node, as in the eviction loops, so
  // it must not be used after this erase.
  recency_.erase(it->second.recency);
  memory_.erase(it);
}

// Every path returns a handle that shares its waiter with the cache, and the caller must hold on
// to it, as its destructor cancels. Only the first load of an address starts work; later ones join
// the waiters of the pending entry. The entry is in place before the work starts, because the
// callbacks look it up by address and generation.
ImageLoad ImageCache::load(const std::string& address, ImageLoadHandler handler) {
  auto waiter = std::make_shared<Waiter>(Waiter{std::move(handler)});
  ImageLoad handle(weak_from_this(), address, waiter);
  if (!isLoadable(address)) {
    deliverLater(std::move(waiter),
                 {std::nullopt, HttpErrors::transport(kUnsupportedUrl, "only http and https pictures")});
    return handle;
  }
  if (auto hit = imageFromMemory(address)) {
    deliverLater(std::move(waiter), {std::move(hit), std::nullopt, ImageSource::memory});
    return handle;
  }
  auto [it, inserted] = pending_.try_emplace(address);
  it->second.waiters.push_back(std::move(waiter));
  if (!inserted) return handle;
  // Tells apart successive loads of one address: if load 7 is cancelled and the address is
  // requested again as load 8, a late disk answer for 7 meets 8 in the entry and is ignored.
  std::uint64_t generation = nextGeneration_++;
  it->second.generation = generation;
  if (directory().empty()) {
    download(address, generation);
  } else {
    lookOnDisk(address, generation);
  }
  return handle;
}

void ImageCache::lookOnDisk(const std::string& address, std::uint64_t generation) {
  base::BackgroundQueue::global().dispatch(
      [weak = weak_from_this(), disk = disk_, address, generation, name = digestOfAddress(address)] {
        std::optional<ImageData> found;
        {
          std::lock_guard lock(disk->mutex);
          if (disk->hasFolder()) {
            const store::OwnFolder folder = disk->open(false);
            if (folder.ok()) {
              if (auto bytes = readPicture(folder.fd.get(), name)) {
                // Has a value, as readPicture returns only bytes that passed the same test. It
                // must be read before the bytes are moved away on the next line.
                const ImageType type = *sniffImageType(*bytes);
                found = ImageData{std::make_shared<const std::string>(std::move(*bytes)), type};
              }
            }
          }
        }
        base::RunLoop::main().post([weak, address, generation, found = std::move(found)] {
          auto self = weak.lock();
          if (!self) return;
          auto it = self->pending_.find(address);
          if (it == self->pending_.end() || it->second.generation != generation) return;
          if (!found) return self->download(address, generation);
          if (it->second.keep) self->remember(address, *found);
          self->finish(address, generation, {found, std::nullopt, ImageSource::disk});
        });
      });
}

void ImageCache::download(const std::string& address, std::uint64_t generation) {
  auto weak = weak_from_this();
  auto task = session_->get(
      address, AcceptPolicy{},
      [weak, address, generation](const HttpResponse& response, const Json&) {
        auto self = weak.lock();
        if (!self) return;
        auto type = sniffImageType(response.body);
        if (!type) return self->finish(address, generation, {std::nullopt, notAnImage()});
        if (response.body.size() > kMaxPictureBytes) {
          return self->finish(address, generation, {std::nullopt, tooLarge()});
        }
        ImageData data{std::make_shared<const std::string>(response.body), *type};
        // Asked before finish, which erases the entry holding the keep flag.
        if (self->keeps(address, generation)) {
          self->remember(address, data);
          self->writeToDisk(address, data);
        }
        self->finish(address, generation, {data, std::nullopt, ImageSource::network});
      },
      [weak, address, generation](const HttpError& error, const HttpResponse*) {
        if (auto self = weak.lock()) self->finish(address, generation, {std::nullopt, error});
      });
  auto it = pending_.find(address);
  // The task is stored only while the entry still belongs to this load, so that cancelWaiter can
  // stop the right download.
  if (it != pending_.end() && it->second.generation == generation) it->second.task = std::move(task);
}

bool ImageCache::keeps(const std::string& address, std::uint64_t generation) const {
  auto it = pending_.find(address);
  return it == pending_.end() || it->second.generation != generation || it->second.keep;
}

// Ends a load once: the first call removes the entry, and a later or outdated one finds none with
// its generation. As the entry is gone before the handlers run, a handler that asks for the same
// address starts a new load instead of joining a finished one.
void ImageCache::finish(const std::string& address, std::uint64_t generation, const ImageLoadResult& result) {
  auto it = pending_.find(address);
  if (it == pending_.end() || it->second.generation != generation) return;
  auto waiters = std::move(it->second.waiters);
  pending_.erase(it);
  // Handlers may start new loads or drop this cache; the list is ours now.
  auto keep = shared_from_this();
  for (auto& waiter : waiters) deliver(waiter, result);
}

void ImageCache::deliver(const std::shared_ptr<Waiter>& waiter, const ImageLoadResult& result) {
  // Taken out and emptied before the call, so isPending is already false inside the handler and it
  // cannot run twice. The explicit reset is needed because a moved-from std::function has no
  // specified content.
  auto handler = std::move(waiter->handler);
  waiter->handler = nullptr;
  if (handler) handler(result);
}

// The posted closure owns the waiter and the result and does not use the cache, so the handler
// still runs if the cache is gone by then, unless the load was cancelled.
void ImageCache::deliverLater(std::shared_ptr<Waiter> waiter, ImageLoadResult result) {
  base::RunLoop::main().post(
      [waiter = std::move(waiter), result = std::move(result)] { deliver(waiter, result); });
}

void ImageCache::cancelWaiter(const std::string& address, const Waiter* waiter) {
  auto it = pending_.find(address);
  if (it == pending_.end()) return;
  auto& waiters = it->second.waiters;
  std::erase_if(waiters, [waiter](const std::shared_ptr<Waiter>& w) { return w.get() == waiter; });
  if (!waiters.empty()) return;
  // The entry is erased before the cancel, so a callback it sets off finds nothing to finish.
  // During a disk lookup there is no task yet; the lookup's answer then finds no entry and is
  // dropped.
  auto task = std::move(it->second.task);
  pending_.erase(it);
  if (task) task->cancel();
}

void ImageCache::writeToDisk(const std::string& address, const ImageData& data) {
  std::uint64_t generation;
  {
    std::lock_guard lock(disk_->mutex);
    if (!disk_->hasFolder()) return;
    // Remembered now and compared when the job runs: a write queued at 4 is dropped if clearDisk
    // has made it 5. One number covers the whole folder, so removeImage also drops queued writes
    // for other addresses.
    generation = disk_->generation;
  }
  base::BackgroundQueue::global().dispatch(
      [disk = disk_, generation, name = digestOfAddress(address), bytes = data.bytes] {
        std::lock_guard lock(disk->mutex);
        if (disk->generation != generation || !disk->hasFolder()) return;
        // The pictures (an avatar, redemption codes) are the user's own: nobody else reads them.
        const store::OwnFolder folder = disk->open(true);
        if (!folder.ok()) return;
        // Written aside and renamed, so a reader never sees half a picture under the real name.
        const std::string temporary = name + ".part";
        if (!writeOwnerOnly(folder.fd.get(), temporary, *bytes) ||
            ::renameat(folder.fd.get(), temporary.c_str(), folder.fd.get(), name.c_str()) != 0) {
          base::logWarning("image cache: cannot keep a picture in " + (disk->root / disk->within).string() +
                           ": " + std::generic_category().message(errno));
          ::unlinkat(folder.fd.get(), temporary.c_str(), 0);
        }
      });
}

bool ImageCache::storeImage(const std::string& address, std::string bytes) {
  auto type = sniffImageType(bytes);
  if (!type || !isLoadable(address) || bytes.size() > kMaxPictureBytes) return false;
  ImageData data{std::make_shared<const std::string>(std::move(bytes)), *type};
  // The two stores have separate limits: with the default memory limit of 20 MiB, a picture of 25
  // MiB skips memory but is still written to disk, where up to 32 MiB is allowed.
  remember(address, data);
  writeToDisk(address, data);
  return true;
}

void ImageCache::removeImage(const std::string& address) {
  forget(address);
  std::lock_guard lock(disk_->mutex);
  ++disk_->generation;
  if (!disk_->hasFolder()) return;
  const store::OwnFolder folder = disk_->open(false);
  if (folder.ok()) store::removeEntryAt(folder.fd.get(), digestOfAddress(address).c_str());
}

// Pictures already handed out stay valid, since their holders share ownership of the bytes.
void ImageCache::clearMemory() {
  memory_.clear();
  recency_.clear();
  memoryCost_ = 0;
}

void ImageCache::clearDisk() {
  std::lock_guard lock(disk_->mutex);
  ++disk_->generation;
  if (!disk_->hasFolder()) return;
  const store::OwnFolder folder = disk_->open(false);
  if (folder.ok()) store::removeEntriesAt(folder.fd.get());
}

void ImageCache::removeAll() {
  // Covers loads that have yet to bring their picture, while the folder generation raised in
  // clearDisk covers writes already queued. Both are needed to leave nothing behind.
  for (auto& [address, pending] : pending_) pending.keep = false;
  clearMemory();
  clearDisk();
}

}  // namespace net
