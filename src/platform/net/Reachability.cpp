#include "platform/net/Reachability.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/base/RunLoop.h"

namespace net {

struct Reachability::State : std::enable_shared_from_this<State> {
  // Worker state, under `mutex`. A worker runs while `generation` is the one it was started with, so
  // stopping never waits for a name lookup in progress: the old worker just drops its answer.
  std::mutex mutex;
  std::condition_variable wake;
  std::string host;
  uint64_t generation = 0;
  bool refreshRequested = false;
  // The workers by the generation they serve; those in a name lookup, and those done with their loop.
  // A worker is joined once it is done or, when the owner goes, unless it is in a lookup: its thread
  // ends with its resolver's state freed, never in the middle of that at the process's exit.
  std::map<uint64_t, std::thread> workers;
  std::set<uint64_t> looking;
  std::set<uint64_t> done;

  std::atomic<bool> measured{true};
  std::atomic<int> forced{-1};  // -1 none, 0 unreachable, 1 reachable

  // Observers run on the main loop; the lock only guards the table.
  std::mutex observersMutex;
  std::map<int, std::function<void(bool)>> observers;
  int nextObserver = 1;
  bool lastAnnounced = true;

  bool effective() const {
    int f = forced.load();
    return f < 0 ? measured.load() : f == 1;
  }

  void announceLater() {
    base::RunLoop::main().post([weak = weak_from_this()] {
      if (auto self = weak.lock()) self->announce();
    });
  }

  void announce() {
    bool now = effective();
    std::vector<int> ids;
    {
      std::lock_guard lock(observersMutex);
      if (now == lastAnnounced) return;
      lastAnnounced = now;
      for (auto& [id, onChange] : observers) ids.push_back(id);
    }
    // An observer may end another's observation; that one then hears nothing.
    for (int id : ids) {
      std::function<void(bool)> onChange;
      {
        std::lock_guard lock(observersMutex);
        auto it = observers.find(id);
        if (it == observers.end()) continue;
        onChange = it->second;
      }
      onChange(now);
    }
  }

  void run(uint64_t mine) {
    std::unique_lock lock(mutex);
    while (generation == mine) {
      std::string target = host;
      refreshRequested = false;
      looking.insert(mine);
      lock.unlock();
      bool reachable = Reachability::check(target);
      lock.lock();
      looking.erase(mine);
      if (generation != mine) break;
      if (measured.exchange(reachable) != reachable) announceLater();
      wake.wait_for(lock, std::chrono::duration<double>(kRefreshInterval),
                    [&] { return generation != mine || refreshRequested; });
    }
    done.insert(mine);
  }

  // Joins the workers that are done. Under `mutex`, given as `lock`, which is let go for the joins.
  void joinDone(std::unique_lock<std::mutex>& lock) {
    std::vector<std::thread> finished;
    for (uint64_t id : done) {
      auto it = workers.find(id);
      if (it == workers.end()) continue;
      finished.push_back(std::move(it->second));
      workers.erase(it);
    }
    done.clear();
    lock.unlock();
    for (auto& thread : finished) thread.join();
    lock.lock();
  }

  // When the owner goes: a worker in a lookup is left to drop its answer, every other is joined (it is
  // leaving its loop already, so this never waits for the network).
  void endWorkers() {
    stopWorker();
    std::vector<std::thread> leaving;
    {
      std::lock_guard lock(mutex);
      for (auto& [id, thread] : workers) {
        if (looking.count(id) != 0) {
          thread.detach();
        } else {
          leaving.push_back(std::move(thread));
        }
      }
      workers.clear();
      done.clear();
    }
    for (auto& thread : leaving) thread.join();
  }

  void stopWorker() {
    {
      std::lock_guard lock(mutex);
      ++generation;
    }
    wake.notify_all();
  }
};

Reachability& Reachability::shared() {
  static Reachability instance;
  return instance;
}

Reachability::Reachability() : state_(std::make_shared<State>()) {
  // Announcements are posted from the worker; the loop must already belong to this thread.
  base::RunLoop::main();
}

Reachability::~Reachability() {
  state_->endWorkers();
}

void Reachability::start(std::string host) {
  std::unique_lock lock(state_->mutex);
  state_->host = std::move(host);
  const uint64_t mine = ++state_->generation;
  state_->wake.notify_all();
  state_->joinDone(lock);
  state_->workers.emplace(mine, std::thread([state = state_, mine] { state->run(mine); }));
}

void Reachability::stop() {
  state_->stopWorker();
}

void Reachability::refresh() {
  {
    std::lock_guard lock(state_->mutex);
    state_->refreshRequested = true;
  }
  state_->wake.notify_all();
}

bool Reachability::isReachable() const {
  return state_->effective();
}

std::string Reachability::host() const {
  std::lock_guard lock(state_->mutex);
  return state_->host;
}

void Reachability::forceState(std::optional<bool> reachable) {
  state_->forced = reachable ? (*reachable ? 1 : 0) : -1;
  state_->announceLater();
}

void Reachability::reset() {
  state_->stopWorker();
  {
    std::lock_guard lock(state_->mutex);
    state_->host.clear();
  }
  state_->measured = true;
  state_->forced = -1;
  std::lock_guard lock(state_->observersMutex);
  state_->lastAnnounced = true;
}

Reachability::Observation Reachability::observe(std::function<void(bool)> onChange) {
  std::lock_guard lock(state_->observersMutex);
  int id = state_->nextObserver++;
  state_->observers.emplace(id, std::move(onChange));
  return Observation(state_, id);
}

Reachability::Observation& Reachability::Observation::operator=(Observation&& other) noexcept {
  if (this != &other) {
    end();
    state_ = std::move(other.state_);
    id_ = other.id_;
  }
  return *this;
}

Reachability::Observation::~Observation() {
  end();
}

void Reachability::Observation::end() {
  if (auto state = state_.lock()) {
    std::lock_guard lock(state->observersMutex);
    state->observers.erase(id_);
  }
  state_.reset();
}

bool Reachability::check(const std::string& host) {
  if (host.empty()) return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), "443", &hints, &found) != 0) return false;
  bool reachable = false;
  for (addrinfo* a = found; a && !reachable; a = a->ai_next) {
    int fd = socket(a->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    // Connecting a datagram socket only picks a route; nothing goes out on the wire.
    reachable = connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    close(fd);
  }
  freeaddrinfo(found);
  return reachable;
}

}  // namespace net
