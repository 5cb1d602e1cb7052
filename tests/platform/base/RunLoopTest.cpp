/*
 * Drives the main loop through timers, posted tasks, background jobs, watched descriptors and
 * end-of-turn observers. The timer tests install a manual clock and move it with advance, so they
 * need no real waiting; the tests with threads, pipes or time limits turn the loop with runUntil,
 * runUntilIdle or runOnce. Timers and descriptor watches stay in force only while their handles
 * do, unless a timer is detached. The loop and the clock are shared by the process, so each test
 * starts from a reset loop.
 */
#include "platform/base/RunLoop.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"

namespace base {
namespace {

class RunLoopTest : public ::testing::Test {
 protected:
  // The clock starts at 100.0, so a timer with a delay of 1.5 is due at 101.5.
  void SetUp() override {
    clock_ = std::make_shared<ManualClock>(100.0);
    Clock::install(clock_);
    RunLoop::main().reset();
  }
  // Installing nullptr puts the real clock back for whatever runs next in this process.
  void TearDown() override {
    RunLoop::main().reset();
    Clock::install(nullptr);
  }
  RunLoop& loop() { return RunLoop::main(); }
  std::shared_ptr<ManualClock> clock_;
};

TEST_F(RunLoopTest, AdvanceFiresDueTimersInOrderAtTheirTime) {
  std::vector<std::string> fired;
  // The label carries the firing time in tenths: 101.5 becomes 1015. It shows that the clock
  // stands at the timer's own due time during the task, not at the end of the advance.
  loop().after(1.5, [&] { fired.push_back("b@" + std::to_string(int(clock_->now() * 10))); });
  loop().after(0.5, [&] { fired.push_back("a@" + std::to_string(int(clock_->now() * 10))); });
  loop().after(1.5, [&] { fired.push_back("c@" + std::to_string(int(clock_->now() * 10))); });
  loop().after(4.0, [&] { fired.push_back("late"); });
  loop().advance(2.0);
  // "a" was scheduled second but is due first; "b" and "c" are due together and keep their
  // scheduling order. The last timer is due at 104.0, beyond this advance.
  EXPECT_EQ(fired, (std::vector<std::string>{"a@1005", "b@1015", "c@1015"}));
  EXPECT_DOUBLE_EQ(clock_->now(), 102.0);
  loop().advance(2.0);
  EXPECT_EQ(fired.back(), "late");
}

TEST_F(RunLoopTest, RepeatingTimerTicksUntilInvalidated) {
  int ticks = 0;
  Timer timer = loop().schedule(1.0, true, [&] { ++ticks; });
  // Ticks fall at 101, 102 and 103; the next would be at 104, past the 103.5 reached here.
  loop().advance(3.5);
  EXPECT_EQ(ticks, 3);
  timer.invalidate();
  EXPECT_FALSE(timer.isValid());
  loop().advance(5.0);
  EXPECT_EQ(ticks, 3);
}

TEST_F(RunLoopTest, DroppingTheHandleStopsTheTimerButDetachedOnesRunOn) {
  int owned = 0, detached = 0;
  {
    Timer a = loop().schedule(1.0, true, [&] { ++owned; });
    Timer b = loop().schedule(1.0, true, [&] { ++detached; });
    // Both handles die at the end of this block, but only the timer that was not detached goes
    // with its handle.
    b.detach();
  }
  loop().advance(2.0);
  EXPECT_EQ(owned, 0);
  EXPECT_EQ(detached, 2);
}

TEST_F(RunLoopTest, TimerMayInvalidateItselfFromItsTask) {
  int ticks = 0;
  // Declared before it is scheduled, so that the task can refer to the handle and invalidate it
  // while running.
  Timer timer;
  timer = loop().schedule(1.0, true, [&] {
    if (++ticks == 2) timer.invalidate();
  });
  loop().advance(10.0);
  EXPECT_EQ(ticks, 2);
}

TEST_F(RunLoopTest, PostedTasksRunInOrderAndTasksTheyPostRunToo) {
  std::string order;
  // The task posted from inside joins the queue behind "2", which is already waiting by the time
  // the loop runs.
  loop().post([&] {
    order += "1";
    loop().post([&] { order += "3"; });
  });
  loop().post([&] { order += "2"; });
  EXPECT_TRUE(loop().runUntilIdle(1.0));
  EXPECT_EQ(order, "123");
}

TEST_F(RunLoopTest, PostFromAnotherThreadWakesTheLoop) {
  bool done = false;
  // The flag is set by the posted task on the loop's thread, not by the worker, so a plain bool is
  // enough.
  std::thread worker([&] { loop().post([&] { done = true; }); });
  EXPECT_TRUE(loop().runUntil([&] { return done; }, 5.0));
  worker.join();
}

TEST_F(RunLoopTest, RunUntilGivesUpAfterItsBound) {
  EXPECT_FALSE(loop().runUntil([] { return false; }, 0.05));
}

TEST_F(RunLoopTest, IdleWaitsForActivitiesAndBackgroundJobs) {
  bool delivered = false;
  // The job reaches the loop only by posting back. Idle must therefore take in both the running
  // job and the task it posts, or runUntilIdle could return before the delivery.
  BackgroundQueue::global().dispatch([&] { loop().post([&] { delivered = true; }); });
  EXPECT_TRUE(loop().runUntilIdle(5.0));
  EXPECT_TRUE(delivered);

  // Nothing is queued now, so the open activity alone keeps the loop from counting as idle.
  Activity activity = loop().beginActivity();
  EXPECT_FALSE(loop().runUntilIdle(0.05));
  activity.end();
  EXPECT_TRUE(loop().runUntilIdle(0.05));
}

TEST_F(RunLoopTest, WatchedDescriptorCallsBackWhenReadable) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string got;
  // Reading empties the pipe, so the descriptor is not reported again for the same two bytes.
  FdWatch watch = loop().watchFd(fds[0], RunLoop::kRead, [&](short ready) {
    char buf[16];
    if (ready & RunLoop::kRead) got.append(buf, ::read(fds[0], buf, sizeof buf));
  });
  ASSERT_EQ(::write(fds[1], "hi", 2), 2);
  EXPECT_TRUE(loop().runUntil([&] { return got == "hi"; }, 5.0));
  // The byte written after this leaves the descriptor readable, so only the cancellation keeps the
  // callback silent.
  watch.cancel();
  ASSERT_EQ(::write(fds[1], "x", 1), 1);
  loop().runOnce(0.01);
  EXPECT_EQ(got, "hi");
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST_F(RunLoopTest, ResetDropsPendingWork) {
  int ran = 0;
  loop().post([&] { ++ran; });
  loop().after(1.0, [&] { ++ran; });
  loop().reset();
  loop().advance(2.0);
  EXPECT_EQ(ran, 0);
}

TEST_F(RunLoopTest, EndOfTurnObserversRunAfterTurnsThatDidWorkAndNeverInsideThemselves) {
  std::vector<std::string> log;
  LoopObserver observer = loop().observeEndOfTurn([&] {
    log.push_back("end");
    // Laying out may run the loop (a row asking for its picture); that turn does not observe again.
    loop().post([&] { log.push_back("posted by the observer"); });
    loop().runOnce(0);
  });
  loop().post([&] { log.push_back("task"); });
  loop().runOnce(0);
  // The nested turn did run a task, yet there is one "end": observing it again would post and nest
  // without limit.
  EXPECT_EQ(log, (std::vector<std::string>{"task", "end", "posted by the observer"}));
  log.clear();
  // The observer's own task already ran in the nested turn, so the queue is empty here.
  loop().runOnce(0);
  EXPECT_TRUE(log.empty()) << "a turn with nothing to do ends without observers";
  observer.remove();
  loop().post([] {});
  loop().runOnce(0);
  EXPECT_TRUE(log.empty());
}

TEST_F(RunLoopTest, ObserversOutliveAReset) {
  int ends = 0;
  LoopObserver observer = loop().observeEndOfTurn([&] { ++ends; });
  // Reset drops tasks and timers but leaves end-of-turn observers registered.
  loop().reset();
  loop().post([] {});
  loop().runOnce(0);
  EXPECT_EQ(ends, 1);
}

TEST_F(RunLoopTest, AForeignLoopsDescriptorsAreWaitedOnWithTheLoopsOwn) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  int dispatched = 0;
  bool sawReadable = false;
  // The first function adds the descriptors to wait on; the second receives them back with revents
  // filled in.
  loop().setForeignPoll(ForeignPoll{[&](std::vector<pollfd>& out) {
                                      out.push_back(pollfd{fds[0], POLLIN, 0});
                                      return -1.0;
                                    },
                                    [&](std::vector<pollfd>& ready) {
                                      ++dispatched;
                                      if (ready.size() == 1 && (ready[0].revents & POLLIN)) {
                                        char c;
                                        // Taking the byte out ends the readiness, so later turns
                                        // do not find the same event.
                                        sawReadable = ::read(fds[0], &c, 1) == 1;
                                      }
                                      return false;
                                    }});
  std::thread writer([&] { ASSERT_EQ(::write(fds[1], "x", 1), 1); });
  // Nothing of the loop's own is due, so only the foreign descriptor can end this wait.
  EXPECT_TRUE(loop().runUntil([&] { return sawReadable; }, 10.0));
  writer.join();
  EXPECT_GE(dispatched, 1);
  loop().setForeignPoll({});
  // Taken after the foreign poll is cleared, so any further dispatch would show as a difference.
  const int before = dispatched;
  loop().runOnce(0);
  EXPECT_EQ(dispatched, before) << "an empty foreign poll is polled no more";
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(RunLoopRealClock, TimerFiresOnTheRealClock) {
  // This test is outside the fixture and has to choose the real clock and empty the loop itself.
  Clock::install(nullptr);
  RunLoop::main().reset();
  bool fired = false;
  RunLoop::main().after(0.01, [&] { fired = true; });
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return fired; }, 5.0));
}

}  // namespace
}  // namespace base
