// The driver's waits: for screen changes to end, for the loop to go idle or a condition to hold, and the
// manual clock moved on. Every wait is bounded.
#include "platform/testing/Driver.h"

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/testing/DriverReport.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/ViewController.h"

namespace testing {

namespace {

// Bounds of the wait for a screen change to end: real seconds, and steps of the manual clock.
constexpr double kSettleSeconds = 5.0;
constexpr int kSettleSteps = 1000;

}  // namespace

bool Driver::waitForTransitions() {
  auto& application = ui::Application::shared();
  auto& loop = base::RunLoop::main();
  if (!application.isInTransition()) return true;
  if (!base::Clock::current().isManual())
    return loop.runUntil([&] { return !application.isInTransition(); }, kSettleSeconds);
  // A change's completion may start the next change: a few in a row are waited for, no more.
  const double bound = 4 * ui::ViewController::kTransitionDuration + 1e-6;
  double waited = 0;
  for (int step = 0; step < kSettleSteps && application.isInTransition(); ++step) {
    const double next = loop.nextTimerDelay();
    if (next < 0 || waited + next > bound) break;
    loop.advance(next);
    waited += next;
  }
  return !application.isInTransition();
}

void Driver::advance(double seconds) {
  if (!base::Clock::current().isManual()) {
    DriverFailure()
        << "advance: the clock is not manual; install a base::ManualClock (testing::AppTest does)";
    return;
  }
  base::RunLoop::main().advance(seconds);
}

bool Driver::runUntilIdle(double timeout) {
  return base::RunLoop::main().runUntilIdle(timeout);
}

bool Driver::runUntil(const std::function<bool()>& predicate, double timeout) {
  return base::RunLoop::main().runUntil(predicate, timeout);
}

}  // namespace testing
