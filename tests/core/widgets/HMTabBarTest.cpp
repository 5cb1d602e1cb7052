/*
 * Checks a tab bar that keeps its middle free for an extra button: where items and button stand,
 * who hears of a tap, and which pictures are used. `showTabBar` builds a bar along the bottom of a
 * screen, wires item taps to `tapped_` and to the selection, sends the centre button's taps to a
 * counting delegate, and lays the bar out so that frames can be read. The system version is shared
 * static state that a bar consults when it is created, so it must be set beforehand and put back
 * afterwards.
 */
#include "core/widgets/HMTabBar.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/widgets/UIImageExtension.h"
#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/graphics/Screen.h"

namespace {

class PlusCounter : public HMTabBarDelegate {
 public:
  void tabBarDidClickedPlusButton(const std::shared_ptr<HMTabBar>& tabBar) override {
    ++count;
    last = tabBar;
  }
  int count = 0;
  std::shared_ptr<HMTabBar> last;
};

const std::vector<std::string> kTitles = {"首页", "投资", "账户", "更多"};

class HMTabBarTest : public testing::AppTest {
 protected:
  void TearDown() override {
    // The version outlives a single test. Without this, bars created by later tests in the same
    // process would still be drawn the way version 6.1 asks for.
    UIImageExtension::setSystemVersion("8.0");
    AppTest::TearDown();
  }

  // A tab bar of `titles` along the bottom of a screen; a tapped tab becomes the selected one.
  std::shared_ptr<HMTabBar> showTabBar(const std::vector<std::string>& titles, ui::Size screen = {320, 568}) {
    ui::Screen::main().setSize(screen);
    auto controller = ui::ViewController::create();
    showInWindow(controller);
    auto tabBar = HMTabBar::create(ui::Rect(0, screen.height - 49, screen.width, 49));
    std::vector<std::shared_ptr<ui::TabBarItem>> items;
    for (const auto& title : titles)
      items.push_back(ui::TabBarItem::initWithTitleImageSelectedImage(title, nullptr, nullptr));
    tabBar->setItems(items);
    tabBar->setSelectedIndex(0);
    // The bar holds this handler, so capturing the bar strongly would make it keep itself alive.
    // The handler also moves the selection itself, which is why tests can read `selectedIndex`
    // after a tap.
    tabBar->setItemTapHandler([weak = std::weak_ptr<HMTabBar>(tabBar), this](int index) {
      tapped_.push_back(index);
      if (auto bar = weak.lock()) bar->setSelectedIndex(index);
    });
    tabBar->setTabBarDelegate(counter_);
    controller->view()->addSubview(tabBar);
    // Items and button get their frames here; before this pass there is nothing meaningful to
    // compare or tap.
    tabBar->layoutIfNeeded();
    return tabBar;
  }

  std::shared_ptr<PlusCounter> counter_ = std::make_shared<PlusCounter>();
  std::vector<int> tapped_;
};

TEST_F(HMTabBarTest, ItemsShareKPlusOneSlotsLeavingTheThirdToTheCentreButton) {
  for (ui::Size screen : {ui::Size{320, 480}, ui::Size{320, 568}, ui::Size{375, 667}}) {
    SCOPED_TRACE(testing::Message() << screen);
    auto tabBar = showTabBar(kTitles, screen);
    const double w = screen.width / 5;
    ASSERT_EQ(tabBar->buttons().size(), 4u);
    // Four items share five slots, and from the third item on each moves one slot to the right. At
    // a width of 320 a slot is 64, so the items start at 0, 64, 192 and 256.
    const double slots[] = {0, 1, 3, 4};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(tabBar->buttons()[i]->frame(), ui::Rect(w * slots[i], 0, w, 49)) << i;
    }
    auto plus = tabBar->plusButton();
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->superview(), tabBar);
    // Half the width is also the middle of the free third slot: 2.5 x 64 = 160. The height of 49
    // puts the centre at 24.5.
    EXPECT_EQ(plus->center(), (ui::Point{screen.width / 2, 24.5}));
    // The button takes the size of its background picture and is not stretched to its slot.
    EXPECT_EQ(plus->bounds().size, plus->currentBackgroundImage()->size());
    EXPECT_FALSE(plus->currentBackgroundImage()->isPlaceholder());
  }
  // The edge case as given: 320 wide, items at 0, 64, 192 and 256, the centre button at 160.
  auto tabBar = showTabBar(kTitles);
  EXPECT_EQ(tabBar->buttons()[2]->frame().x(), 192);
  EXPECT_EQ(tabBar->plusButton()->center().x, 160);
}

TEST_F(HMTabBarTest, TappingATabSelectsItAndTheCentreButtonTellsTheDelegate) {
  auto tabBar = showTabBar(kTitles);
  ASSERT_TRUE(driver().tap("账户"));
  // The handler receives the item's index, not its slot: the third title stands in slot 3 but
  // reports 2.
  EXPECT_EQ(tapped_, std::vector<int>{2});
  EXPECT_EQ(tabBar->selectedIndex(), 2);
  EXPECT_EQ(counter_->count, 0);

  ASSERT_TRUE(driver().tap(tabBar->plusButton()));
  EXPECT_EQ(counter_->count, 1);
  EXPECT_EQ(counter_->last, tabBar);
  // The centre button goes to the delegate alone, so neither the list of tapped items nor the
  // selection changes.
  EXPECT_EQ(tapped_, std::vector<int>{2}) << "the centre button is no tab";
  EXPECT_EQ(tabBar->selectedIndex(), 2);

  ASSERT_TRUE(driver().tap("更多"));
  EXPECT_EQ(tabBar->selectedIndex(), 3);
}

TEST_F(HMTabBarTest, CentreButtonShowsTheComposeImagesPerState) {
  // Only the button is kept; the pointer to its bar is a temporary that ends with this statement.
  auto plus = HMTabBar::create(ui::Rect(0, 0, 320, 49))->plusButton();
  struct Case {
    unsigned state;
    const char* background;
    const char* image;
  } cases[] = {
      {ui::ControlState::normal, "tabbar_compose_button", "tabbar_compose_icon_add"},
      {ui::ControlState::highlighted, "tabbar_compose_button_highlighted",
       "tabbar_compose_icon_add_highlighted"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(plus->backgroundImageForState(c.state), nullptr);
    EXPECT_EQ(plus->backgroundImageForState(c.state)->name(), c.background);
    ASSERT_NE(plus->imageForState(c.state), nullptr);
    EXPECT_EQ(plus->imageForState(c.state)->name(), c.image);
  }
}

TEST_F(HMTabBarTest, OnlyOlderSystemsDrawTheBarFromAPicture) {
  // Created before the version changes, so it shows the newer look: no background picture, but a
  // selection indicator all the same.
  auto flat = HMTabBar::create(ui::Rect(0, 0, 320, 49));
  EXPECT_EQ(flat->backgroundImage(), nullptr);
  ASSERT_NE(flat->selectionIndicatorImage(), nullptr);
  EXPECT_EQ(flat->selectionIndicatorImage()->name(), "navigationbar_button_background");

  // Has to come before the next bar is created, since the background picture is chosen at that
  // time.
  UIImageExtension::setSystemVersion("6.1");
  auto old = HMTabBar::create(ui::Rect(0, 0, 320, 49));
  ASSERT_NE(old->backgroundImage(), nullptr);
  EXPECT_EQ(old->backgroundImage()->name(), "tabbar_background");
  ASSERT_NE(old->selectionIndicatorImage(), nullptr);
}

TEST_F(HMTabBarTest, BarWithoutItemsOrWidthStillCentresItsButton) {
  // With no items the helper still selects index 0, so the bar has to accept an index that matches
  // no item.
  auto empty = showTabBar({});
  EXPECT_EQ(empty->plusButton()->center(), (ui::Point{160, 24.5}));
  ASSERT_TRUE(driver().tap(empty->plusButton()));
  EXPECT_EQ(counter_->count, 1);

  auto narrow = HMTabBar::create(ui::Rect(0, 0, 0, 49));
  narrow->setItems({ui::TabBarItem::initWithTitleImageSelectedImage("首页", nullptr, nullptr)});
  narrow->layoutIfNeeded();
  // One item shares two slots of 0 / 2 = 0 points, so it gets a width of 0 but keeps the bar's
  // height, and the button's centre falls on x = 0.
  EXPECT_EQ(narrow->buttons()[0]->frame(), ui::Rect(0, 0, 0, 49));
  EXPECT_EQ(narrow->plusButton()->center(), (ui::Point{0, 24.5}));
}

}  // namespace
