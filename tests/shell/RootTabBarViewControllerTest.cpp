/*
 * Checks the tab bar at the root of the app: the three tabs it builds when created, the shortcuts
 * that open screens by login and bank account state, the hotline call, the refresh of a remembered
 * user, and the delayed routing of pushes. The tab bar reads process-wide state such as the
 * registered screen makers, the stored user id and the build settings, so tests set these before
 * they create it or tap. Pushes arrive through the notification centre, wait in the tab bar for
 * four seconds and then go to a router, which the second fixture replaces with a recorder.
 */
#include "shell/RootTabBarViewController.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/session/AppDefaultUtil.h"
#include "platform/base/BuildSettings.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Control.h"
#include "shell/ScreenFactory.h"
#include "support/ShellFixture.h"

namespace {

const ui::Color kBrandRed = ui::Color::rgb255(191, 46, 46);
const ui::Color kTabGrey = ui::Color::rgb255(128, 128, 128);

class RootTabBarViewControllerTest : public support::ShellFixture {
 protected:
  std::shared_ptr<RootTabBarViewController> showTabBar() {
    auto tabBar = RootTabBarViewController::create();
    // The window is kept in the fixture so it outlives this call; calling again replaces it.
    window_ = showInWindow(tabBar);
    return tabBar;
  }

  // Null means the controller is not a navigation controller. The stack must hold at least one
  // screen, because its front is read without a check.
  static std::shared_ptr<ui::ViewController> rootOf(const std::shared_ptr<ui::ViewController>& stack) {
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(stack);
    return navigation ? navigation->viewControllers().front() : nullptr;
  }

  // The title of the root of what the tab bar presents, or nothing.
  static std::optional<std::string> presentedTitle(RootTabBarViewController& tabBar) {
    auto presented = tabBar.presentedViewController();
    if (!presented) return std::nullopt;
    auto root = rootOf(presented);
    // A presented controller of the wrong kind gets a text of its own, so it fails a comparison
    // instead of passing for nothing presented.
    return root ? root->title() : std::string("<not a navigation controller>");
  }

  std::shared_ptr<ui::Window> window_;
};

TEST_F(RootTabBarViewControllerTest, CreationBuildsTheThreeTabsBeforeAnyWindowShowsThem) {
  auto tabBar = RootTabBarViewController::create();
  ASSERT_EQ(tabBar->viewControllers().size(), 3u);
  EXPECT_EQ(tabBar->selectedIndex(), 0);

  struct Tab {
    const char* navigationTitle;
    const char* itemTitle;
    const char* image;
    const char* selectedImage;
  };
  // The first tab is the one whose navigation title and item title differ, so mixing the two up
  // would show there. The image names ending in 1 are the unselected ones.
  const Tab tabs[] = {{"青岚贷", "精选", "shouye1", "shouye"},
                      {"投资", "投资", "faxian1", "faxian"},
                      {"我", "我", "wode1", "wode"}};
  for (std::size_t i = 0; i < 3; ++i) {
    auto root = rootOf(tabBar->viewControllers()[i]);
    // The checks below read through the root, so a missing one ends the test here and prints the
    // tab's index.
    ASSERT_TRUE(root) << i;
    EXPECT_EQ(root->title(), tabs[i].navigationTitle) << i;
    EXPECT_EQ(root->navigationItem()->title(), tabs[i].navigationTitle) << i;
    auto item = tabBar->viewControllers()[i]->tabBarItem();
    EXPECT_EQ(item->title(), tabs[i].itemTitle) << i;
    ASSERT_TRUE(item->image()) << i;
    EXPECT_EQ(item->image()->name(), tabs[i].image) << i;
    EXPECT_FALSE(item->image()->isPlaceholder()) << i;
    ASSERT_TRUE(item->selectedImage()) << i;
    EXPECT_EQ(item->selectedImage()->name(), tabs[i].selectedImage) << i;
    EXPECT_FALSE(item->selectedImage()->isPlaceholder()) << i;
    EXPECT_EQ(item->selectedImage()->renderingMode(), ui::Image::RenderingMode::alwaysOriginal) << i;
  }
  EXPECT_FALSE(tabBar->tabBar()->isTranslucent());
}

TEST_F(RootTabBarViewControllerTest, TabTitlesAreGreyAndTheSelectedOneBrandRedInTenPointSystemFont) {
  auto tabBar = RootTabBarViewController::create();
  for (const auto& stack : tabBar->viewControllers()) {
    auto item = stack->tabBarItem();
    auto normal = item->titleTextAttributesForState(ui::ControlState::normal);
    auto selected = item->titleTextAttributesForState(ui::ControlState::selected);
    ASSERT_TRUE(normal && selected);
    EXPECT_EQ(normal->color, kTabGrey);
    EXPECT_EQ(normal->font, ui::Font::systemFontOfSize(10));
    EXPECT_EQ(selected->color, kBrandRed);
    // The selected state may leave its font unset; the normal font then stands in for it, and both
    // ways must come to ten points.
    EXPECT_EQ(selected->font.value_or(*normal->font), ui::Font::systemFontOfSize(10));
  }
}

TEST_F(RootTabBarViewControllerTest, TappingTheTabsSwitchesScreens) {
  auto tabBar = showTabBar();
  for (const auto& text : {"精选", "投资", "我"}) EXPECT_TRUE(driver().showsText(text)) << text;
  EXPECT_TRUE(driver().showsText("青岚贷"));

  ASSERT_TRUE(driver().tap("投资"));
  EXPECT_EQ(tabBar->selectedIndex(), 1);
  // The top controller is the root inside the tab's navigation controller, not the navigation
  // controller itself.
  EXPECT_EQ(driver().topController(), rootOf(tabBar->viewControllers()[1]));
  ASSERT_TRUE(driver().tap("我"));
  EXPECT_EQ(tabBar->selectedIndex(), 2);
  ASSERT_TRUE(driver().tap("精选"));
  EXPECT_EQ(tabBar->selectedIndex(), 0);
  EXPECT_TRUE(driver().showsText("青岚贷"));
}

TEST_F(RootTabBarViewControllerTest, ATabChosenRightAfterCreationIsTheOneShown) {
  auto tabBar = RootTabBarViewController::create();
  // The choice is made before any window exists, so showing the tab bar must not put it back to
  // the first tab.
  tabBar->setSelectedIndex(1);
  window_ = showInWindow(tabBar);
  EXPECT_EQ(driver().topController(), rootOf(tabBar->viewControllers()[1]));
}

TEST_F(RootTabBarViewControllerTest, RegisteredMakersSupplyTheTabRoots) {
  auto home = ui::ViewController::create();
  // The maker has to be registered before the tab bar is created, because creation is when the tab
  // roots are made.
  ScreenFactory::setMaker(ScreenFactory::Screen::home, [&] { return home; });
  auto tabBar = RootTabBarViewController::create();
  EXPECT_EQ(rootOf(tabBar->viewControllers()[0]), home);
  // The tab bar sets its own title on a supplied root, which had none; the second tab has no maker
  // and still gets its usual screen.
  EXPECT_EQ(home->title(), "青岚贷");
  EXPECT_EQ(rootOf(tabBar->viewControllers()[1])->title(), "投资");
}

TEST_F(RootTabBarViewControllerTest, ShortcutsOpenTheirScreensByLoginAndBankAccount) {
  // One row gives the shortcut tapped, the two state flags and the expected outcome: a screen, the
  // escrow alert or nothing at all.
  struct Case {
    unsigned index;
    bool loggedIn;
    bool bankAccount;
    const char* opens;  // null: nothing presented
    bool escrowAlert;
  };
  // Shortcuts 1 and 3 depend on login alone, so a bank account without a login still leads to the
  // login screen. Shortcut 2 looks at the bank account first: with one it opens its screen even
  // when logged out, and without one it gives the login screen or, for a logged-in user, the
  // alert. Indexes such as 4 and 99 do nothing.
  const Case cases[] = {
      {1, false, false, "LoginViewController", false},
      {1, true, false, "TuiJianViewController", false},
      {1, false, true, "LoginViewController", false},
      {2, false, true, "UserMessageVCtr", false},
      {2, true, true, "UserMessageVCtr", false},
      {2, false, false, "LoginViewController", false},
      {2, true, false, nullptr, true},
      {3, false, false, "LoginViewController", false},
      {3, true, false, "MyTaskVCtr", false},
      {3, true, true, "MyTaskVCtr", false},
      {4, true, true, nullptr, false},
      {99, false, false, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "index " << c.index << " login " << c.loggedIn << " bank "
                                    << c.bankAccount);
    // The application object is shared, so it is reset to keep alerts and opened addresses of one
    // row out of the next.
    ui::Application::reset();
    ZHttpService::instance().setIsLoginStatus(c.loggedIn);
    // The login flag and the session's end are set together: one hour ahead for a logged-in row,
    // zero for the others.
    AppDefaultUtil::sharedInstance().loginTimeoutTime(c.loggedIn ? clock().now() + 3600 : 0);
    AppDefaultUtil::sharedInstance().setBankAccount(c.bankAccount);
    auto tabBar = showTabBar();

    tabBar->itemButtonTappedAtIndex(c.index);
    driver().advance(ui::ViewController::kTransitionDuration);

    if (c.opens) {
      // Placeholder screens carry their class name as title, so the title tells which screen was
      // opened.
      EXPECT_EQ(presentedTitle(*tabBar), c.opens);
      EXPECT_TRUE(driver().showsText(c.opens));
    } else {
      EXPECT_EQ(presentedTitle(*tabBar), std::nullopt);
    }
    const auto alerts = driver().alerts();
    if (c.escrowAlert) {
      // Asserted because the first alert is read next.
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_EQ(alerts[0].title, "您暂未开通托管账户");
      EXPECT_EQ(alerts[0].message, "");
      EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"取消", "去开通"}));
    } else {
      EXPECT_TRUE(alerts.empty());
    }
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
  }
}

TEST_F(RootTabBarViewControllerTest, EscrowAlertOpenOffersTheAccountPageAndCancelDoesNothing) {
  logIn();
  // The user is logged in without a bank account, the one state in which shortcut 2 raises the
  // alert. Each answer gets a new tab bar, so nothing presented by the first can be seen by the
  // second.
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "去开通" : "取消");
    ui::Application::reset();
    auto tabBar = showTabBar();
    tabBar->itemButtonTappedAtIndex(2);
    ASSERT_TRUE(driver().tapAlertButton(open ? "去开通" : "取消"));
    driver().advance(1.0);
    EXPECT_TRUE(driver().alerts().empty());
    if (open) {
      EXPECT_EQ(presentedTitle(*tabBar), "WebBankViewController");
    } else {
      EXPECT_EQ(presentedTitle(*tabBar), std::nullopt);
      // After cancelling, the first tab's root is on top again, so the alert left nothing over it.
      EXPECT_EQ(driver().topController(), rootOf(tabBar->viewControllers()[0]));
    }
  }
}

TEST_F(RootTabBarViewControllerTest, HotlineShortcutDialsTheConfiguredNumberThroughOneKeptWebView) {
  auto settings = base::BuildSettings::current();
  // A copy of the current settings is changed and installed, which leaves the other settings as
  // they were.
  settings.serviceHotline = "4008008800";
  base::BuildSettings::install(settings);
  auto tabBar = showTabBar();

  tabBar->itemButtonTappedAtIndex(0);
  // Two taps in a row must give two calls, so the second may not be lost while the first is still
  // waiting in the web view.
  tabBar->itemButtonTappedAtIndex(0);
  // The web view hands the address over on its next turn of the loop, as the platform's does.
  EXPECT_TRUE(driver().runUntil([] { return ui::Application::shared().openedURLs().size() >= 2; }, 1.0));

  EXPECT_EQ(ui::Application::shared().openedURLs(),
            (std::vector<std::string>{"tel:4008008800", "tel:4008008800"}));
  EXPECT_EQ(presentedTitle(*tabBar), std::nullopt);
  EXPECT_TRUE(driver().alerts().empty());
  auto webView = tabBar->webView();
  ASSERT_TRUE(webView);
  tabBar->itemButtonTappedAtIndex(0);
  // The same web view serves a later tap as well, so it is made once and kept by the tab bar.
  EXPECT_EQ(tabBar->webView(), webView);
}

TEST_F(RootTabBarViewControllerTest, ARememberedUserIdRefreshesTheRecordAtCreation) {
  // Stored before creation, since the tab bar sends the refresh while it is being created, without
  // a window.
  AppDefaultUtil::sharedInstance().setDefaultUserId(std::string("1021"));
  auto tabBar = RootTabBarViewController::create();
  ASSERT_TRUE(runUntil([&] { return !server_->requestsWithOpt("1009").empty(); }));
  const auto refreshes = server_->requestsWithOpt("1009");
  // Exactly one request is expected; a second would mean the record is refreshed twice for one tab
  // bar.
  ASSERT_EQ(refreshes.size(), 1u);
  EXPECT_EQ(refreshes[0].params.at("id"), "1021");
}

TEST_F(RootTabBarViewControllerTest, WithoutARememberedUserIdNothingIsSent) {
  auto tabBar = showTabBar();
  driver().advance(1.0);
  EXPECT_TRUE(driver().runUntilIdle());
  // A null client shows that no request was even begun, which says more than an empty list on the
  // server.
  EXPECT_EQ(ZHttpService::instance().requestClient(), nullptr);
  EXPECT_TRUE(server_->requests().empty());
}

// Swaps the real router for one that notes which tab bar routed which payload, so the tests see
// the timing and the content without opening screens.
class TongzhiTest : public RootTabBarViewControllerTest {
 protected:
  void SetUp() override {
    RootTabBarViewControllerTest::SetUp();
    RootTabBarViewController::setPushRouter([this](RootTabBarViewController& tabBar, const Json& payload) {
      routed_.push_back({&tabBar, payload});
    });
  }

  static void post(const Json& payload) {
    base::NotificationCenter::defaultCenter().post("tongzhi", nullptr, {}, payload);
  }

  // The pointer serves to compare identities and is not an owner, so recording a tab bar does not
  // keep it alive.
  struct Routed {
    RootTabBarViewController* tabBar;
    Json payload;
  };
  std::vector<Routed> routed_;
};

TEST_F(TongzhiTest, ALaunchPushIsRoutedFourSecondsLater) {
  auto tabBar = showTabBar();
  const Json payload = {{"type", "1"}, {"id", "17"}};
  post(payload);
  // The payload is stored at once; the routing is what waits.
  EXPECT_EQ(tabBar->info(), payload);

  driver().advance(3.9);
  EXPECT_TRUE(routed_.empty());
  // 3.9 and 0.1 make the full four seconds, so the route happens on the limit and not before.
  driver().advance(0.1);
  ASSERT_EQ(routed_.size(), 1u);
  EXPECT_EQ(routed_[0].tabBar, tabBar.get());
  EXPECT_EQ(routed_[0].payload, payload);
}

// The first push comes at 0 seconds and the second at 2, and each starts its own wait. The waits
// end at 4 and 6 seconds, and both read the payload stored at that moment, so the newer one is
// routed twice and the first is never seen.
TEST_F(TongzhiTest, ASecondPushWithinTheDelayReplacesTheFirstForBothRoutings) {
  auto tabBar = showTabBar();
  post({{"type", "1"}, {"id", "17"}});
  driver().advance(2.0);
  const Json newer = {{"type", "2"}, {"id", "30"}};
  post(newer);

  driver().advance(2.0);
  ASSERT_EQ(routed_.size(), 1u);
  driver().advance(2.0);
  ASSERT_EQ(routed_.size(), 2u);
  EXPECT_EQ(routed_[0].payload, newer);
  EXPECT_EQ(routed_[1].payload, newer);
}

TEST_F(TongzhiTest, AReplacedTabBarNeitherHearsNorRoutesThePush) {
  auto tabBar = RootTabBarViewController::create();
  post({{"type", "1"}});
  // The test holds the owning pointer, so this destroys the tab bar while its first push is still
  // waiting. The wait must not keep it alive, and the second push finds nobody listening; five
  // seconds cover the whole delay.
  tabBar.reset();
  post({{"type", "2"}});
  driver().advance(5.0);
  EXPECT_TRUE(routed_.empty());
}

TEST_F(TongzhiTest, EveryLivingTabBarRoutesThePayload) {
  // The first tab bar is never put in a window, yet it hears the push, because listening starts at
  // creation. The recorded order follows the order in which the two were created.
  auto first = RootTabBarViewController::create();
  auto second = showTabBar();
  post({{"type", "3"}});
  driver().advance(RootTabBarViewController::kLaunchPushDelay);
  ASSERT_EQ(routed_.size(), 2u);
  EXPECT_EQ(routed_[0].tabBar, first.get());
  EXPECT_EQ(routed_[1].tabBar, second.get());
}

}  // namespace
