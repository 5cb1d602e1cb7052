/*
 * Checks a tab bar controller: which tabs exist, what a switch tells the screens, how taps pass
 * the delegate and what the buttons show. The fixture makes the tabs but leaves them out of the
 * window; tests that need appearance calls or taps set a tab bar controller as its root first. The
 * pages write to the fixture's log, read and emptied by take(). Selection comes either from
 * setSelectedIndex or from a tap on a bar button, and the tap is tested together with the
 * delegate.
 */
#include "platform/ui/controllers/TabBarController.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/ControllerTestSupport.h"
#include "platform/ui/focus/TouchDispatch.h"

namespace ui::testing {
namespace {

// Builds its tabs when its view loads, as the application's root tab bar does.
class ThreeTabs : public TabBarController {
 public:
  explicit ThreeTabs(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  // Wraps a page in a navigation controller for each name, so the tabs hold the wrappers while the
  // log carries the pages' names.
  void viewDidLoad() override {
    std::vector<std::shared_ptr<ViewController>> tabs;
    for (const char* name : {"Home", "Invest", "Me"}) {
      auto page = ViewController::make<RecordingController>(name, log_);
      page->setTitle(name);
      tabs.push_back(NavigationController::initWithRootViewController(page));
    }
    setViewControllers(tabs);
  }

 private:
  std::shared_ptr<Log> log_;
};

// Records what it is asked and told, and answers with allow. The pointers are raw, so compare them
// while the tab bar controller still owns its screens.
class RefusingDelegate : public TabBarControllerDelegate {
 public:
  bool tabBarControllerShouldSelectViewController(TabBarController& tabs,
                                                  ViewController& controller) override {
    asked.push_back(&controller);
    (void)tabs;
    return allow;
  }
  void tabBarControllerDidSelectViewController(TabBarController& tabs, ViewController& controller) override {
    (void)tabs;
    selected.push_back(&controller);
  }
  bool allow = true;
  std::vector<ViewController*> asked;
  std::vector<ViewController*> selected;
};

class TabBarControllerTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    tabs_ = ViewController::make<ThreeTabs>(log_);
  }
  std::shared_ptr<ThreeTabs> tabs_;
};

TEST_F(TabBarControllerTest, TabsExistAndCanBeSelectedRightAfterCreation) {
  ASSERT_EQ(tabs_->viewControllers().size(), 3u);
  EXPECT_EQ(tabs_->selectedIndex(), 0);
  // Chosen before the tabs enter the window, so Home is never loaded and the log holds Me alone.
  tabs_->setSelectedIndex(2);
  EXPECT_EQ(tabs_->selectedIndex(), 2);
  window_->setRootViewController(tabs_);
  EXPECT_EQ(take(), (Log{"Me.didLoad", "Me.willAppear", "Me.didAppear"}));
  EXPECT_EQ(tabs_->tabBar()->selectedIndex(), 2);
}

TEST_F(TabBarControllerTest, SwitchingTabsTellsOldAndNewInThePlatformsOrder) {
  window_->setRootViewController(tabs_);
  take();
  tabs_->setSelectedIndex(1);
  // Invest loads on its first selection, and the will-calls of both screens come before the
  // did-calls.
  EXPECT_EQ(take(), (Log{"Invest.didLoad", "Home.willDisappear", "Invest.willAppear", "Home.didDisappear",
                         "Invest.didAppear"}));
}

// Presents a login from its appearance while nobody is logged in, as the account tab does.
class GatedTab : public RecordingController {
 public:
  using RecordingController::RecordingController;
  void viewWillAppear(bool animated) override {
    RecordingController::viewWillAppear(animated);
    // Checked at each appearance, so the screen presents a new login whenever it appears with
    // loggedIn still false.
    if (loggedIn) return;
    login = std::make_shared<ViewController>();
    presentViewController(login, false);
  }
  bool loggedIn = false;
  std::shared_ptr<ViewController> login;
};

TEST_F(TabBarControllerTest, ATabThatPresentsAScreenAsItAppearsAppearsAgainWhenTheScreenGoes) {
  auto gated = ViewController::make<GatedTab>("Gated", log_);
  gated->loggedIn = true;
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({ViewController::make<RecordingController>("Home", log_), gated});
  window_->setRootViewController(tabs);
  advance(1);
  gated->loggedIn = false;
  take();
  tabs->setSelectedIndex(1);
  advance(1);
  ASSERT_TRUE(gated->login);
  // The tab asked for the login, but the tab bar controller around it is the one that presents it.
  EXPECT_EQ(tabs->presentedViewController(), gated->login);
  take();
  // Set before the dismissal: the tab's second viewWillAppear would otherwise present another
  // login.
  gated->loggedIn = true;
  gated->login->dismissViewController(false);
  advance(1);
  const Log heard = take();
  // The first appearance was taken off the log above, so an entry found here comes from the
  // dismissal.
  EXPECT_NE(std::find(heard.begin(), heard.end(), "Gated.willAppear"), heard.end())
      << "the tab that asked for the login hears it is on screen again";
}

TEST_F(TabBarControllerTest, IndexOutsideTheTabsDoesNothing) {
  // With three tabs the last index is 2, so 3 is the first one past the end; it is ignored, not
  // clamped.
  tabs_->setSelectedIndex(3);
  tabs_->setSelectedIndex(-1);
  EXPECT_EQ(tabs_->selectedIndex(), 0);
}

TEST_F(TabBarControllerTest, TapOnATabAsksTheDelegateWhichMayRefuse) {
  window_->setRootViewController(tabs_);
  auto delegate = std::make_shared<RefusingDelegate>();
  tabs_->setDelegate(delegate);
  delegate->allow = false;
  sendTap(window_, centerInWindow(tabs_->tabBar()->buttons()[1]));
  EXPECT_EQ(tabs_->selectedIndex(), 0);
  ASSERT_EQ(delegate->asked.size(), 1u);
  // The delegate gets the tab's navigation controller, not the page inside it.
  EXPECT_EQ(delegate->asked[0], tabs_->viewControllers()[1].get());
  EXPECT_TRUE(delegate->selected.empty());

  delegate->allow = true;
  sendTap(window_, centerInWindow(tabs_->tabBar()->buttons()[1]));
  EXPECT_EQ(tabs_->selectedIndex(), 1);
  EXPECT_EQ(delegate->selected.size(), 1u);
}

TEST_F(TabBarControllerTest, TapOnTheSelectedTabTakesItsStackBackToTheRoot) {
  window_->setRootViewController(tabs_);
  auto nav = std::static_pointer_cast<NavigationController>(tabs_->selectedViewController());
  nav->pushViewControllerAnimated(screen("Detail"), false);
  sendTap(window_, centerInWindow(tabs_->tabBar()->buttons()[0]));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(TabBarControllerTest, TabItemsShowTitlesAndTheSelectedAttributes) {
  auto nav = std::static_pointer_cast<NavigationController>(tabs_->viewControllers()[0]);
  auto home = nav->topViewController();
  // A wrapped screen's own tab item is the one shown.
  EXPECT_EQ(nav->tabBarItem(), home->tabBarItem());
  EXPECT_EQ(tabs_->tabBar()->buttons()[0]->titleLabel()->text(), "Home");
  home->tabBarItem()->setTitle("精选");
  home->tabBarItem()->setTitleTextAttributesForState(
      TextAttributes{Font::systemFontOfSize(10), Color::rgb255(128, 128, 128), {}}, ControlState::normal);
  // Gives a colour and no font, so the selected title takes its 10 point font from the normal
  // attributes.
  home->tabBarItem()->setTitleTextAttributesForState(TextAttributes{{}, Color::rgb255(191, 46, 46), {}},
                                                     ControlState::selected);
  auto buttons = tabs_->tabBar()->buttons();
  EXPECT_EQ(buttons[0]->titleLabel()->text(), "精选");
  EXPECT_EQ(buttons[0]->titleLabel()->textColor(), Color::rgb255(191, 46, 46));
  EXPECT_EQ(buttons[0]->titleLabel()->font(), Font::systemFontOfSize(10));
  tabs_->setSelectedIndex(1);
  EXPECT_EQ(buttons[0]->titleLabel()->textColor(), Color::rgb255(128, 128, 128));
}

TEST_F(TabBarControllerTest, SelectedImageIsShownOnlyWhileSelected) {
  auto item = tabs_->viewControllers()[0]->tabBarItem();
  auto image = Image::filled(Color::grayColor(), Size{30, 30});
  auto selected = Image::filled(Color::redColor(), Size{30, 30});
  item->setImage(image);
  item->setSelectedImage(selected->imageWithRenderingMode(Image::RenderingMode::alwaysOriginal));
  auto button = tabs_->tabBar()->buttons()[0];
  EXPECT_EQ(button->imageView()->image()->renderingMode(), Image::RenderingMode::alwaysOriginal);
  tabs_->setSelectedIndex(1);
  // The plain image was given no rendering mode, yet the bar shows it as a template. The selected
  // one was marked alwaysOriginal, which is how the test tells them apart.
  EXPECT_EQ(button->imageView()->image()->renderingMode(), Image::RenderingMode::alwaysTemplate);
}

}  // namespace
}  // namespace ui::testing
