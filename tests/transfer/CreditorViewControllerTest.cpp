#include "transfer/CreditorViewController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/api/FieldEncryption.h"
#include "invest/FinancialAllViewController.h"
#include "platform/base/Text.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/TableView.h"
#include "shell/PushWebViewController.h"
#include "transfer/A3ThreeViewController.h"
#include "transfer/AssignmentModel.h"
#include "transfer/CreditorTopView.h"
#include "transfer/TransferFixture.h"
#include "user/LoginViewController.h"
#include "user/UserScreens.h"

namespace {

const ui::Color kOpenRed = ui::Color::rgb255(191, 46, 46);
const ui::Color kClosedGrey = ui::Color::rgb255(210, 210, 210);

class CreditorViewControllerTest : public transfer_test::TransferFixture {
 protected:
  // The id is set before the screen is shown, as the request sent on showing carries it. Returns
  // without waiting for the answer.
  std::shared_ptr<CreditorViewController> open(long id) {
    auto detail = CreditorViewController::create();
    detail->setID(id);
    showInNavigation(detail);
    return detail;
  }

  // Opens the claim and lets its answer and the bar's delay pass.
  std::shared_ptr<CreditorViewController> openLoaded(long id) {
    auto detail = open(id);
    // A sign ends the wait as well as a loaded claim, so that tests of a refused claim can use
    // this too. The extra 0.01 s below carries the clock past the bar's delay.
    EXPECT_TRUE(runUntil([&] { return detail->isLoaded() || !lastHud().empty(); }));
    driver().advance(CreditorViewController::kBarDelay + 0.01);
    return detail;
  }

  // Null when another kind of screen is on top, which tests use to show that no purchase page has
  // opened.
  std::shared_ptr<PushWebViewController> topPage() const {
    return std::dynamic_pointer_cast<PushWebViewController>(navigation_->topViewController());
  }
};

TEST_F(CreditorViewControllerTest, LoadsTheClaimIntoThePanelAndShowsTheBarThreeTenthsLater) {
  auto detail = open(501);
  EXPECT_TRUE(driver().showsText("项目详情"));
  ASSERT_TRUE(runUntil([&] { return detail->isLoaded(); }));
  const auto sent = server_->requestsWithOpt("5002");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params.at("id"), "501");
  EXPECT_EQ(detail->navigationItem()->title(), "青岚季盈 QL-0988 债权");

  auto top = detail->topView();
  EXPECT_EQ(top->yearForYieldLable()->text(), "12.00%");
  EXPECT_EQ(top->principalLable()->text(), "5,000.00元");
  EXPECT_EQ(top->interestsLable()->text(), "286.40元");
  EXPECT_EQ(top->moneyLable()->text(), "5,120.00元");
  EXPECT_EQ(top->timeLable()->text(), "还款日:   2027-01-15");
  // Six characters or more: the first four only.
  EXPECT_EQ(top->paymentLable()->text(), "按月付息");
  EXPECT_TRUE(top->isCounting());

  EXPECT_FALSE(driver().showsText(CreditorViewController::kBuy));
  // 0.29 s is just short of the bar's delay and 0.31 s just past it, so a bar that comes early
  // fails as well as one that comes late.
  driver().advance(0.29);
  EXPECT_FALSE(driver().showsText(CreditorViewController::kBuy));
  driver().advance(0.02);
  ASSERT_TRUE(driver().showsText(CreditorViewController::kBuy));
  EXPECT_TRUE(detail->investmentButton()->isEnabled());
  EXPECT_EQ(detail->investmentButton()->backgroundColor(), kOpenRed);
}

TEST_F(CreditorViewControllerTest, PurchaseBarIsOpenOnlyWhileTheClaimIsOnSaleAndHasTime) {
  struct Case {
    const char* name;
    long id;
    bool open;
    const char* timeShown;  // null: the countdown runs
  };
  // Being on sale and having time left are both needed. The sold and closed claims keep the bar
  // shut by their state; claim 497 also shows its countdown as ended.
  const Case cases[] = {
      {"on sale", 502, true, nullptr},
      {"sold", 498, false, nullptr},
      {"time run out", 497, false, "已结束"},
      {"closed", 496, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto detail = openLoaded(c.id);
    auto button = detail->investmentButton();
    // Without the bar there is no button, and the lines below would use a null pointer.
    ASSERT_TRUE(button);
    EXPECT_EQ(button->currentTitle(), c.open ? CreditorViewController::kBuy : "已结束");
    EXPECT_EQ(button->isEnabled(), c.open);
    EXPECT_EQ(button->backgroundColor(), c.open ? kOpenRed : kClosedGrey);
    if (c.timeShown) {
      EXPECT_EQ(detail->topView()->timeSurplusLable()->text(), c.timeShown);
    }
  }
}

TEST_F(CreditorViewControllerTest, CountdownTicksToItsEndAndThenClosesTheBar) {
  // 90061 seconds are 1 day, 1 hour, 1 minute and 1 second. The fixture answers whatever id is
  // asked for, so the ids 1, 2 and 3 in these tests are arbitrary.
  server_->setFixture("5002", claim({{"endTimeStr", deviceTime(90061)}}));
  auto detail = openLoaded(1);
  auto top = detail->topView();
  // Only 0.31 s have passed since the load, and the panel writes no time before its first tick.
  // Another 0.7 s make 1.01 s, and that tick shows one second less than the full time.
  EXPECT_EQ(top->timeSurplusLable()->text(), "");
  driver().advance(0.7);
  EXPECT_EQ(top->timeSurplusLable()->text(), "1天1时1分0秒");

  // Whole seconds again, so that the end lies exactly two seconds ahead.
  clock().set(std::ceil(clock().now()));
  server_->setFixture("5002", claim({{"endTimeStr", deviceTime(2)}}));
  detail = openLoaded(2);
  top = detail->topView();
  EXPECT_TRUE(detail->investmentButton()->isEnabled());
  // The same sum again: at 1.01 s one second is left, at 2.01 s none. The bar closes at that
  // moment without a new request.
  driver().advance(0.7);
  EXPECT_EQ(top->timeSurplusLable()->text(), "0天0时0分1秒");
  driver().advance(1);
  EXPECT_EQ(top->timeSurplusLable()->text(), "已结束");
  EXPECT_FALSE(top->isCounting()) << "nothing left to count";
  EXPECT_FALSE(detail->investmentButton()->isEnabled());
  EXPECT_EQ(detail->investmentButton()->currentTitle(), "已结束");
}

TEST_F(CreditorViewControllerTest, EmptyOrMissingEndTimeShowsTheEndAtOnce) {
  // An end time that is empty, null or not a date counts as already over, so the claim cannot be
  // bought.
  for (const Json& end : {Json(""), Json(nullptr), Json("abc")}) {
    SCOPED_TRACE(end.dump());
    server_->setFixture("5002", claim({{"endTimeStr", end}}));
    auto detail = openLoaded(3);
    EXPECT_EQ(detail->topView()->timeSurplusLable()->text(), "已结束");
    EXPECT_FALSE(detail->topView()->isCounting());
    EXPECT_FALSE(detail->investmentButton()->isEnabled());
  }
}

TEST_F(CreditorViewControllerTest, CountdownStopsOffScreenAndWithItsScreen) {
  auto detail = openLoaded(501);
  // Held weakly, because a shared pointer in the test would itself keep the panel alive and the
  // last check could never pass.
  std::weak_ptr<CreditorTopView> top = detail->topView();
  ASSERT_TRUE(top.lock()->isCounting());
  // Covering the screen stops the countdown and uncovering it starts it again; the panel itself
  // stays the same.
  navigation_->pushViewController(ui::ViewController::create(), false);
  EXPECT_FALSE(top.lock()->isCounting());
  navigation_->popViewControllerAnimated(false);
  EXPECT_TRUE(top.lock()->isCounting());

  auto root = ui::ViewController::create();
  navigation_->setViewControllers({root});
  // The navigation stack and this variable both own the screen, so both must let go. A timer that
  // held the panel strongly would still keep it alive after the two seconds.
  detail.reset();
  driver().advance(2);
  EXPECT_TRUE(top.expired()) << "the panel and its timer go with the screen";
}

TEST_F(CreditorViewControllerTest, RowsOpenTheLoansTabsOnlyOnceTheClaimHasCome) {
  // The queued refusal serves one request only, so the second opening below gets the usual answer
  // for claim 501.
  server_->enqueue("5002", standin::Canned{.answer = Json{{"error", 1}, {"msg", "债权不存在"}}});
  auto detail = openLoaded(501);
  EXPECT_EQ(lastHud(), "债权不存在");
  EXPECT_FALSE(detail->investmentButton());
  // The result is not checked: the tap may find the row or not, but no tabs may open.
  driver().tap("风控措施");
  driver().advance(1);
  EXPECT_EQ(navigation_->topViewController(), detail) << "no tabs for an unknown loan";

  detail = openLoaded(501);
  const char* rows[] = {"项目详情", "风控措施", "投资记录"};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(rows[row]);
    ASSERT_TRUE(driver().tap(rows[row]));
    driver().advance(1);
    auto tabs = std::dynamic_pointer_cast<FinancialAllViewController>(navigation_->topViewController());
    ASSERT_TRUE(tabs);
    // The tabs get the loan's id, 988, and not the claim's 501, together with the claim's title.
    EXPECT_EQ(tabs->ID(), 988);
    EXPECT_EQ(tabs->title(), "青岚季盈 QL-0988 债权");
    navigation_->popViewControllerAnimated(false);
  }
}

TEST_F(CreditorViewControllerTest, FailuresOfTheDetailRequestShowTheirSign) {
  // An unreachable network shows only once a token is held.
  openLoaded(502);
  for (const auto& failure : kRequestFailures) {
    SCOPED_TRACE(failure.name);
    // Clears the sign of the round before, which could otherwise be taken for this failure's.
    ui::MessageHUD::reset();
    auto root = ui::ViewController::create();
    showInNavigation(root);
    // The failure is armed after the root is shown and before the detail is pushed, so it strikes
    // the detail's own request.
    failNext("5002", failure.failure);
    auto detail = CreditorViewController::create();
    detail->setID(501);
    navigation_->pushViewController(detail, false);
    ASSERT_TRUE(awaitFailure());
    expectSignOf(failure);
    EXPECT_FALSE(detail->isLoaded());
    EXPECT_FALSE(detail->investmentButton());
    // Reachability is shared by the whole process; the next round needs the network back.
    net::Reachability::shared().forceState(true);
  }
}

// The road of one claim purchase: the market's row, the detail, the login asked for on the way, and the
// auction page, which the stand-in ends with its result signal.
TEST_F(CreditorViewControllerTest, PurchaseFromTheMarketRowThroughTheLoginToTheAuctionPage) {
  struct Case {
    const char* code;
    const char* message;  // the signal's message; empty: the page's own text for the code
    const char* shown;
    ui::MessageHUD::Form form;
  };
  const Case cases[] = {{"000", "", "操作成功", ui::MessageHUD::Form::success},
                        {"101", "余额不足", "余额不足", ui::MessageHUD::Form::error}};
  registerUserScreens();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The first round ends logged in, and the second has to meet the login again. The signs and
    // the counter of investment views start afresh for the same reason.
    logOut();
    ui::MessageHUD::reset();
    investViews_ = 0;
    auto market = A3ThreeViewController::create();
    showInNavigation(market);
    ASSERT_TRUE(runUntil([&] { return market->itemCount() == 3; }));
    driver().runUntilIdle();
    ASSERT_TRUE(driver().tap("青岚季盈 QL-0988 债权"));
    // Long enough for the list's cover delay and the push that follows it.
    driver().advance(1);
    auto detail = std::dynamic_pointer_cast<CreditorViewController>(navigation_->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->ID(), 501);
    ASSERT_TRUE(runUntil([&] { return detail->isLoaded(); }));
    driver().advance(1);

    ASSERT_TRUE(driver().tap(CreditorViewController::kBuy));
    driver().advance(1);
    // The login is presented over the stack inside its own navigation controller, so it is found
    // as that controller's first screen and not on top of navigation_.
    auto presented =
        std::dynamic_pointer_cast<ui::NavigationController>(navigation_->presentedViewController());
    ASSERT_TRUE(presented);
    auto login = std::dynamic_pointer_cast<LoginViewController>(presented->viewControllers().front());
    ASSERT_TRUE(login);
    EXPECT_FALSE(topPage());
    // Emptied first, so that the typed number is the whole text even if the field came up filled.
    login->nameWindow()->setText("");
    ASSERT_TRUE(driver().type(login->nameWindow(), "13800000000"));
    ASSERT_TRUE(driver().type(login->passWindow(), "qinglan123"));
    ASSERT_TRUE(driver().tap("同意协议并登录"));
    ASSERT_TRUE(runUntil([&] { return !navigation_->presentedViewController(); }));
    driver().advance(1);

    // The purchase goes on by itself once the login has succeeded.
    auto page = topPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->type(), PushWebViewController::kTypeInvestFrame);
    // debtIdSign is the encrypted claim id and id is the user who has just logged in. The
    // comparison relies on encryptField giving the same text for the same value.
    EXPECT_EQ(page->url(), server_->baseAddress() +
                               "/front/debt/auctionApp?debtIdSign=" + *encryptField("501") + "&id=10086");
    // Waits for the page's own load, so that the signal sent next is not mixed up with it.
    ASSERT_TRUE(runUntil([&] { return page->title() == "债权购买"; }));
    std::string signal = "/front/debt/auctionApp?result=" + std::string(c.code);
    // The message is Chinese text and has to be percent-encoded to travel in the address. Code
    // "000" is sent without one and shows the success text instead.
    if (*c.message) signal += "&msg=" + base::percentEncode(c.message);
    page->webView()->navigateTo(server_->baseAddress() + signal);
    ASSERT_TRUE(runUntil([&] { return page->result().has_value(); }));
    ASSERT_FALSE(ui::MessageHUD::history().empty());
    EXPECT_EQ(ui::MessageHUD::history().back().form, c.form);
    EXPECT_EQ(lastHud(), c.shown);
    driver().advance(PushWebViewController::kFrameDelay + 0.1);
    EXPECT_EQ(investViews_, 1) << "the investment tab comes back after the page's result";
  }
}

TEST_F(CreditorViewControllerTest, LoginClosedWithoutSuccessOpensNoPage) {
  registerUserScreens();
  // Logged out before the purchase, so that the tap on the bar leads to the login.
  logOut();
  auto detail = openLoaded(501);
  ASSERT_TRUE(driver().tap(CreditorViewController::kBuy));
  driver().advance(1);
  auto login = navigation_->presentedViewController();
  ASSERT_TRUE(login);
  login->dismissViewController(false);
  driver().advance(1);
  EXPECT_EQ(navigation_->topViewController(), detail);

  // A later login elsewhere does not start the purchase that was given up.
  logInAs("10086");
  // Covering and uncovering makes the detail appear again, now with a user logged in. A purchase
  // still waiting for its login would go on here.
  navigation_->pushViewController(ui::ViewController::create(), false);
  navigation_->popViewControllerAnimated(false);
  driver().advance(1);
  EXPECT_EQ(navigation_->topViewController(), detail);
}

TEST_F(CreditorViewControllerTest, LoggedInPurchaseOpensOnePageWhateverTheTaps) {
  auto detail = openLoaded(502);
  // Called twice with no time passing between, as with a quick double tap. The stack may hold only
  // the detail and one page.
  detail->ImmediateInvestment();
  detail->ImmediateInvestment();
  EXPECT_EQ(navigation_->viewControllers().size(), 2u);
  auto page = topPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->url(), server_->baseAddress() +
                             "/front/debt/auctionApp?debtIdSign=" + *encryptField("502") + "&id=10086");
}

TEST_F(CreditorViewControllerTest, TransferDetailMatchesItsPicture) {
  // The panel's countdown depends on the clock, so the day is set before the claim loads; with the
  // same steps after it the picture shows the same time left.
  setClockToSampleDay();
  openLoaded(501);
  driver().advance(1);
  driver().runUntilIdle();
  EXPECT_TRUE(matchesGolden("transfer_detail"));
}

}  // namespace
