/*
 * Drives the progress overlay through its life: shown over a view, found again, hidden by view or
 * by a delay, and logged in a history. The fixture puts a button under the overlay, so a hit test
 * at 150, 220 tells whether touches are blocked. Time moves by advance, which lets the delay and
 * the animation be checked step by step.
 */
#include "platform/ui/views/ProgressHUD.h"

#include <gtest/gtest.h>

#include "platform/ui/ControllerTestSupport.h"
#include "platform/ui/views/ImageView.h"

namespace ui::testing {
namespace {

class ProgressHUDTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    screen_ = screen("R");
    window_->setRootViewController(screen_);
    button_ = Button::create(Rect(100, 200, 100, 40));
    screen_->view()->addSubview(button_);
  }
  std::shared_ptr<RecordingController> screen_;
  std::shared_ptr<Button> button_;
};

TEST_F(ProgressHUDTest, ShownOverlayCoversTheViewAndTakesItsTouches) {
  // The point lies inside the button's frame, 100 to 200 by 200 to 240, and is the baseline for
  // the check under the overlay.
  EXPECT_EQ(window_->hitTest(Point{150, 220}), button_);
  auto hud = ProgressHUD::showHUDAddedToAnimated(screen_->view(), true);
  hud->setLabelText("登录中...");
  EXPECT_EQ(hud->frame(), screen_->view()->bounds());
  EXPECT_NE(window_->hitTest(Point{150, 220}), button_);
  EXPECT_EQ(ProgressHUD::HUDForView(screen_->view()), hud);
  ASSERT_FALSE(ProgressHUD::history().empty());
  EXPECT_EQ(ProgressHUD::history().back().labelText, "登录中...");
  EXPECT_EQ(ProgressHUD::history().back().mode, ProgressHUD::Mode::indeterminate);
}

TEST_F(ProgressHUDTest, HideForViewRemovesTheOverlayAddedLast) {
  auto first = ProgressHUD::showHUDAddedToAnimated(screen_->view(), false);
  auto second = ProgressHUD::showHUDAddedToAnimated(screen_->view(), false);
  EXPECT_TRUE(ProgressHUD::hideHUDForViewAnimated(screen_->view(), true));
  // Although the hide is animated, the overlay has left its superview by the time the call
  // returns.
  EXPECT_EQ(second->superview(), nullptr);
  EXPECT_EQ(first->superview(), screen_->view());
  EXPECT_TRUE(ProgressHUD::hideHUDForViewAnimated(screen_->view(), true));
  // Both overlays are gone by now, so the call reports that it found nothing to hide.
  EXPECT_FALSE(ProgressHUD::hideHUDForViewAnimated(screen_->view(), true));
  EXPECT_EQ(window_->hitTest(Point{150, 220}), button_);
}

TEST_F(ProgressHUDTest, OverlayOnAnotherViewIsNotHiddenByThisOne) {
  // The window is an ancestor of the screen's view, so this shows that the search does not climb
  // to superviews.
  auto hud = ProgressHUD::showHUDAddedToAnimated(window_, false);
  EXPECT_FALSE(ProgressHUD::hideHUDForViewAnimated(screen_->view(), true));
  EXPECT_TRUE(hud->isShowing());
}

TEST_F(ProgressHUDTest, IconOverlayHidesItselfAfterItsDelayOnTheClock) {
  auto hud = ProgressHUD::showHUDAddedToAnimated(screen_->view(), true);
  hud->setMode(ProgressHUD::Mode::customView);
  hud->setCustomView(ImageView::create(Image::named("MBProgressHUD.bundle/error.png")));
  hud->setLabelText("无可用网络");
  hud->setRemoveFromSuperViewOnHide(true);
  bool completed = false;
  hud->setCompletionBlock([&] { completed = true; });
  hud->hideAfterDelay(true, 0.7);
  advance(0.69);
  EXPECT_EQ(hud->superview(), screen_->view());
  // This reaches the 0.7 second delay. The overlay is detached at that moment, but the completion
  // block waits for another kAnimationDuration.
  advance(0.01);
  EXPECT_EQ(hud->superview(), nullptr);
  EXPECT_FALSE(completed);
  advance(ProgressHUD::kAnimationDuration);
  EXPECT_TRUE(completed);
  EXPECT_EQ(ProgressHUD::history().back().customImageName, "MBProgressHUD.bundle/error.png");
  EXPECT_EQ(ProgressHUD::history().back().labelText, "无可用网络");
}

TEST_F(ProgressHUDTest, DelayedHideStopsWithTheOverlay) {
  std::weak_ptr<ProgressHUD> weak;
  {
    auto hud = ProgressHUD::showHUDAddedToAnimated(screen_->view(), false);
    hud->hideAfterDelay(false, 1.0);
    hud->removeFromSuperview();
    // The weak pointer outlives the block, where the test's own strong reference ends. It would
    // still lock if the pending hide kept the overlay alive.
    weak = hud;
  }
  EXPECT_EQ(weak.lock(), nullptr);
  advance(1.0);  // nothing left to fire at
}

}  // namespace
}  // namespace ui::testing
