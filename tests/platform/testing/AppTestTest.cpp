/*
 * Tests the test harness itself: the state a fixture test starts from, and the driver that moves
 * time and waits on conditions. Fixture tests put work on the main run loop or a controller in a
 * window, then check the effect through driver(). The last test builds its own driver with no
 * fixture around it.
 */
#include "platform/testing/AppTest.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"

namespace {

class AppTestFixture : public testing::AppTest {};

TEST_F(AppTestFixture, StartsWithAManualClockInUtcAnEmptyApplicationAndTheDefaultScreen) {
  EXPECT_TRUE(base::Clock::current().isManual());
  EXPECT_EQ(base::Clock::current().timeZone().offsetAt(base::Clock::current().now()), 0);
  EXPECT_TRUE(ui::Application::shared().windows().empty());
  EXPECT_EQ(ui::Screen::main().bounds(), ui::Rect(0, 0, 320, 568));
  // Changed here, undone before the next test starts.
  ui::Screen::main().setSize({375, 667});
  showInWindow(ui::ViewController::create());
}

TEST_F(AppTestFixture, AdvanceFiresTimersOnlyWhenTheirTimeComes) {
  int fired = 0;
  base::RunLoop::main().after(2.0, [&] { ++fired; });
  driver().advance(1.9);
  EXPECT_EQ(fired, 0);
  // 1.9 + 0.1 reaches the 2.0 delay, so the timer fires on this step, and the count of 1 shows it
  // fired once.
  driver().advance(0.1);
  EXPECT_EQ(fired, 1);
}

TEST_F(AppTestFixture, RunUntilStopsWhenThePredicateHoldsOrTheBoundPasses) {
  bool done = false;
  base::RunLoop::main().post([&] { done = true; });
  EXPECT_TRUE(driver().runUntil([&] { return done; }, 1.0));
  // This predicate never holds, so only the 0.05 bound can end the wait, and false reports that.
  EXPECT_FALSE(driver().runUntil([] { return false; }, 0.05));
  EXPECT_TRUE(driver().runUntilIdle(1.0));
}

TEST_F(AppTestFixture, ShowInWindowMakesAKeyWindowWhoseRootHasAppeared) {
  auto controller = ui::ViewController::create();
  auto window = showInWindow(controller);
  EXPECT_EQ(ui::Application::shared().keyWindow(), window);
  EXPECT_EQ(controller->appearance(), ui::ViewController::Appearance::appeared);
  EXPECT_EQ(driver().topController(), controller);
}

TEST(AppTestWithoutFixture, AdvanceOnARealClockIsATestFailure) {
  testing::Driver driver;
  // Passes only when advance raises exactly one non-fatal failure containing this text.
  EXPECT_NONFATAL_FAILURE(driver.advance(1.0), "the clock is not manual");
}

}  // namespace
