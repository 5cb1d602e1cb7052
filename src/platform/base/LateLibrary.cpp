#include "platform/base/LateLibrary.h"

#include <dlfcn.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <thread>

namespace base {

namespace {

// The loads begun and not yet run, and the loader thread that runs them. Never destroyed: the thread
// waits on it for the program's life, and may still while the program's statics go.
struct LoadQueue {
  std::mutex mutex;
  std::condition_variable queued;
  std::deque<std::function<void()>> loads;
  bool loaderMade = false;
};

LoadQueue& loadQueue() {
  static auto* queue = new LoadQueue();
  return *queue;
}

// Runs `load` on the loader thread, made at the first load. Detached: the program waits for the loads
// themselves (waitForStarted), never for the thread, which only waits for more once they are done.
void queueLoad(std::function<void()> load) {
  LoadQueue& queue = loadQueue();
  {
    std::lock_guard lock(queue.mutex);
    queue.loads.push_back(std::move(load));
    if (queue.loaderMade) {
      queue.queued.notify_one();
      return;
    }
    queue.loaderMade = true;
  }
  std::thread([&queue] {
    for (;;) {
      std::function<void()> next;
      {
        std::unique_lock lock(queue.mutex);
        queue.queued.wait(lock, [&queue] { return !queue.loads.empty(); });
        next = std::move(queue.loads.front());
        queue.loads.pop_front();
      }
      next();
    }
  }).detach();
}

}  // namespace

LateLibrary::LateLibrary(std::string soname, std::vector<std::string> functions)
    : soname_(std::move(soname)), names_(std::move(functions)) {}

LateLibrary::~LateLibrary() {
  std::lock_guard lock(mutex_);
  if (load_.valid()) load_.wait();
}

LateLibrary::Loaded LateLibrary::load() const {
  Loaded result;
  // Never closed: the functions stay in use until the program ends.
  void* handle = ::dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    result.problem = why ? why : soname_ + ": cannot be opened";
    return result;
  }
  for (const auto& name : names_) {
    void* address = ::dlsym(handle, name.c_str());
    if (!address) {
      result.problem = soname_ + " has no " + name;
      result.functions.clear();
      return result;
    }
    result.functions.push_back(address);
  }
  return result;
}

std::shared_future<LateLibrary::Loaded> LateLibrary::loaded() {
  std::lock_guard lock(mutex_);
  if (!load_.valid()) load_ = std::async(std::launch::deferred, [this] { return load(); }).share();
  return load_;
}

std::mutex& LateLibrary::startedMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

std::vector<std::shared_future<LateLibrary::Loaded>>& LateLibrary::started() {
  static auto* loads = new std::vector<std::shared_future<Loaded>>();
  return *loads;
}

void LateLibrary::startLoading() {
  std::lock_guard lock(mutex_);
  if (load_.valid()) return;
  auto promise = std::make_shared<std::promise<Loaded>>();
  load_ = promise->get_future().share();
  // Nothing of this object is touched once the value is set: its destructor may run from then on.
  queueLoad([this, promise] { promise->set_value(load()); });
  std::lock_guard startedLock(startedMutex());
  started().push_back(load_);
}

void LateLibrary::waitForStarted() {
  std::lock_guard lock(startedMutex());
  for (const auto& load : started()) load.wait();
}

bool LateLibrary::wait() {
  return loaded().get().problem.empty();
}

std::string LateLibrary::problem() {
  return loaded().get().problem;
}

bool LateLibrary::waitOrSay(void (*say)(std::string_view), std::string_view without) {
  if (wait()) return true;
  say(std::string(without) + ": " + problem());
  return false;
}

void* LateLibrary::function(std::size_t index) {
  const auto& functions = loaded().get().functions;
  return index < functions.size() ? functions[index] : nullptr;
}

}  // namespace base
