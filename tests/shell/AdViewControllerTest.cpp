#include "shell/AdViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "platform/net/Reachability.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/NavigationBar.h"
#include "support/ShellFixture.h"

namespace {

class AdViewControllerTest : public support::ShellFixture {
 protected:
  void SetUp() override {
    support::ShellFixture::SetUp();
    // The message history is reached through static calls and outlives a single test, so a message
    // left from before could satisfy the wait in the network test.
    ui::MessageHUD::reset();
    home = ui::ViewController::create();
    showInWindow(home);
  }

  // Returns with one second already gone, enough for the presentation to settle. Tests that watch
  // the bar from its first moment present the screen themselves instead. An empty titleName leaves
  // the naming to the page.
  std::shared_ptr<AdViewController> present(const std::string& url, const std::string& titleName = "") {
    auto screen = ui::ViewController::make<AdViewController>();
    screen->setUrl(url);
    screen->setTitleName(titleName);
    home->presentViewController(ui::NavigationController::initWithRootViewController(screen), true);
    driver().advance(1);
    return screen;
  }

  std::shared_ptr<ui::ViewController> home;
};

TEST_F(AdViewControllerTest, LoadsTheAddressUnchangedUnderTheTitleAndCompletesTheBar) {
  auto screen = present(server_->baseAddress() + "/front/wealthinfomation/appNewDetails?id=12", "发现");
  ASSERT_TRUE(
      driver().runUntil([&] { return !screen->webView()->isLoading() && screen->webView()->request(); }));
  EXPECT_EQ(screen->title(), "发现");
  const auto requests = server_->requests();
  // Exactly one request also rules out a second load of the same page.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].rawQuery, "id=12");
  EXPECT_FLOAT_EQ(screen->progressProxy()->progress(), 1.0f);
  EXPECT_EQ(screen->progressView()->frame(), ui::Rect(0, 0, screen->view()->bounds().width(), 4));
  EXPECT_EQ(screen->progressView()->progressBarColor(), ui::Color::rgb255(144, 238, 144));
  EXPECT_EQ(screen->navigationController()->navigationBar()->barTintColor(), ui::Color::rgb255(191, 46, 46));
  EXPECT_TRUE(screen->failureLabels().empty());
  screen->back();
  // Gives the dismissal time to finish before home is asked what it still presents.
  driver().advance(1);
  EXPECT_EQ(home->presentedViewController(), nullptr);
}

TEST_F(AdViewControllerTest, ABannersPageShowsTheBarWhileItLoadsAndThenItsOwnTitle) {
  // The page is held back, as a slow server would. The bar moves as soon as the page is asked for,
  // before the engine reports the start of the load.
  auto held = ui::ViewController::make<AdViewController>();
  held->setUrl(server_->baseAddress() + "/front/activity/newcomer?delay=60");
  home->presentViewController(ui::NavigationController::initWithRootViewController(held), true);
  // Asked for before the clock moves, so the next two checks see the moment when the bar has its
  // initial value but the proxy has not yet counted a load.
  ASSERT_TRUE(held->view());
  ASSERT_EQ(held->progressProxy()->maxLoadCount(), 0u) << "no load reported yet";
  EXPECT_GE(held->progressView()->progress(), YHWebViewProgress::kInitialProgressValue);
  driver().advance(1);
  ASSERT_TRUE(held->webView()->isLoading());
  EXPECT_EQ(held->progressProxy()->maxLoadCount(), 1u) << "the requested page did not start the bar over";
  EXPECT_GE(held->progressProxy()->progress(), YHWebViewProgress::kInitialProgressValue);
  EXPECT_GE(held->progressView()->progress(), YHWebViewProgress::kInitialProgressValue);
  EXPECT_GT(held->progressView()->progressBarView()->frame().maxX(), 0) << "the bar shows in the view";
  EXPECT_FALSE(held->progressView()->isHidden());
  // The reply is held back far longer than the test runs, so the load is ended by hand before the
  // second screen opens.
  held->webView()->stopLoading();
  held->back();
  driver().advance(1);

  auto screen = present(server_->baseAddress() + "/front/activity/newcomer");
  ASSERT_TRUE(
      driver().runUntil([&] { return !screen->webView()->isLoading() && screen->webView()->request(); }));
  const std::string pageTitle = screen->webView()->stringByEvaluatingJavaScriptFromString("document.title");
  // Two empty titles would be equal and prove nothing, so the page must really have one.
  ASSERT_FALSE(pageTitle.empty());
  EXPECT_EQ(screen->title(), pageTitle) << "a page opened without a title is named by the page";
  EXPECT_TRUE(driver().showsText(pageTitle));
  EXPECT_FLOAT_EQ(screen->progressProxy()->progress(), 1.0f);
}

TEST_F(AdViewControllerTest, TheBannersBarCreepsWhileThePageLoadsThenRunsToTheEndAndFades) {
  // A slow page: the bar creeps towards seven tenths, most of the way in its first 3.78 seconds.
  auto held = ui::ViewController::make<AdViewController>();
  held->setUrl(server_->baseAddress() + "/front/activity/newcomer?delay=60");
  home->presentViewController(ui::NavigationController::initWithRootViewController(held), true);
  auto bar = held->progressView();
  const struct {
    double at;  // seconds on the clock since the page was asked for
    // The limits are wide while the bar moves fast and tight where its place is known: at 3.78
    // seconds about 0.63, nine tenths of the way to 0.7, and at 13 seconds 0.7 itself.
    double low, high;
  } creep[] = {{0.0, 0.0, 0.001},  {0.5, 0.01, 0.4}, {1.5, 0.2, 0.6},
               {3.78, 0.62, 0.64}, {8.0, 0.64, 0.7}, {13.0, 0.699, 0.701}};
  double now = 0;
  for (const auto& point : creep) {
    // The table holds times since the start, while advance takes a step: from 1.5 to 3.78 that is
    // 2.28 seconds.
    driver().advance(point.at - now);
    now = point.at;
    // The load must still be running, or a finished page could be what moved the bar.
    ASSERT_TRUE(held->webView()->isLoading()) << point.at;
    EXPECT_GE(bar->shownProgress(), point.low) << point.at;
    EXPECT_LE(bar->shownProgress(), point.high) << point.at;
    EXPECT_EQ(bar->progressBarView()->alpha(), 1.0) << point.at;
  }
  held->webView()->stopLoading();
  held->back();
  driver().advance(1);

  // A page that loads: the bar runs to the end in half a second, then fades out in 0.27 seconds.
  auto screen = ui::ViewController::make<AdViewController>();
  screen->setUrl(server_->baseAddress() + "/front/activity/newcomer");
  home->presentViewController(ui::NavigationController::initWithRootViewController(screen), true);
  ASSERT_TRUE(
      driver().runUntil([&] { return !screen->webView()->isLoading() && screen->webView()->request(); }));
  bar = screen->progressView();
  ASSERT_FLOAT_EQ(screen->progressProxy()->progress(), 1.0f);
  // Four steps from the end of the load: at 0.25 seconds the bar is on its way, at 0.5 it is full,
  // at 0.635 half faded and at 0.77 gone.
  driver().advance(0.25);
  EXPECT_GT(bar->shownProgress(), 0.0);
  EXPECT_LT(bar->shownProgress(), 1.0);
  driver().advance(0.25);
  EXPECT_NEAR(bar->shownProgress(), 1.0, 1e-6);
  EXPECT_GT(bar->progressBarView()->alpha(), 0.9);
  driver().advance(0.135);
  EXPECT_GT(bar->progressBarView()->alpha(), 0.1);
  EXPECT_LT(bar->progressBarView()->alpha(), 0.9);
  driver().advance(0.135);
  EXPECT_EQ(bar->progressBarView()->alpha(), 0.0) << "the bar is gone once the fade is over";
}

TEST_F(AdViewControllerTest, EachLoadFailureAddsANoConnectionLabel) {
  // Started and stopped only to obtain an address with a port where nothing listens any more, so
  // that loading it fails.
  standin::Server gone;
  ASSERT_TRUE(gone.start());
  const std::string address = gone.baseAddress() + "/front/x";
  gone.stop();
  auto screen = present(address);
  ASSERT_TRUE(driver().runUntil([&] { return screen->failureLabels().size() == 1; }));
  // Loads in the same web view, so the second label has to join the first on one screen.
  screen->webView()->navigateTo(address + "?again=1");
  ASSERT_TRUE(driver().runUntil([&] { return screen->failureLabels().size() == 2; }));
  // The labels lie on top of each other, so a repeated failure adds to the list without moving
  // anything on the screen.
  EXPECT_EQ(screen->failureLabels()[0]->frame(), screen->failureLabels()[1]->frame());
  EXPECT_EQ(screen->failureLabels()[0]->frame(), ui::Rect(0, 100, screen->view()->bounds().width(), 40));
  EXPECT_TRUE(driver().showsText("无网络连接"));
}

TEST_F(AdViewControllerTest, OnlyWebAddressesAreOpened) {
  for (const std::string url : {"tel:95555", "javascript:alert(1)", "file:///etc/passwd", "not an address"}) {
    auto screen = present(url);
    // Gives a load that was wrongly started the chance to show itself before its absence is
    // checked.
    driver().runUntilIdle();
    EXPECT_FALSE(screen->webView()->request().has_value()) << url;
    // Each screen is dismissed before home presents the next one.
    screen->back();
    driver().advance(1);
  }
  // The server's list alone would not be enough, as none of these addresses leads to it; the
  // request() check in the loop covers them.
  EXPECT_TRUE(server_->requests().empty());
}

TEST_F(AdViewControllerTest, LosingTheNetworkShowsTheErrorOverlay) {
  auto screen = present(server_->baseAddress() + "/front/wealthinfomation/appNewDetails?id=3");
  // The loss comes after the screen is up, so the overlay answers a change and not the state found
  // at the start.
  net::Reachability::shared().forceState(false);
  ASSERT_TRUE(driver().runUntil([&] { return !ui::MessageHUD::history().empty(); }));
  EXPECT_EQ(ui::MessageHUD::history().back().form, ui::MessageHUD::Form::error);
  EXPECT_EQ(ui::MessageHUD::history().back().text, "无可用网络");
}

}  // namespace
