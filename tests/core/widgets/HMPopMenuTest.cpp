/*
 * Shows a popover menu in a test window and checks its placing, its closing and its looks. The
 * fixture opens a window before each test, since `showInRect` puts the menu into the application's
 * last window; `menuWithButton` then supplies a menu whose content counts its taps and whose
 * delegate counts dismissals. Comparing the two counters tells a tap on the content from a tap
 * that closed the menu.
 */
#include "core/widgets/HMPopMenu.h"

#include <gtest/gtest.h>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"

namespace {

// Besides counting, it notes during the callback whether the menu still has a superview. Looking
// afterwards could not show whether the delegate was told before or after the removal.
class DismissCounter : public HMPopMenuDelegate {
 public:
  void popMenuDidDismissed(const std::shared_ptr<HMPopMenu>& popMenu) override {
    ++count;
    stillShown = popMenu->superview() != nullptr;
  }
  int count = 0;
  bool stillShown = false;
};

class HMPopMenuTest : public testing::AppTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, because the window is opened in the environment it prepares.
    AppTest::SetUp();
    window_ = showInWindow(ui::ViewController::create());
  }

  std::shared_ptr<HMPopMenu> menuWithButton() {
    auto button = ui::Button::create();
    button->setTitleForState("转让", ui::ControlState::normal);
    // The button's action writes to the fixture through `this`, so the menu must not be tapped
    // after the test object is gone.
    button->addAction([this](ui::Control&) { ++contentTaps_; }, ui::ControlEvents::touchUpInside);
    auto menu = HMPopMenu::popMenuWithContentView(button);
    menu->setDelegate(counter_);
    return menu;
  }

  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<DismissCounter> counter_ = std::make_shared<DismissCounter>();
  int contentTaps_ = 0;
};

TEST_F(HMPopMenuTest, ShowsItsContentInsideTheBubbleOverTheWholeLastWindow) {
  auto menu = menuWithButton();
  menu->showInRect(ui::Rect(160, 64, 150, 200));
  ASSERT_EQ(menu->superview(), window_);
  EXPECT_EQ(window_->subviews().back(), menu);
  EXPECT_EQ(menu->frame(), window_->bounds());
  EXPECT_EQ(menu->container()->frame(), ui::Rect(160, 64, 150, 200));
  ASSERT_EQ(menu->contentView()->superview(), menu->container());
  // The content sits inside margins of 5 left and right, 12 above and 8 below: 150 - 10 = 140 wide
  // and 200 - 20 = 180 high. These frames hold as soon as `showInRect` returns; the cover's is
  // checked only after a layout pass.
  EXPECT_EQ(menu->contentView()->frame(), ui::Rect(5, 12, 140, 180));
  window_->layoutIfNeeded();
  EXPECT_EQ(menu->cover()->frame(), menu->bounds());
  EXPECT_TRUE(menu->container()->isUserInteractionEnabled());
}

TEST_F(HMPopMenuTest, TapOutsideTheBubbleClosesTheMenuAndTellsTheDelegateOnce) {
  auto menu = menuWithButton();
  menu->showInRect(ui::Rect(160, 64, 150, 200));
  ASSERT_TRUE(driver().tap(menu->cover()));
  EXPECT_EQ(counter_->count, 1);
  EXPECT_TRUE(counter_->stillShown) << "the delegate hears before the menu goes";
  EXPECT_EQ(menu->superview(), nullptr);
  // The content has left the window together with the menu, so its button can no longer be found
  // and the count stays at one.
  EXPECT_FALSE(driver().tryTap("转让"));
  EXPECT_EQ(counter_->count, 1);
}

TEST_F(HMPopMenuTest, TapsInsideTheBubbleReachTheContentAndKeepTheMenu) {
  auto menu = menuWithButton();
  menu->showInRect(ui::Rect(160, 64, 150, 200));
  ASSERT_TRUE(driver().tap("转让"));
  EXPECT_EQ(contentTaps_, 1);
  EXPECT_EQ(counter_->count, 0);
  EXPECT_EQ(menu->superview(), window_);
  // Closing by code tells the delegate just as a tap on the cover does.
  menu->dismiss();
  EXPECT_EQ(counter_->count, 1);
  EXPECT_EQ(menu->superview(), nullptr);
}

TEST_F(HMPopMenuTest, ArrowPositionChoosesTheStretchableBubble) {
  auto menu = HMPopMenu::create();
  EXPECT_EQ(menu->arrowPosition(), 0);
  struct Case {
    int position;
    const char* image;
  } cases[] = {{1, "popover_background_left"},
               {2, "popover_background_right"},
               {0, "popover_background"},
               // Unknown positions are kept and leave the bubble as it was.
               {7, "popover_background"},
               {-1, "popover_background"}};
  for (const auto& c : cases) {
    menu->setArrowPosition(c.position);
    EXPECT_EQ(menu->arrowPosition(), c.position);
    auto image = menu->container()->image();
    ASSERT_NE(image, nullptr) << c.position;
    EXPECT_EQ(image->name(), c.image) << c.position;
    EXPECT_TRUE(image->isResizable());
    EXPECT_FALSE(image->isPlaceholder()) << "our own bubble picture is drawn";
    // The left cap is half the width with the fraction dropped: a picture 15 points wide gets a
    // cap of 7.
    const double leftCap = static_cast<int>(image->size().width / 2);
    EXPECT_EQ(image->capInsets().left, leftCap);
  }
  auto own = ui::Image::filled(ui::Color::greenColor(), {10, 10});
  menu->setBackground(own);
  EXPECT_EQ(menu->container()->image(), own);
}

TEST_F(HMPopMenuTest, DimmingDarkensTheCoverAndUndimmingClearsIt) {
  auto menu = HMPopMenu::create();
  menu->setDimBackground(true);
  EXPECT_TRUE(menu->isDimBackground());
  EXPECT_EQ(menu->cover()->backgroundColor(), ui::Color::blackColor());
  EXPECT_DOUBLE_EQ(menu->cover()->alpha(), 0.3);
  menu->setDimBackground(false);
  EXPECT_FALSE(menu->isDimBackground());
  EXPECT_EQ(menu->cover()->backgroundColor(), ui::Color::clearColor());
  // Undimming has to restore the opacity along with the colour, or the cover would stay at 0.3.
  EXPECT_DOUBLE_EQ(menu->cover()->alpha(), 1);

  // A dimmed cover still takes the closing tap.
  auto shown = menuWithButton();
  shown->setDimBackground(true);
  shown->showInRect(ui::Rect(10, 64, 150, 100));
  ASSERT_TRUE(driver().tap(shown->cover()));
  EXPECT_EQ(counter_->count, 1);
}

TEST_F(HMPopMenuTest, BubbleSmallerThanItsMarginsOrNoWindowNeverCrashes) {
  auto menu = menuWithButton();
  menu->showInRect(ui::Rect(10, 10, 4, 6));
  // A bubble of 4 x 6 less the margins would be -6 x -14. Both lengths stop at 0, while the origin
  // stays at the margins.
  EXPECT_EQ(menu->contentView()->frame(), ui::Rect(5, 12, 0, 0));

  auto empty = HMPopMenu::create();
  empty->showInRect(ui::Rect(10, 10, 100, 100));
  EXPECT_EQ(empty->superview(), window_);
  EXPECT_EQ(empty->container()->subviews().size(), 0u);
  empty->dismiss();

  // Leaves the application without a window to show in, although the fixture still holds its own.
  // The menu then stays without a superview.
  ui::Application::reset();
  auto alone = menuWithButton();
  alone->showInRect(ui::Rect(10, 10, 100, 100));
  EXPECT_EQ(alone->superview(), nullptr);
}

}  // namespace
