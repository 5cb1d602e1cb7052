/*
 * Delivers named notifications to callbacks kept in a registry that the center holds and the
 * tokens reach by weak pointer. observe adds an entry and returns its token; post delivers at once
 * on the main loop's thread and otherwise queues the delivery there. An entry ends when its active
 * flag is cleared, which delivery checks right before the call. The registry's mutex guards the
 * list and is not held while callbacks run.
 */
#include "platform/base/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/RunLoop.h"

namespace base {

struct Observer::Entry {
  std::string name;
  NotificationCenter::Callback fn;
  const void* onlyFrom = nullptr;
  std::atomic<bool> active{true};
};

// Shared by the center and the tokens, so that a token outliving its center (statics at exit) is
// harmless.
struct Observer::Registry {
  std::mutex mutex;
  std::vector<std::shared_ptr<Entry>> entries;
  std::atomic<std::uint64_t> generation{0};

  void erase(const std::shared_ptr<Entry>& entry) {
    std::lock_guard lock(mutex);
    auto it = std::find(entries.begin(), entries.end(), entry);
    if (it != entries.end()) entries.erase(it);
  }

  void deliver(const Notification& n) {
    // Observers registered while this post is delivered wait for the next post; the snapshot also keeps
    // each callback alive while it runs, even when it removes itself.
    std::vector<std::shared_ptr<Entry>> targets;
    {
      std::lock_guard lock(mutex);
      for (const auto& e : entries) {
        if (e->name == n.name && (e->onlyFrom == nullptr || e->onlyFrom == n.sender)) targets.push_back(e);
      }
    }
    for (const auto& e : targets) {
      // An earlier callback of this pass may have removed this observer, whose entry is still in
      // the snapshot.
      if (e->active.load()) e->fn(n);
    }
  }
};

Observer& Observer::operator=(Observer&& other) noexcept {
  if (this != &other) {
    // The old registration must end first; otherwise its callback would stay in the registry with
    // no token left to remove it.
    remove();
    registry_ = std::move(other.registry_);
    entry_ = std::move(other.entry_);
  }
  return *this;
}

Observer::~Observer() {
  remove();
}

void Observer::remove() {
  if (!entry_) return;
  entry_->active.store(false);
  if (auto registry = registry_.lock()) registry->erase(entry_);
  // Comes after erase has released the mutex: this may destroy the callback, and a token captured
  // in it locks the same mutex to remove itself.
  entry_.reset();
  registry_.reset();
}

bool Observer::isActive() const {
  return entry_ && entry_->active.load();
}

NotificationCenter::NotificationCenter() : registry_(std::make_shared<Observer::Registry>()) {}

NotificationCenter::~NotificationCenter() {
  reset();
}

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

void NotificationCenter::reset() {
  std::vector<std::shared_ptr<Observer::Entry>> dropped;
  {
    std::lock_guard lock(registry_->mutex);
    // Swapped out so that the entries are destroyed after the lock ends, since a callback may own
    // a token.
    dropped.swap(registry_->entries);
    registry_->generation.fetch_add(1);
  }
  for (const auto& e : dropped) e->active.store(false);
}

Observer NotificationCenter::observe(std::string name, Callback fn, const void* onlyFrom) {
  auto entry = std::make_shared<Observer::Entry>();
  entry->name = std::move(name);
  entry->fn = std::move(fn);
  entry->onlyFrom = onlyFrom;
  {
    std::lock_guard lock(registry_->mutex);
    registry_->entries.push_back(entry);
  }
  return Observer(registry_, std::move(entry));
}

const Json& Notification::userInfo() const {
  return *info;
}

void NotificationCenter::post(std::string name, const void* sender, std::any object) {
  post(std::move(name), sender, std::move(object), Json());
}

void NotificationCenter::post(std::string name, const void* sender, std::any object, Json userInfo) {
  auto n = std::make_shared<const Notification>(Notification{
      std::move(name), sender, std::move(object), std::make_shared<const Json>(std::move(userInfo))});
  RunLoop& loop = RunLoop::main();
  if (loop.isCurrentThread()) {
    registry_->deliver(*n);
    return;
  }
  // The weak pointer turns the delivery into nothing once the center is gone. The generation is
  // the one at the post: posted in generation 3, it is dropped if a reset has made it 4.
  loop.post([weak = std::weak_ptr<Observer::Registry>(registry_), generation = registry_->generation.load(),
             n = std::move(n)] {
    auto registry = weak.lock();
    if (registry && registry->generation.load() == generation) registry->deliver(*n);
  });
}

}  // namespace base
