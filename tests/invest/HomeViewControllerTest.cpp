/*
 * Drives the home page against a local test server and checks what its rows, banners, totals,
 * alerts and pushed screens do with different answers. The page loads through request 6002, which
 * needs a token from request 9000; a test queues an answer before the load that should consume it,
 * and otherwise gets the sample with four rows. The refresh header is the sign that a load is
 * over, so most tests trigger a load, settle, and then look at the page. Time-outs, delays and
 * transitions pass by advancing the driver's clock.
 */
#include "invest/HomeViewController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/api/NetWorkClient.h"
#include "invest/HomeTableViewCell1.h"
#include "invest/InvestScreens.h"
#include "invest/MarketFixture.h"
#include "platform/base/BuildSettings.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/value.h"
#include "platform/net/HttpSession.h"
#include "platform/net/Reachability.h"
#include "platform/services/CaptureDevice.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/views/RefreshHeader.h"
#include "shell/AdViewController.h"
#include "shell/RootTabBarViewController.h"
#include "support/HostileInput.h"

namespace {

using ::testing::ElementsAre;

// The helpers read home_, so a test has to call showHome or assign home_ itself before it settles,
// pulls down or asks for a row.
class HomeViewControllerTest : public support::MarketFixture {
 protected:
  // The home page in its navigation controller, with its first answer applied.
  std::shared_ptr<HomeViewController> showHome(bool waitForAnswer = true) {
    home_ = HomeViewController::create();
    navigation_ = showInNavigation(home_);
    // Passing false leaves the first load unfinished, for tests that must act, such as moving the
    // clock, before it can end.
    if (waitForAnswer) settle();
    return home_;
  }
  // Runs until the page has no request in flight and its header stopped.
  void settle() {
    // A failed ASSERT returns from this helper only, so the calling test carries on with a page
    // that has not settled. A header that does not exist yet counts as still busy.
    ASSERT_TRUE(runUntil([&] {
      auto header = ui::RefreshHeader::headerOf(home_->tableView());
      return header && !header->isRefreshing();
    }));
  }
  void pullDownAndSettle() {
    // Relies on the header already refreshing when pullDown returns; with a stopped header settle
    // would return at once, before the answer.
    pullDown(home_->tableView());
    settle();
  }
  std::shared_ptr<ui::TableViewCell> rowCell(int row) {
    return home_->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, row});
  }
  static Json bid(Json fields) {
    // The given fields replace defaults of the same name and add new ones. There is no id among
    // the defaults, so a row has one only if the caller passes it.
    Json item = {{"title", "测试标"},  {"investmentAmountStr", "100.00"},
                 {"aprStr", "10.00%"}, {"period_unit", 0},
                 {"period", "3"},      {"investExpireTimeStr", "2030-01-01 00:00:00"}};
    item.update(fields);
    return item;
  }

  std::shared_ptr<HomeViewController> home_;
  std::shared_ptr<ui::NavigationController> navigation_;
};

TEST_F(HomeViewControllerTest, BeforeTheFirstAnswerTheStripShowsZerosAndThePagerNothing) {
  // Loading the view starts the first load; nothing has been answered yet.
  home_ = HomeViewController::create();
  // Used in place of showHome, which would wait for the answer and so miss the state checked here.
  home_->view();
  EXPECT_EQ(home_->dollarScrollView()->titleArray(),
            (std::vector<std::string>{"为客户累计赚取的收益 0 元", "累计交易成功投资金额 0 元"}));
  EXPECT_TRUE(home_->adScrollView()->pageImageViews().empty());
  EXPECT_TRUE(ui::RefreshHeader::headerOf(home_->tableView())->isRefreshing())
      << "the first load shows the header";
  settle();
  // Exactly one request: showing the header for the first load must not start a second one.
  EXPECT_EQ(server_->requestsWithOpt("6002").size(), 1u);
  EXPECT_EQ(home_->arrayData().size(), 4u);
}

TEST_F(HomeViewControllerTest, TheSampleAnswerFillsRowsBannersAndTotals) {
  showHome();
  const auto base = base::BuildSettings::current().apiBaseAddress;
  // Image paths are joined to the server's base address when the answer is applied, whereas the
  // page urls below stay as sent and are joined only when a banner is opened.
  EXPECT_THAT(home_->imageArray(),
              ElementsAre(base + "/upload/images/banner1.png", base + "/upload/images/banner2.png",
                          base + "/upload/images/banner3.png"));
  EXPECT_THAT(home_->urlArray(), ElementsAre("/front/activity/newcomer", "/front/activity/anniversary", ""));
  EXPECT_EQ(
      home_->dollarScrollView()->titleArray(),
      (std::vector<std::string>{"为客户累计赚取的收益 3862741.56 元", "累计交易成功投资金额 128650000 元"}));
  EXPECT_TRUE(driver().showsText("为客户累计赚取的收益 3862741.56 元"));
  ASSERT_EQ(home_->arrayData().size(), 4u);
  EXPECT_TRUE(driver().showsText("青岚季盈 QL-1021"));
  EXPECT_TRUE(driver().showsText("100元起投"));
  EXPECT_TRUE(driver().showsText("3 个月"));
  for (const auto& m : home_->arrayData()) {
    EXPECT_EQ(base::textOf(m.timeLabel), "2026-12-14 09:00:00") << "every row gets the answer's time";
  }
  // The banners come through the image cache from the stand-in.
  ASSERT_TRUE(runUntil([&] {
    for (const auto& page : home_->adScrollView()->pageImageViews()) {
      if (!page->image() || page->image()->isPlaceholder()) return false;
    }
    // With no pages the loop above finds nothing to reject, so an empty pager has to be refused
    // here or the wait would end too early.
    return !home_->adScrollView()->pageImageViews().empty();
  }));
}

TEST_F(HomeViewControllerTest, AnswerRulesForProgressIdsAndTotals) {
  struct Case {
    Json loanSchedule;
    const char* progress;
  };
  // Progress from 99 up to but not including 100 shows as 98, so 99, 99.5 and 99.99 give 98, while
  // 98.7 and 100 pass unchanged. Null gives empty text, and numbers are taken as well as text.
  const Case cases[] = {{"99.5", "98"}, {"100", "100"}, {"98.7", "98.7"},
                        {"99", "98"},   {99.99, "98"},  {nullptr, ""}};
  Json bids = Json::array();
  // The id is sent as text and must come out as the number 1021. It is the same in these rows,
  // which must still stay separate: the count below equals the number of cases.
  for (const auto& c : cases) bids.push_back(bid({{"loan_schedule", c.loanSchedule}, {"id", "1021"}}));
  server_->enqueue(
      "6002",
      standin::Canned{
          .answer = Json{{"error", 0}, {"bids", bids}, {"sumIncome", 1234.5}, {"sumInvest", "880000"}}});
  showHome();
  ASSERT_EQ(home_->arrayData().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(base::textOf(home_->arrayData()[i].progress), cases[i].progress)
        << cases[i].loanSchedule.dump();
    EXPECT_EQ(home_->arrayData()[i].ID, 1021);
  }
  EXPECT_EQ(home_->dollarScrollView()->titleArray(),
            (std::vector<std::string>{"为客户累计赚取的收益 1234.5 元", "累计交易成功投资金额 880000 元"}));
}

TEST_F(HomeViewControllerTest, AnErrorAnswerEmptiesRowsAndBannersAndShowsNoMessage) {
  showHome();
  ASSERT_FALSE(home_->arrayData().empty());
  // An answer with an error code is applied like one without data, so it clears what was shown; an
  // unreadable body, tested next, leaves the rows alone.
  server_->enqueue("6002", standin::Canned{.answer = Json{{"error", "-1"}}});
  pullDownAndSettle();
  EXPECT_TRUE(home_->arrayData().empty());
  EXPECT_TRUE(home_->imageArray().empty());
  EXPECT_TRUE(home_->adScrollView()->pageImageViews().empty());
  // Asks the table as well as the data, since a list emptied without a reload would leave the old
  // rows on screen.
  EXPECT_EQ(home_->tableView()->numberOfRowsInSection(0), 0);
  // The two spaces before 元 are what remains around an empty total; zeros appear only before the
  // first answer.
  EXPECT_TRUE(driver().showsText("为客户累计赚取的收益  元")) << "a missing total shows as empty text";
  EXPECT_TRUE(driver().hudMessages().empty());
}

TEST_F(HomeViewControllerTest, AnAnswerNestedTooDeepIsTreatedAsOneThatIsNotJson) {
  showHome();
  for (const std::string& body : {std::string("<html>"), support::deeplyNestedAnswer()}) {
    server_->enqueue("6002", standin::Canned{.rawBody = body});
    pullDownAndSettle();
    EXPECT_EQ(home_->arrayData().size(), 4u) << "the rows stay as they were";
    EXPECT_TRUE(driver().hudMessages().empty());
    EXPECT_TRUE(driver().alerts().empty());
  }
  // The first load and one request for each of the two bodies make 3, so an unreadable answer is
  // not asked for again.
  EXPECT_EQ(server_->requestsWithOpt("6002").size(), 3u);
}

TEST_F(HomeViewControllerTest, ABannerWithAPageOpensItAndOneWithoutDoesNothing) {
  // Queued before showHome because the first load consumes it. The three banners cover a page, an
  // empty url and an absent url.
  server_->enqueue(
      "6002",
      standin::Canned{
          .answer =
              Json{{"error", 0},
                   {"homeAds", Json::array({{{"image_filename", "/upload/images/banner1.png"},
                                             {"url", "/front/activity/newcomer"}},
                                            {{"image_filename", "/upload/images/banner2.png"}, {"url", ""}},
                                            {{"image_filename", "/upload/images/banner3.png"}}})}}});
  showHome();
  ASSERT_EQ(home_->urlArray().size(), 3u);
  EXPECT_EQ(home_->urlArray()[2], "") << "a missing url keeps the banners' indexes in step";

  // The pager moves on by itself; a tap reports the banner in view.
  driver().advance(3.0);
  driver().advance(1.0);
  // The pager has reached index 1, whose url is empty, so the tap lands on a banner that has
  // nothing to open.
  ASSERT_EQ(home_->adScrollView()->pageControl()->currentPage(), 1);
  ASSERT_TRUE(driver().tap(home_->adScrollView()));
  driver().advance(1.0);
  EXPECT_EQ(home_->presentedViewController(), nullptr);

  home_->didSelectPageViewWithNumber(7);  // outside the list: nothing
  EXPECT_EQ(home_->presentedViewController(), nullptr);

  home_->didSelectPageViewWithNumber(0);
  driver().advance(1.0);
  // The page is presented inside a navigation controller of its own, so the AdViewController is
  // found as the first controller of that one.
  auto presented = std::dynamic_pointer_cast<ui::NavigationController>(home_->presentedViewController());
  ASSERT_TRUE(presented);
  auto page = std::dynamic_pointer_cast<AdViewController>(presented->viewControllers().front());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->url(), base::BuildSettings::current().apiBaseAddress + "/front/activity/newcomer");
}

TEST_F(HomeViewControllerTest, ABannerPageThatCouldLeadElsewhereOpensNothing) {
  server_->enqueue(
      "6002",
      standin::Canned{.answer = Json{{"error", 0},
                                     {"homeAds", Json::array({{{"image_filename", "//evil.example/a.png"},
                                                               {"url", "javascript:alert(1)"}}})}}});
  showHome();
  // An address starting with two slashes names another host, not a path on the server, so it
  // becomes empty text. The entry itself stays, which keeps images and urls at matching indexes.
  EXPECT_THAT(home_->imageArray(), ElementsAre(""));
  // The url carries a script scheme and is no path on the server, so selecting the banner presents
  // nothing.
  home_->didSelectPageViewWithNumber(0);
  EXPECT_EQ(home_->presentedViewController(), nullptr);
}

TEST_F(HomeViewControllerTest, ARowTapCoversThePageAtOnceAndPushesTheDetailWithItsIdLater) {
  showHome();
  ASSERT_TRUE(driver().tap(rowCell(0)));
  EXPECT_EQ(home_->backView()->superview(), home_->view()) << "the page is covered at once";
  // backView lies over the list during the delay; without it a second tap could push the detail
  // twice.
  EXPECT_FALSE(driver().tryTap(rowCell(0))) << "the cover takes the touches";
  driver().advance(0.29);
  // Whether the detail screen is already built at this moment is left open; what counts is that it
  // has not been pushed.
  EXPECT_TRUE(opened_.size() <= 1);
  EXPECT_EQ(navigation_->viewControllers().size(), 1u);
  // The total passes 0.31 s and then the length of the transition, so both the delayed push and
  // its animation are over before the checks.
  driver().advance(0.02 + ui::ViewController::kTransitionDuration);
  ASSERT_EQ(navigation_->viewControllers().size(), 2u);
  ASSERT_EQ(opened_.size(), 1u) << "a second tap never reached the list";
  EXPECT_EQ(opened_[0].screen, ScreenFactory::Screen::financialDetail);
  // The id travels as a number, not as text, and is the only argument the detail screen gets.
  EXPECT_EQ(opened_[0].arguments, (Json{{"id", 1021}}));
  EXPECT_TRUE(navigation_->viewControllers().back()->hidesBottomBarWhenPushed());

  navigation_->popViewControllerAnimated(true);
  driver().advance(ui::ViewController::kTransitionDuration);
  // Coming back has to take the cover away, otherwise the list would stay hidden and deaf to
  // touches.
  EXPECT_EQ(home_->backView()->superview(), nullptr);
  EXPECT_TRUE(driver().showsText("青岚季盈 QL-1021"));
}

TEST_F(HomeViewControllerTest, ARowWithoutAnIdOpensNothing) {
  server_->enqueue(
      "6002",
      standin::Canned{.answer = Json{{"error", 0}, {"bids", Json::array({bid({{"title", "无编号标"}})})}}});
  showHome();
  // The tap does reach the row; the missing id is what stops it, and the cover must not stay
  // behind with no screen to return from.
  ASSERT_TRUE(driver().tap(rowCell(0)));
  driver().advance(1.0);
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(home_->backView()->superview(), nullptr);
}

TEST_F(HomeViewControllerTest, TimeOutsAlertOncePerAppearance) {
  // Answers held back past the client's time-out, which runs on the manual clock.
  const auto timeOut = [&] {
    // Counted before the refresh starts, so the wait below is for this request and not satisfied
    // by an earlier one.
    const auto sent = server_->requestsWithOpt("6002").size();
    server_->enqueue("6002", standin::Canned{.delaySeconds = 1.5});
    ui::RefreshHeader::headerOf(home_->tableView())->beginRefreshing();
    // The clock moves only once the server has the request; moved earlier, the time-out might not
    // find it in flight.
    ASSERT_TRUE(waitForRequests("6002", sent + 1));
    driver().advance(net::HttpSession::kDefaultTimeout + 1);
    settle();
  };

  showHome();
  timeOut();
  timeOut();
  // network() stands at 2 after two time-outs, yet only the first raised an alert; it reads 0
  // again once the page has reappeared, which lets the next one alert.
  ASSERT_EQ(home_->network(), 2);
  ASSERT_EQ(driver().alerts().size(), 1u) << "two time-outs, one alert";
  EXPECT_EQ(driver().alerts()[0].title, "网速不给力啊");
  EXPECT_EQ(driver().alerts()[0].message, "网络不良，请检查网络设置");
  EXPECT_THAT(driver().alerts()[0].buttons, ElementsAre("退出"));
  ASSERT_TRUE(driver().tapAlertButton("退出"));
  driver().advance(1.0);
  EXPECT_TRUE(driver().alerts().empty());
  EXPECT_EQ(home_->arrayData().size(), 4u) << "the rows stay as they were";

  // Pushing a blank controller and popping it makes the page disappear and appear again, which
  // starts a new appearance for the alert rule.
  navigation_->pushViewControllerAnimated(ui::ViewController::create(), false);
  navigation_->popViewControllerAnimated(false);
  driver().advance(1.0);
  EXPECT_EQ(home_->network(), 0);
  timeOut();
  EXPECT_EQ(driver().alerts().size(), 1u) << "after coming back the next time-out alerts again";
}

TEST_F(HomeViewControllerTest, LeavingWhileTheRequestRunsCancelsItQuietly) {
  showHome();
  // The late answer holds no bids, so four rows at the end show that it was not applied.
  server_->enqueue("6002", standin::Canned{.answer = Json{{"error", 0}}, .delaySeconds = 0.5});
  home_->tableView();
  ui::RefreshHeader::headerOf(home_->tableView())->beginRefreshing();
  ASSERT_TRUE(waitForRequests("6002", 2));
  navigation_->pushViewControllerAnimated(ui::ViewController::create(), false);
  // Leaving the page must also stop its header, or this wait would fail.
  settle();
  // The condition is never true, so the loop runs its full 0.8 s, longer than the 0.5 s delay, and
  // a late answer has time to arrive and do harm.
  base::RunLoop::main().runUntil([] { return false; }, 0.8);
  EXPECT_EQ(home_->arrayData().size(), 4u) << "the cancelled answer changes nothing";
  EXPECT_TRUE(driver().alerts().empty());
}

TEST_F(HomeViewControllerTest, AnUnreachableNetworkSaysSoAndEndsTheRefresh) {
  showHome();
  // Switched off after the first load, so the four rows are already there and only the refresh
  // meets the dead network.
  net::Reachability::shared().forceState(false);
  pullDownAndSettle();
  EXPECT_THAT(driver().hudMessages(), ElementsAre("无可用网络"));
  EXPECT_EQ(home_->arrayData().size(), 4u);
}

TEST_F(HomeViewControllerTest, AFailedTokenRequestEndsTheFirstLoadWithThePagesOwnSign) {
  enum class Down { refused, silent, unreachable };
  struct Case {
    const char* name;
    Down down;
    const char* hud;    // the overlay shown, or empty
    const char* alert;  // the alert's title, or empty
  } cases[] = {
      {"no network", Down::unreachable, "无可用网络", ""},
      {"server never answers", Down::silent, "", "网速不给力啊"},
      {"connection refused", Down::refused, "无可用网络", ""},  // last: the server stays down
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.down == Down::refused) server_->stop();
    if (c.down == Down::silent) server_->enqueue("9000", standin::Canned{.delaySeconds = 60});
    // Puts the network back for the later cases, since the first one switched it off.
    net::Reachability::shared().forceState(c.down != Down::unreachable);
    // Overlay messages pile up over the cases, so only those added after this point are compared
    // with the expected one.
    const auto hudsBefore = driver().hudMessages().size();
    // Settling inside showHome would come too soon for the silent server: its request ends only
    // after the clock has been moved past the time-out.
    showHome(false);
    if (c.down == Down::silent) {
      ASSERT_TRUE(waitForRequests("9000", 1));
      driver().advance(net::HttpSession::kDefaultTimeout + 1);
    }
    settle();
    EXPECT_TRUE(server_->requestsWithOpt("6002").empty());
    const auto& huds = driver().hudMessages();
    EXPECT_EQ(std::vector<std::string>(huds.begin() + hudsBefore, huds.end()),
              *c.hud ? std::vector<std::string>{c.hud} : std::vector<std::string>{});
    ASSERT_EQ(driver().alerts().size(), *c.alert ? 1u : 0u);
    if (*c.alert) {
      EXPECT_EQ(driver().alerts()[0].title, c.alert);
      // Closed before the next case, which counts alerts from zero.
      ASSERT_TRUE(driver().tapAlertButton("退出"));
      driver().advance(1.0);
    }
  }
}

TEST_F(HomeViewControllerTest, ARefreshLostWithATokenTheServerForgotIsSentAgainAndEnds) {
  showHome();
  // The server restarted: the token the client holds is unknown to it.
  server_->revokeTokens();
  // Drops the first load from the record, so the counts below belong to the pull alone.
  server_->clearRequests();
  pullDownAndSettle();
  const auto calls = server_->requestsWithOpt("6002");
  // One pull gives 6002 with the forgotten token, then 9000 for a new one, then 6002 again with a
  // valid token. A single 9000 shows that the renewal does not loop.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FALSE(calls[0].tokenValid);
  EXPECT_TRUE(calls[1].tokenValid);
  EXPECT_EQ(server_->requestsWithOpt("9000").size(), 1u);
  EXPECT_EQ(home_->arrayData().size(), 4u);
  EXPECT_FALSE(driver().showsText("正在刷新..."));
  EXPECT_TRUE(driver().hudMessages().empty());
}

TEST_F(HomeViewControllerTest, ATokenUpdateReloadsWithoutTheRefreshHeader) {
  showHome();
  base::NotificationCenter::defaultCenter().post("tokenUpdate");
  EXPECT_FALSE(ui::RefreshHeader::headerOf(home_->tableView())->isRefreshing());
  // The header stays still during this reload, so settle would return at once; the request count
  // tells that it was sent. The first load was number 1.
  ASSERT_TRUE(waitForRequests("6002", 2));
}

TEST_F(HomeViewControllerTest, TheScanEntryFollowsTheCameraPermission) {
  using services::AuthorizationStatus;
  using services::CaptureDevice;
  using services::MediaType;
  showHome();
  struct Case {
    AuthorizationStatus status;
    bool camera;
    const char* alertTitle;  // null: the reader is presented
  };
  // A denied permission and a missing camera raise different alerts. An undecided permission still
  // presents the reader, and it comes last because the pending request is counted after the loop.
  const Case cases[] = {{AuthorizationStatus::denied, true, "提示"},
                        {AuthorizationStatus::authorized, false, "Error"},
                        {AuthorizationStatus::authorized, true, nullptr},
                        {AuthorizationStatus::notDetermined, true, nullptr}};
  for (const auto& c : cases) {
    CaptureDevice::reset();
    CaptureDevice::setDeviceAvailable(MediaType::video, c.camera);
    // Left unset when undecided, so the state after reset() stands for it.
    if (c.status != AuthorizationStatus::notDetermined)
      CaptureDevice::setAuthorizationStatus(MediaType::video, c.status);
    home_->clikeRedEnvelope();
    driver().advance(1.0);
    if (c.alertTitle) {
      ASSERT_EQ(driver().alerts().size(), 1u) << c.alertTitle;
      EXPECT_EQ(driver().alerts()[0].title, c.alertTitle);
      EXPECT_EQ(home_->presentedViewController(), nullptr);
      // The alert must be gone before the next case, which expects to find exactly one.
      driver().tapAlertButton(driver().alerts()[0].buttons[0]);
      driver().advance(1.0);
    } else {
      // The page presents the one reader it shares, so the same instance is expected in both cases
      // that reach this branch.
      ASSERT_EQ(home_->presentedViewController(), HomeViewController::sharedReader());
      ASSERT_TRUE(driver().tap("退出"));
      driver().advance(1.0);
      EXPECT_EQ(home_->presentedViewController(), nullptr);
    }
  }
  EXPECT_EQ(CaptureDevice::pendingAccessRequests(MediaType::video), 1u)
      << "an undecided permission is asked for";
  // The capture state is static, so it is cleared here to keep it out of later tests.
  CaptureDevice::reset();
}

TEST_F(HomeViewControllerTest, RegisteredHomeTabMatchesItsPicture) {
  // The day is fixed before the page exists, because what the rows show depends on the clock and
  // would otherwise differ from the stored picture.
  setClockToSampleDay();
  registerInvestScreens();
  auto tabBar = RootTabBarViewController::create();
  window_ = showInWindow(tabBar);
  ASSERT_TRUE(runUntil([&] { return driver().showsText("青岚季盈 QL-1021"); }));
  auto home = driver().topControllerAs<HomeViewController>();
  ASSERT_TRUE(home);
  // The tab bar made this page, not showHome, so home_ is filled by hand for settle to read.
  home_ = home;
  settle();
  ASSERT_TRUE(runUntil([&] {
    const auto& pages = home->adScrollView()->pageImageViews();
    if (pages.empty()) return false;
    for (const auto& page : pages) {
      if (!page->image() || page->image()->isPlaceholder()) return false;
    }
    return true;
  }));
  // Taken only after rows, header and banner images are ready and pending work has run; an earlier
  // snapshot could catch placeholders or a moving header.
  driver().runUntilIdle();
  std::string shot = driver().snapshot("home_page.png");
  ASSERT_FALSE(shot.empty());
  EXPECT_TRUE(testing::ImageCompare::matches(shot, golden("home_page")));
}

}  // namespace
