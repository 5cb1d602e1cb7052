#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct pollfd;

namespace base {

class RunLoop;

// Handle of a scheduled timer. Destroying the handle invalidates the timer, so an owner that keeps its
// timers as members stops them by going away; `detach` lets a timer run on without its handle.
class Timer {
 public:
  Timer() = default;
  Timer(Timer&& other) noexcept;
  Timer& operator=(Timer&& other) noexcept;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer();

  void invalidate();
  bool isValid() const;
  void detach();

 private:
  friend class RunLoop;
  struct State;
  explicit Timer(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// Handle of a watched file descriptor; destroying it stops the watch.
class FdWatch {
 public:
  FdWatch() = default;
  FdWatch(FdWatch&& other) noexcept;
  FdWatch& operator=(FdWatch&& other) noexcept;
  FdWatch(const FdWatch&) = delete;
  FdWatch& operator=(const FdWatch&) = delete;
  ~FdWatch();
  void cancel();

 private:
  friend class RunLoop;
  struct State;
  explicit FdWatch(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// Marks work in flight outside the loop (a transfer, a background job) so that runUntilIdle waits for
// it. Destroying the token ends the activity.
class Activity {
 public:
  Activity() = default;
  Activity(Activity&& other) noexcept;
  Activity& operator=(Activity&& other) noexcept;
  Activity(const Activity&) = delete;
  Activity& operator=(const Activity&) = delete;
  ~Activity();
  void end();

 private:
  friend class RunLoop;
  Activity(RunLoop* loop, uint64_t generation) : loop_(loop), generation_(generation) {}
  RunLoop* loop_ = nullptr;
  uint64_t generation_ = 0;
};

// Handle of a run loop observer; destroying it removes the observer.
class LoopObserver {
 public:
  LoopObserver() = default;
  LoopObserver(LoopObserver&& other) noexcept;
  LoopObserver& operator=(LoopObserver&& other) noexcept;
  LoopObserver(const LoopObserver&) = delete;
  LoopObserver& operator=(const LoopObserver&) = delete;
  ~LoopObserver();
  void remove();

 private:
  friend class RunLoop;
  struct State;
  explicit LoopObserver(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// Another event loop's sources (a toolkit's), polled together with the run loop's own so that one
// thread waits on both: `prepare` appends its descriptors and returns the longest it may wait in
// seconds (negative: no limit of its own); after the wait `dispatch` gets them back with what is ready
// and runs it, returning whether it ran anything.
struct ForeignPoll {
  std::function<double(std::vector<pollfd>& fds)> prepare;
  std::function<bool(std::vector<pollfd>& fds)> dispatch;
};

// The main run loop on poll(2). Everything of the program runs on it; other threads only `post`.
// Timers run on base::Clock::current(): with a manual clock they fire only when `advance` moves time.
class RunLoop {
 public:
  enum FdEvents : short { kRead = 1, kWrite = 2 };

  RunLoop();
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  static RunLoop& main();
  // Whether the caller runs on the thread that runs this loop.
  bool isCurrentThread() const;
  // Drops every pending task, timer and watch (between tests).
  void reset();

  // Thread-safe: runs `task` on the loop's thread, after the tasks posted before it.
  void post(std::function<void()> task);
  // Fire and forget: runs `task` once after `delay` seconds on the clock.
  void after(double delay, std::function<void()> task);
  Timer schedule(double interval, bool repeats, std::function<void()> task);

  // `events` is a mask of kRead and kWrite; the callback gets the mask of what is ready (and kRead on
  // error or hang-up).
  FdWatch watchFd(int fd, short events, std::function<void(short ready)> callback);

  Activity beginActivity();
  int activeCount() const { return activities_; }

  // Runs one round: waits up to `maxWait` real seconds for a file descriptor or a cross-thread post
  // (no waiting when tasks or due timers are ready), then runs what is ready. Returns whether it ran
  // anything.
  bool runOnce(double maxWait);
  // Runs until `done` holds or `timeout` real seconds pass; returns `done()`.
  bool runUntil(const std::function<bool()>& done, double timeout);
  // Runs until no task is posted, no timer is due and no activity is in flight, or until `timeout`
  // real seconds pass; returns whether it became idle.
  bool runUntilIdle(double timeout = 10.0);
  // Manual clock only: moves time forward by `seconds`, firing due timers in order at their due time
  // and running posted work between them.
  void advance(double seconds);
  // Runs until `stop` is called (the program's loop).
  void run();
  void stop();

  // Seconds on the clock until the next timer is due, or a negative number when none is scheduled.
  double nextTimerDelay() const;
  // How many callbacks (posted tasks, timers, watches) the loop has run: the one running now is number
  // callbacksRun(). Tells the window whether a turn ran anything beyond what it knows of.
  uint64_t callbacksRun() const;

  // Runs `observer` at the end of every turn of the loop that ran something, before the loop waits
  // again: where views are laid out and the screen drawn, as on the phone. Observers outlive `reset`.
  LoopObserver observeEndOfTurn(std::function<void()> observer);
  // Polls another loop's sources with this one's; an empty one stops that.
  void setForeignPoll(ForeignPoll poll);

 private:
  friend class Timer;
  friend class FdWatch;
  friend class Activity;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::atomic<int> activities_{0};
};

// A worker thread for work that must not block the main loop; results go back with RunLoop::post.
// Each job counts as an activity of the main loop until its completion has been posted.
class BackgroundQueue {
 public:
  static BackgroundQueue& global();
  void dispatch(std::function<void()> job);

  BackgroundQueue();
  ~BackgroundQueue();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace base
