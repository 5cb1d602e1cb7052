#include "platform/ui/web/ImageViewWebCache.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/net/ImageCache.h"

namespace ui {

namespace {

using Apply = std::function<void(const std::shared_ptr<View>& view, const std::shared_ptr<Image>& image)>;

// Which picture of a view a request is for: an image view's image, or a button's image or background
// image of one state.
enum Slot : unsigned { kImage = 0, kButtonImage = 1 << 8, kButtonBackground = 2 << 8 };

// Pictures decode on workers of their own, several at once: a page that shows three banners waits for the
// slowest of them rather than for all three in a row. Used from the main loop only.
base::BackgroundQueue& decoder() {
  constexpr std::size_t kWorkers = 3;
  static auto* workers = new base::BackgroundQueue[kWorkers];  // live until the process ends
  static std::size_t next = 0;
  return workers[next++ % kWorkers];
}

struct Key {
  const View* view;
  unsigned slot;
  auto operator<=>(const Key&) const = default;
};

struct Request {
  std::uint64_t id;
  Key key;
  std::weak_ptr<View> view;
  Apply apply;
  WebImageCompletion completed;
};

// The requests waiting for one address: one fetch and one decoding serve them all.
struct Loading {
  std::uint64_t generation = 0;
  std::vector<Request> requests;
  net::ImageLoad load;
};

class Manager {
 public:
  // Lives until the process ends, so loads finishing during shutdown find it.
  static Manager& shared() {
    static Manager* manager = new Manager();
    return *manager;
  }

  void request(const std::shared_ptr<View>& view, unsigned slot, const std::string& address,
               const std::shared_ptr<Image>& placeholder, Apply apply, WebImageCompletion completed) {
    const Key key{view.get(), slot};
    cancel(key);
    apply(view, placeholder);
    if (auto shown = imageFromMemory(address)) {
      apply(view, shown);
      if (completed) completed(shown, std::nullopt);
      return;
    }
    const std::uint64_t id = nextId_++;
    current_[key] = {address, id};
    auto [it, inserted] = loading_.try_emplace(address);
    it->second.requests.push_back(Request{id, key, view, std::move(apply), std::move(completed)});
    if (!inserted) return;
    const std::uint64_t generation = nextGeneration_++;
    it->second.generation = generation;
    it->second.load = net::ImageCache::sharedImageCache().load(
        address, [address, generation](const net::ImageLoadResult& result) {
          shared().fetched(address, generation, result);
        });
  }

  void cancel(const Key& key) {
    auto current = current_.find(key);
    if (current == current_.end()) return;
    auto [address, id] = current->second;
    current_.erase(current);
    auto it = loading_.find(address);
    if (it == loading_.end()) return;
    std::erase_if(it->second.requests, [id = id](const Request& r) { return r.id == id; });
    // Nobody else waits: the fetch stops with its handle.
    if (it->second.requests.empty()) loading_.erase(it);
  }

  std::shared_ptr<Image> imageFromMemory(const std::string& address) {
    auto it = decoded_.find(address);
    if (it == decoded_.end()) return nullptr;
    auto image = it->second.lock();
    if (!image) decoded_.erase(it);
    return image;
  }

  std::size_t loadingCount() const { return loading_.size(); }

  void reset() {
    auto loading = std::move(loading_);
    loading_.clear();
    current_.clear();
    decoded_.clear();
  }

 private:
  void fetched(const std::string& address, std::uint64_t generation, const net::ImageLoadResult& result) {
    auto it = loading_.find(address);
    if (it == loading_.end() || it->second.generation != generation) return;
    if (!result.ok()) return finish(address, generation, nullptr, result.error);
    // Decoding a large picture takes long enough to stall scrolling, so it runs on a worker.
    decoder().dispatch([address, generation, bytes = result.image->bytes] {
      std::shared_ptr<Image> image = Image::fromData(*bytes);
      base::RunLoop::main().post([address, generation, image = std::move(image)] {
        std::optional<net::HttpError> error;
        if (!image) {
          error = net::HttpErrors::transport(net::kCannotDecodeContentData, "the picture cannot be decoded");
          // Kept, it would be shown broken from memory or disk until the cache is cleared: the next
          // showing fetches it again instead.
          net::ImageCache::sharedImageCache().removeImage(address);
        }
        shared().finish(address, generation, image, error);
      });
    });
  }

  void finish(const std::string& address, std::uint64_t generation, const std::shared_ptr<Image>& image,
              const std::optional<net::HttpError>& error) {
    auto it = loading_.find(address);
    if (it == loading_.end() || it->second.generation != generation) return;
    auto requests = std::move(it->second.requests);
    loading_.erase(it);
    if (image) {
      std::erase_if(decoded_, [](const auto& entry) { return entry.second.expired(); });
      decoded_[address] = image;
    }
    for (auto& request : requests) {
      auto current = current_.find(request.key);
      // A later request for the same view and picture replaced this one.
      if (current == current_.end() || current->second.second != request.id) continue;
      current_.erase(current);
      auto view = request.view.lock();
      if (!view) continue;
      if (image) request.apply(view, image);
      if (request.completed) request.completed(image, error);
    }
  }

  std::map<Key, std::pair<std::string, std::uint64_t>> current_;  // address and request id
  std::map<std::string, Loading> loading_;
  // Pictures still held by some view: asking again for one costs nothing while it is on screen.
  std::unordered_map<std::string, std::weak_ptr<Image>> decoded_;
  std::uint64_t nextId_ = 1;
  std::uint64_t nextGeneration_ = 1;
};

void loadButtonPicture(const std::shared_ptr<Button>& button, const std::string& address, unsigned state,
                       bool background, const std::shared_ptr<Image>& placeholder,
                       WebImageCompletion completed) {
  Apply apply = [state, background](const std::shared_ptr<View>& view, const std::shared_ptr<Image>& image) {
    auto target = std::static_pointer_cast<Button>(view);
    if (background) {
      target->setBackgroundImageForState(image, state);
    } else {
      target->setImageForState(image, state);
    }
  };
  const unsigned slot = (background ? kButtonBackground : kButtonImage) | (state & 0xff);
  Manager::shared().request(button, slot, address, placeholder, std::move(apply), std::move(completed));
}

}  // namespace

namespace ImageViewWebCache {

void setImageWithURL(const std::shared_ptr<ImageView>& view, const std::string& address,
                     std::shared_ptr<Image> placeholder, WebImageCompletion completed) {
  if (!view) return;
  Apply apply = [](const std::shared_ptr<View>& target, const std::shared_ptr<Image>& image) {
    std::static_pointer_cast<ImageView>(target)->setImage(image);
  };
  Manager::shared().request(view, kImage, address, placeholder, std::move(apply), std::move(completed));
}

void cancelCurrentImageLoad(const ImageView& view) {
  Manager::shared().cancel(Key{&view, kImage});
}

}  // namespace ImageViewWebCache

namespace ButtonWebCache {

void setImageWithURLForState(const std::shared_ptr<Button>& button, const std::string& address,
                             unsigned state, std::shared_ptr<Image> placeholder,
                             WebImageCompletion completed) {
  if (!button) return;
  loadButtonPicture(button, address, state, false, placeholder, std::move(completed));
}

void setBackgroundImageWithURLForState(const std::shared_ptr<Button>& button, const std::string& address,
                                       unsigned state, std::shared_ptr<Image> placeholder,
                                       WebImageCompletion completed) {
  if (!button) return;
  loadButtonPicture(button, address, state, true, placeholder, std::move(completed));
}

}  // namespace ButtonWebCache

namespace WebImageManager {

std::shared_ptr<Image> imageFromMemory(const std::string& address) {
  return Manager::shared().imageFromMemory(address);
}

std::size_t loadingCount() {
  return Manager::shared().loadingCount();
}

void resetForTesting() {
  Manager::shared().reset();
}

}  // namespace WebImageManager

}  // namespace ui
