/*
 * Runs a thread's work in turns: posted tasks and due timers, then a poll over descriptors, then
 * whatever arrived meanwhile, with observers called at the end of a turn that did something.
 * Timer, FdWatch and LoopObserver share a state object with the loop; letting go of one clears a
 * flag, and the loop discards the entry later. Posted tasks are guarded by a mutex, but timers,
 * watches and observers have no lock and belong to the loop's thread. BackgroundQueue runs jobs on
 * a worker and reports their end to the main loop, which counts them as activities until then.
 */
#include "platform/base/RunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/Clock.h"

namespace base {

struct Timer::State {
  RunLoop* loop = nullptr;
  double interval = 0;
  bool repeats = false;
  bool valid = true;
  bool detached = false;
  std::function<void()> task;
};

struct FdWatch::State {
  int fd = -1;
  short events = 0;
  bool active = true;
  std::function<void(short)> callback;
};

struct LoopObserver::State {
  bool active = true;
  std::function<void()> callback;
};

struct RunLoop::Impl {
  std::mutex postMutex;
  std::deque<std::function<void()>> posted;
  int wakeFd = -1;
  // Atomic because post compares it from other threads while runOnce and reset store it.
  std::atomic<std::thread::id> thread{std::this_thread::get_id()};

  // Timers by due time; equal due times keep their scheduling order.
  std::multimap<std::pair<double, uint64_t>, std::shared_ptr<Timer::State>> timers;
  // Besides breaking ties between equal due times, it tells fireDueTimers which timers existed
  // when its round began.
  uint64_t nextSeq = 0;
  std::vector<std::shared_ptr<FdWatch::State>> watches;
  std::atomic<uint64_t> generation{1};
  bool stopped = false;
  std::vector<std::shared_ptr<LoopObserver::State>> observers;
  ForeignPoll foreign;
  // Nested turns (a callback that runs the loop) leave the end of turn to the outermost one.
  int observing = 0;
  // Counts posted tasks, timer tasks and watch callbacks, but not end-of-turn observers.
  uint64_t callbacks = 0;

  void endOfTurn() {
    // The count is above zero only while observers run, so an observer that runs the loop does not
    // set off the observers again.
    if (observing > 0) return;
    observers.erase(
        std::remove_if(observers.begin(), observers.end(), [](const auto& o) { return !o->active; }),
        observers.end());
    ++observing;
    // An observer may add others, which would upset iteration over the live list; one removed
    // during the pass is skipped by its flag.
    auto snapshot = observers;
    for (auto& o : snapshot) {
      if (o->active) o->callback();
    }
    --observing;
  }

  bool hasPosted() {
    std::lock_guard lock(postMutex);
    return !posted.empty();
  }

  void wake() {
    uint64_t one = 1;
    // The result can be ignored: a write refused because the counter is full leaves the descriptor
    // readable, which is all the poll needs.
    ssize_t n = ::write(wakeFd, &one, sizeof one);
    (void)n;
  }

  void addTimer(double due, std::shared_ptr<Timer::State> state) {
    timers.emplace(std::make_pair(due, nextSeq++), std::move(state));
  }

  // Runs the tasks posted before this call; tasks they post wait for the next round.
  bool drainPosted() {
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(postMutex);
      // Taken in one swap so that tasks run without the lock and may post. A reset made by a task
      // does not stop the rest of this batch.
      batch.swap(posted);
    }
    for (auto& task : batch) {
      ++callbacks;
      task();
    }
    return !batch.empty();
  }

  void dropInvalidTimers() {
    // Cancelled timers are removed wherever they sit, so the first entry left is a live one and
    // gives the next due time.
    for (auto it = timers.begin(); it != timers.end();) {
      it = it->second->valid ? std::next(it) : timers.erase(it);
    }
  }

  bool hasDueTimer(double now) {
    dropInvalidTimers();
    return !timers.empty() && timers.begin()->first.first <= now;
  }

  bool fireDueTimers() {
    bool fired = false;
    // A timer scheduled while firing with no delay waits for the next round, so a zero-interval
    // repeating timer cannot starve the loop.
    const uint64_t seqLimit = nextSeq;
    for (;;) {
      // Clock and map are looked at afresh on each pass, since a task may move the time or add and
      // erase timers.
      const double now = Clock::current().now();
      auto it = std::find_if(timers.begin(), timers.end(), [&](const auto& entry) {
        return entry.first.first <= now && entry.first.second < seqLimit;
      });
      if (it == timers.end() || it->first.first > now) break;
      auto state = it->second;
      const double due = it->first.first;
      timers.erase(it);
      if (!state->valid) continue;
      // The next firing is queued before the task runs and shares its state, so a task that
      // invalidates its own handle cancels it.
      if (state->repeats) {
        // Keep the cadence on a manual clock; on a real clock skip ticks that were missed.
        double next = due + state->interval;
        // With interval 1, due 10 and now 13.5, a real clock goes straight to 14.5; a manual clock
        // gets 11, and then 12 and 13 in later rounds.
        if (!Clock::current().isManual() && next <= now) next = now + state->interval;
        addTimer(next, state);
      } else {
        state->valid = false;
      }
      fired = true;
      auto task = state->task;  // the task may invalidate or reschedule its own timer
      ++callbacks;
      task();
    }
    return fired;
  }
};

namespace {
constexpr double kForever = std::numeric_limits<double>::infinity();

// Timeouts are measured on this clock, so they run out even while a manual clock stands still.
double steadyNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// ---- handles ----

Timer::Timer(Timer&& other) noexcept : state_(std::move(other.state_)) {}
Timer& Timer::operator=(Timer&& other) noexcept {
  if (this != &other) {
    // Without this the replaced timer would go on firing with no handle to stop it.
    invalidate();
    state_ = std::move(other.state_);
  }
  return *this;
}
Timer::~Timer() {
  invalidate();
}
void Timer::invalidate() {
  if (state_ && !state_->detached) state_->valid = false;
  state_.reset();
}
bool Timer::isValid() const {
  return state_ && state_->valid;
}
// Lets go of the handle without cancelling. after depends on it, as its temporary Timer is
// destroyed at once.
void Timer::detach() {
  if (state_) state_->detached = true;
  state_.reset();
}

FdWatch::FdWatch(FdWatch&& other) noexcept : state_(std::move(other.state_)) {}
FdWatch& FdWatch::operator=(FdWatch&& other) noexcept {
  if (this != &other) {
    cancel();
    state_ = std::move(other.state_);
  }
  return *this;
}
FdWatch::~FdWatch() {
  cancel();
}
void FdWatch::cancel() {
  if (state_) state_->active = false;
  state_.reset();
}

LoopObserver::LoopObserver(LoopObserver&& other) noexcept : state_(std::move(other.state_)) {}
LoopObserver& LoopObserver::operator=(LoopObserver&& other) noexcept {
  if (this != &other) {
    remove();
    state_ = std::move(other.state_);
  }
  return *this;
}
LoopObserver::~LoopObserver() {
  remove();
}
void LoopObserver::remove() {
  if (state_) state_->active = false;
  state_.reset();
}

// The source loses its loop pointer, so only one of the two handles lowers the activity count.
Activity::Activity(Activity&& other) noexcept
    : loop_(std::exchange(other.loop_, nullptr)), generation_(other.generation_) {}
Activity& Activity::operator=(Activity&& other) noexcept {
  if (this != &other) {
    end();
    loop_ = std::exchange(other.loop_, nullptr);
    generation_ = other.generation_;
  }
  return *this;
}
Activity::~Activity() {
  end();
}
void Activity::end() {
  if (!loop_) return;
  // Activities begun before a reset no longer count.
  if (loop_->impl_->generation.load() == generation_) loop_->activities_.fetch_sub(1);
  loop_ = nullptr;
}

// ---- the loop ----

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()) {
  // Non-blocking, so that the read loop in runOnce stops once the counter is empty.
  impl_->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  assert(impl_->wakeFd >= 0);
}

RunLoop::~RunLoop() {
  if (impl_->wakeFd >= 0) ::close(impl_->wakeFd);
}

RunLoop& RunLoop::main() {
  static RunLoop* loop = new RunLoop();  // never destroyed: other threads may still post at exit
  return *loop;
}

bool RunLoop::isCurrentThread() const {
  return impl_->thread.load() == std::this_thread::get_id();
}

// Drops tasks, timers and watches and makes the caller's thread the loop's own. End-of-turn
// observers and the foreign poll stay installed.
void RunLoop::reset() {
  {
    std::lock_guard lock(impl_->postMutex);
    impl_->posted.clear();
  }
  for (auto& [key, state] : impl_->timers) state->valid = false;
  impl_->timers.clear();
  for (auto& w : impl_->watches) w->active = false;
  impl_->watches.clear();
  impl_->generation.fetch_add(1);
  activities_.store(0);
  impl_->stopped = false;
  impl_->thread.store(std::this_thread::get_id());
}

void RunLoop::post(std::function<void()> task) {
  {
    std::lock_guard lock(impl_->postMutex);
    impl_->posted.push_back(std::move(task));
  }
  // Another thread may find the loop asleep in poll. The wake follows the push, so the woken loop
  // finds the task.
  if (!isCurrentThread()) impl_->wake();
}

void RunLoop::after(double delay, std::function<void()> task) {
  schedule(delay, false, std::move(task)).detach();
}

Timer RunLoop::schedule(double interval, bool repeats, std::function<void()> task) {
  auto state = std::make_shared<Timer::State>();
  state->loop = this;
  state->interval = std::max(0.0, interval);
  // A repeat of zero would stay due at the same instant on a manual clock, and advance would not
  // end. Only repeats are raised: the first firing is still due at once.
  if (repeats && state->interval <= 0) state->interval = 1e-3;
  state->repeats = repeats;
  state->task = std::move(task);
  impl_->addTimer(Clock::current().now() + std::max(0.0, interval), state);
  return Timer(state);
}

FdWatch RunLoop::watchFd(int fd, short events, std::function<void(short)> callback) {
  auto state = std::make_shared<FdWatch::State>();
  state->fd = fd;
  state->events = events;
  state->callback = std::move(callback);
  impl_->watches.push_back(state);
  return FdWatch(state);
}

Activity RunLoop::beginActivity() {
  activities_.fetch_add(1);
  return Activity(this, impl_->generation.load());
}

// Gives -1 when no timer is left and 0 when one is overdue.
double RunLoop::nextTimerDelay() const {
  impl_->dropInvalidTimers();
  if (impl_->timers.empty()) return -1;
  return std::max(0.0, impl_->timers.begin()->first.first - Clock::current().now());
}

uint64_t RunLoop::callbacksRun() const {
  return impl_->callbacks;
}

LoopObserver RunLoop::observeEndOfTurn(std::function<void()> observer) {
  auto state = std::make_shared<LoopObserver::State>();
  state->callback = std::move(observer);
  impl_->observers.push_back(state);
  return LoopObserver(state);
}

void RunLoop::setForeignPoll(ForeignPoll poll) {
  impl_->foreign = std::move(poll);
}

// Ready work runs before the poll and again after it; the result says whether either part did
// anything. The calling thread becomes the loop's thread.
bool RunLoop::runOnce(double maxWait) {
  impl_->thread.store(std::this_thread::get_id());
  bool ranEarly = impl_->drainPosted();
  // The call stands first so that short-circuiting cannot skip the timers when posted tasks ran.
  ranEarly = impl_->fireDueTimers() || ranEarly;
  if (ranEarly) impl_->endOfTurn();
  bool ran = false;

  double wait = (ranEarly || impl_->hasPosted()) ? 0 : std::max(0.0, maxWait);
  // Real waiting brings a manual timer no nearer, so only on a real clock does the next due time
  // shorten the wait.
  if (!Clock::current().isManual()) {
    double next = nextTimerDelay();
    if (next >= 0) wait = std::min(wait, next);
  }

  auto& watches = impl_->watches;
  watches.erase(std::remove_if(watches.begin(), watches.end(), [](const auto& w) { return !w->active; }),
                watches.end());
  std::vector<pollfd> fds;
  fds.reserve(watches.size() + 1);
  // The order matters below: the wake descriptor is entry 0, watch i - 1 of the snapshot is entry
  // i, and what the foreign poll appends starts at ownCount.
  fds.push_back({impl_->wakeFd, POLLIN, 0});
  auto snapshot = watches;  // callbacks may add or cancel watches
  for (auto& w : snapshot) {
    short ev = 0;
    if (w->events & kRead) ev |= POLLIN;
    if (w->events & kWrite) ev |= POLLOUT;
    fds.push_back({w->fd, ev, 0});
  }
  const std::size_t ownCount = fds.size();
  // Copied so that a callback replacing the foreign poll does not destroy the one running.
  ForeignPoll foreign = impl_->foreign;
  if (foreign.prepare) {
    const double limit = foreign.prepare(fds);
    if (limit >= 0) wait = std::min(wait, limit);
  }
  // Rounded up: 0.4 ms becomes 1, where 0 would make the loop spin until the timer is due. The cap
  // of 1e6 seconds gives 1e9 ms, which fits an int; an endless wait becomes -1.
  int timeoutMs = wait == kForever ? -1 : static_cast<int>(std::ceil(std::min(wait, 1e6) * 1000.0));
  int n = ::poll(fds.data(), fds.size(), timeoutMs);
  if (foreign.dispatch) {
    std::vector<pollfd> theirs(fds.begin() + static_cast<std::ptrdiff_t>(ownCount), fds.end());
    // Cut back to the loop's own entries, because the loop below pairs each one with a watch.
    fds.resize(ownCount);
    ran = foreign.dispatch(theirs) || ran;
  }
  // An interrupted poll gives -1 and counts as no descriptor ready; tasks and timers still get
  // their round below.
  if (n > 0) {
    if (fds[0].revents & POLLIN) {
      uint64_t count;
      // Left unread, the counter would make later polls return at once. Reading it before
      // drainPosted means a post that comes in between signals again and is not missed.
      while (::read(impl_->wakeFd, &count, sizeof count) > 0) {
      }
    }
    for (size_t i = 1; i < fds.size(); ++i) {
      short re = fds[i].revents;
      if (!re) continue;
      auto& w = snapshot[i - 1];
      // An earlier callback of this turn may have cancelled the watch.
      if (!w->active) continue;
      short ready = 0;
      // Errors and hang-ups are passed on as readable, even to a watch that asked only for
      // writing.
      if (re & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) ready |= kRead;
      if (re & POLLOUT) ready |= kWrite;
      auto callback = w->callback;
      ++impl_->callbacks;
      callback(ready);
      ran = true;
    }
  }
  ran = impl_->drainPosted() || ran;
  ran = impl_->fireDueTimers() || ran;
  // Work that came while waiting ends its own turn.
  if (ran) impl_->endOfTurn();
  return ran || ranEarly;
}

bool RunLoop::runUntil(const std::function<bool()>& done, double timeout) {
  const double deadline = steadyNow() + timeout;
  while (!done()) {
    const double left = deadline - steadyNow();
    if (left <= 0) return done();
    // Waits are cut to 50 ms so that a condition changed without waking the loop is still noticed
    // soon.
    runOnce(std::min(left, 0.05));
  }
  return true;
}

bool RunLoop::runUntilIdle(double timeout) {
  const double deadline = steadyNow() + timeout;
  for (;;) {
    bool ran = runOnce(0);
    // Timers due later do not count as work, but an activity still open does.
    if (!ran && !impl_->hasPosted() && !impl_->hasDueTimer(Clock::current().now()) &&
        activities_.load() == 0) {
      return true;
    }
    const double left = deadline - steadyNow();
    if (left <= 0) return false;
    // Nothing ran, yet something is outstanding, such as a background job, so it waits briefly
    // instead of spinning.
    if (!ran) runOnce(std::min(left, 0.05));
  }
}

// Stops the clock at each due time on the way. From 100, advance(10) with a timer repeating every
// 4 fires it at 104 and 108 and ends at 110.
void RunLoop::advance(double seconds) {
  auto* manual = dynamic_cast<ManualClock*>(&Clock::current());
  assert(manual && "RunLoop::advance needs a manual clock");
  if (!manual) return;
  const double target = manual->now() + std::max(0.0, seconds);
  for (;;) {
    // Pending work goes first, since it may schedule timers that fall inside the span.
    while (runOnce(0)) {
    }
    impl_->dropInvalidTimers();
    if (impl_->timers.empty()) break;
    const double due = impl_->timers.begin()->first.first;
    if (due > target) break;
    // An overdue timer fires at the present time; the clock is not turned back for it.
    if (due > manual->now()) manual->set(due);
    runOnce(0);
  }
  manual->set(target);
  while (runOnce(0)) {
  }
}

void RunLoop::run() {
  // Cleared on entry, so a stop made before run has no effect on it.
  impl_->stopped = false;
  while (!impl_->stopped) runOnce(kForever);
}

void RunLoop::stop() {
  impl_->stopped = true;
  // Ends a poll that has no time limit; the flag is looked at once the turn is over.
  impl_->wake();
}

// ---- background queue ----

struct BackgroundQueue::Impl {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<std::function<void()>> jobs;
  bool quit = false;
  std::thread worker;
};

BackgroundQueue::BackgroundQueue() : impl_(std::make_unique<Impl>()) {
  impl_->worker = std::thread([impl = impl_.get()] {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(impl->mutex);
        impl->cv.wait(lock, [&] { return impl->quit || !impl->jobs.empty(); });
        // Reached with no jobs only after quit, so jobs already queued are finished before the
        // destructor's join returns.
        if (impl->jobs.empty()) return;
        job = std::move(impl->jobs.front());
        impl->jobs.pop_front();
      }
      job();
    }
  });
}

BackgroundQueue::~BackgroundQueue() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->quit = true;
  }
  impl_->cv.notify_all();
  if (impl_->worker.joinable()) impl_->worker.join();
}

BackgroundQueue& BackgroundQueue::global() {
  static BackgroundQueue* queue = new BackgroundQueue();  // lives until the process ends
  return *queue;
}

void BackgroundQueue::dispatch(std::function<void()> job) {
  // Begun before the job is queued, so runUntilIdle cannot take the loop for idle in between.
  // Shared because std::function needs a copyable callable.
  auto activity = std::make_shared<Activity>(RunLoop::main().beginActivity());
  {
    std::lock_guard lock(impl_->mutex);
    impl_->jobs.push_back([job = std::move(job), activity]() mutable {
      job();
      // The activity ends on the main loop after what the job posted there, so runUntilIdle sees
      // the job's results delivered.
      RunLoop::main().post([activity] { activity->end(); });
    });
  }
  impl_->cv.notify_one();
}

}  // namespace base
