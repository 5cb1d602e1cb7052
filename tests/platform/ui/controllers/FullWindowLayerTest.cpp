/*
 * Checks a layer that covers the key window, takes the taps its own views miss and fades out
 * before leaving. The fixture puts a button in the layer and counts the button's taps apart from
 * the layer's, so a test can tell who got a tap. The layer's own action also hides it. A test must
 * call showInKeyWindow before it taps, and move the driver's time on for a fade to end.
 */
#include "platform/ui/controllers/FullWindowLayer.h"

#include <gtest/gtest.h>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/TouchDispatch.h"
#include "platform/ui/views/Button.h"

namespace ui {
namespace {

class FullWindowLayerTest : public ::testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    window_ = showInWindow(ViewController::make<ViewController>());
    layer_ = FullWindowLayer::create();
    choice_ = Button::create(Rect(20, 100, 120, 30));
    choice_->setTitleForState("选项 1", ControlState::normal);
    choice_->addAction([this](Control&) { ++choiceTaps_; }, ControlEvents::touchUpInside);
    layer_->addSubview(choice_);
    layer_->addAction(
        [this](Control&) {
          ++outsideTaps_;
          layer_->hide();
        },
        ControlEvents::touchUpInside);
  }

  std::shared_ptr<Window> window_;
  std::shared_ptr<FullWindowLayer> layer_;
  std::shared_ptr<Button> choice_;
  int choiceTaps_ = 0;
  int outsideTaps_ = 0;
};

TEST_F(FullWindowLayerTest, CoversTheKeyWindowAndPlacesItsViewInWindowCoordinates) {
  ASSERT_TRUE(layer_->showInKeyWindow());
  EXPECT_EQ(layer_->superview(), window_);
  EXPECT_EQ(layer_->frame(), window_->bounds());
  // A null target view means window coordinates. They equal the button's own frame because the
  // layer starts at the window's origin.
  EXPECT_EQ(choice_->convertRectToView(choice_->bounds(), nullptr), Rect(20, 100, 120, 30));
  EXPECT_TRUE(driver().tap("选项 1"));
  EXPECT_EQ(choiceTaps_, 1);
  EXPECT_EQ(outsideTaps_, 0);
  EXPECT_TRUE(layer_->isShown());
  // It keeps covering the window when the window changes size.
  window_->setFrame(Rect(0, 0, 375, 667));
  EXPECT_EQ(layer_->frame(), Rect(0, 0, 375, 667));
}

TEST_F(FullWindowLayerTest, ATapOutsideItsViewsReachesTheLayerWhichLeavesAfterItsFade) {
  ASSERT_TRUE(layer_->showInKeyWindow());
  driver().advance(FullWindowLayer::kShowDuration);
  // The button spans x 20 to 140 and y 100 to 130, so (200, 400) misses it and falls to the layer.
  sendTap(window_, {200, 400});
  EXPECT_EQ(outsideTaps_, 1);
  EXPECT_EQ(choiceTaps_, 0);
  EXPECT_FALSE(layer_->isShown());
  // Still fading out: in the window until the fade ends.
  EXPECT_EQ(layer_->superview(), window_);
  driver().advance(FullWindowLayer::kHideDuration);
  EXPECT_EQ(layer_->superview(), nullptr);
  EXPECT_FALSE(driver().showsText("选项 1"));
}

TEST_F(FullWindowLayerTest, AShowDuringTheFadeOutKeepsTheLayerInTheWindow) {
  ASSERT_TRUE(layer_->showInKeyWindow());
  int hidden = 0;
  layer_->hide(FullWindowLayer::kHideDuration, [&] { ++hidden; });
  // Showing again before any time has passed must cancel the hide: the layer stays attached at
  // full alpha and the hide's completion never runs.
  ASSERT_TRUE(layer_->showInKeyWindow());
  driver().advance(1);
  EXPECT_EQ(layer_->superview(), window_);
  EXPECT_EQ(layer_->alpha(), 1);
  EXPECT_EQ(hidden, 0);
  EXPECT_TRUE(driver().showsText("选项 1"));
}

TEST_F(FullWindowLayerTest, WithoutAKeyWindowNothingIsShown) {
  Application::reset();
  EXPECT_FALSE(layer_->showInKeyWindow());
  EXPECT_EQ(layer_->superview(), nullptr);
  EXPECT_FALSE(layer_->isShown());
}

}  // namespace
}  // namespace ui
