/*
 * Checks the resend countdown on a button under a manual clock and the main run loop, so its 120
 * seconds pass without real waiting. The tests also pin down ownership: the caller alone keeps the
 * countdown alive, and the countdown does not keep the button. Time moves through advance(), which
 * then drains the loop so that due ticks have run before the button is read.
 */
#include "user/SmsCountdown.h"

#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "platform/ui/focus/Accessibility.h"
#include "support/ManualClockTest.h"

namespace {

TEST(SmsCountdown, TitlesWriteTheSecondsWithAtLeastTwoDigits) {
  struct Case {
    int seconds;
    const char* title;
  };
  // Padding shows only below ten, where 9 becomes "09"; 100 and 120 keep their three digits.
  const Case cases[] = {{120, "120秒后重新发送"},
                        {100, "100秒后重新发送"},
                        {99, "99秒后重新发送"},
                        {9, "09秒后重新发送"},
                        {1, "01秒后重新发送"}};
  for (const auto& c : cases) EXPECT_EQ(SmsCountdown::titleForSecondsLeft(c.seconds), c.title) << c.seconds;
}

class SmsCountdownTest : public support::ManualClockTest {
 protected:
  void SetUp() override {
    support::ManualClockTest::SetUp();
    base::RunLoop::main().reset();
  }
  // The main run loop is shared by the whole process, so it is emptied before the clock is torn
  // down and leaves no timer for the next test.
  void TearDown() override {
    base::RunLoop::main().reset();
    support::ManualClockTest::TearDown();
  }
  // Fails if the loop has not gone idle within its limit of 5.0.
  static void advance(double seconds) {
    base::RunLoop::main().advance(seconds);
    ASSERT_TRUE(base::RunLoop::main().runUntilIdle(5.0));
  }
  std::shared_ptr<ui::Button> button_ = ui::Button::create();
};

TEST_F(SmsCountdownTest, KeptByItsOwnerItCountsToTheEndAndFreesTheButton) {
  auto countdown = SmsCountdown::startOnButton(button_);
  ASSERT_TRUE(base::RunLoop::main().runUntilIdle(5.0));
  EXPECT_EQ(button_->currentTitle(), "120秒后重新发送");
  EXPECT_FALSE(button_->isUserInteractionEnabled());
  advance(120);
  EXPECT_TRUE(countdown->isFinished());
  EXPECT_EQ(button_->currentTitle(), SmsCountdown::kIdleTitle);
  EXPECT_TRUE(button_->isUserInteractionEnabled());
  EXPECT_EQ(countdown.use_count(), 1) << "nothing else holds the countdown";
}

TEST_F(SmsCountdownTest, DroppedByItsOwnerItGoesAtOnceAndTicksNoMore) {
  auto countdown = SmsCountdown::startOnButton(button_);
  ASSERT_TRUE(base::RunLoop::main().runUntilIdle(5.0));
  advance(1);
  EXPECT_EQ(button_->currentTitle(), "119秒后重新发送");
  // A weak pointer watches the countdown without adding an owner, so expiry proves that reset()
  // released the last one.
  std::weak_ptr<SmsCountdown> gone = countdown;
  countdown.reset();
  EXPECT_TRUE(gone.expired()) << "neither the timer nor a tick keeps it";
  // Outlasts the 119 seconds that were left, so a surviving timer would have changed the title.
  advance(130);
  EXPECT_EQ(button_->currentTitle(), "119秒后重新发送");
  EXPECT_FALSE(SmsCountdown::startOnButton(nullptr));
}

TEST_F(SmsCountdownTest, AButtonThatGoesFirstEndsNothingBadly) {
  auto countdown = SmsCountdown::startOnButton(button_);
  std::weak_ptr<ui::Button> button = button_;
  // Drops the fixture's own reference, so the button can outlive this line only if the countdown
  // holds it.
  button_.reset();
  EXPECT_TRUE(button.expired()) << "the countdown does not keep the button";
  advance(121);
  EXPECT_TRUE(countdown->isFinished());
}

TEST_F(SmsCountdownTest, AReaderHearsTheStartAndTheEndButNotEverySecond) {
  auto countdown = SmsCountdown::startOnButton(button_);
  ASSERT_TRUE(base::RunLoop::main().runUntilIdle(5.0));
  std::vector<std::string> names{ui::accessibilityLabelOf(*button_)};
  // Steps one second at a time and records the accessibility label only when it changes. A label
  // that followed the visible title would add an entry for nearly every second instead of leaving
  // just two.
  for (int second = 0; second < 120; ++second) {
    advance(1);
    if (names.back() != ui::accessibilityLabelOf(*button_))
      names.push_back(ui::accessibilityLabelOf(*button_));
  }
  ASSERT_TRUE(countdown->isFinished());
  EXPECT_EQ(names, (std::vector<std::string>{SmsCountdown::kCountingName, SmsCountdown::kIdleTitle}));
}

}  // namespace
