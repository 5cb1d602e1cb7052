/*
 * Checks what a screen built on the shared base controller does to the navigation controller it is
 * pushed on: the bar's look, the back button and the way back. The set-up puts a plain root under
 * the screen, so each test starts with two screens on the stack and one to return to.
 */
#include "shell/PLVTabBarViewController.h"

#include <gtest/gtest.h>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationItem.h"
#include "shell/PLVViewController.h"

namespace {

class PLVTabBarViewControllerTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    root_ = ui::ViewController::create();
    root_->setTitle("列表");
    navigation_ = ui::NavigationController::initWithRootViewController(root_);
    window_ = showInWindow(navigation_);
    screen_ = ui::ViewController::make<PLVViewController>();
    screen_->setTitle("详情");
    navigation_->pushViewController(screen_, true);
    // The push is animated, so the clock moves on by one whole transition before a test inspects
    // or taps the screen.
    driver().advance(ui::ViewController::kTransitionDuration);
  }

  std::shared_ptr<ui::ViewController> root_;
  std::shared_ptr<ui::NavigationController> navigation_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<PLVViewController> screen_;
};

TEST_F(PLVTabBarViewControllerTest, LoadingGivesTheEnclosingBarTheSharedRedLook) {
  auto bar = navigation_->navigationBar();
  // The root and the navigation controller are plain platform objects, so this colour comes from
  // loading the pushed screen.
  EXPECT_EQ(bar->barTintColor(), ui::Color::rgb255(191, 46, 46));
  EXPECT_FALSE(bar->isTranslucent());
  EXPECT_EQ(bar->barStyle(), ui::BarStyle::black);
  EXPECT_EQ(bar->titleTextAttributes().font, ui::Font::systemFontOfSize(19));
  EXPECT_EQ(bar->titleTextAttributes().color, ui::Color::whiteColor());
  EXPECT_EQ(screen_->view()->backgroundColor(), ui::Color::whiteColor());
  EXPECT_EQ(screen_->edgesForExtendedLayout(), ui::RectEdge::none);
}

TEST_F(PLVTabBarViewControllerTest, BackButtonIsMadeOnceAndSitsLeftInTheBar) {
  auto button = screen_->leftButton();
  // A second call must hand back the same object, or a caller could hold a button that is not the
  // one in the bar.
  EXPECT_EQ(screen_->leftButton(), button);
  // The bar places it; its size stays.
  EXPECT_EQ(button->frame().size, (ui::Size{44, 44}));
  // Asserted rather than expected, because the next lines read through the image.
  ASSERT_TRUE(button->imageForState(ui::ControlState::normal));
  EXPECT_EQ(button->imageForState(ui::ControlState::normal)->name(), "back");
  EXPECT_FALSE(button->imageForState(ui::ControlState::normal)->isPlaceholder());
  // An eighth of the 320-point screen.
  EXPECT_EQ(button->imageEdgeInsets(), (ui::EdgeInsets{0, -40, 0, 0}));
  auto item = screen_->navigationItem()->leftBarButtonItem();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->customView(), button);
  // No right button exists unless one is set up, so the getter gives null here.
  EXPECT_EQ(screen_->rightButton(), nullptr);
}

TEST_F(PLVTabBarViewControllerTest, BackButtonPopsTheScreen) {
  ASSERT_TRUE(driver().tap(screen_->leftButton()));
  // The pop is animated too, so the root is looked for after a full transition.
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_EQ(navigation_->topViewController(), root_);
  EXPECT_TRUE(driver().showsText("列表"));
}

}  // namespace
