/*
 * Drives the detail screen of one transfer from its first request, opt 5002, through its countdown
 * and rows to the purchase page. present() puts the screen in a stack of its own over a plain
 * root, so leaving it can be checked as the root presenting nothing. The end of the claim reaches
 * both the time shown in the header and the button in the bar, and tests read the two together.
 * The purchase runs in a web page pushed onto the same stack, after a login if there is none.
 */
#include "transfer/TheTransferViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

#include "core/api/FieldEncryption.h"
#include "invest/TheBidRecordsViewController.h"
#include "shell/PushWebViewController.h"
#include "shell/ScreenFactory.h"
#include "transfer/TheTransfer.h"
#include "transfer/TheTransferView.h"
#include "transfer/TransferFixture.h"

namespace {

class TheTransferViewControllerTest : public transfer_test::TransferFixture {
 protected:
  // The detail of transfer `id` presented over a plain screen as the root of a stack of its own, as the
  // records by kind open it; its answer in.
  std::shared_ptr<TheTransferViewController> present(long id) {
    root_ = ui::ViewController::create();
    showInNavigation(root_);
    auto detail = TheTransferViewController::create();
    detail->setID(id);
    stack_ = ui::NavigationController::initWithRootViewController(detail);
    root_->presentViewController(stack_, false);
    // Ends with the model when the answer was good and with a HUD entry when it was refused, so
    // failure tests can use the same helper.
    EXPECT_TRUE(runUntil([&] { return detail->model().has_value() || !ui::MessageHUD::history().empty(); }));
    driver().runUntilIdle();
    return detail;
  }

  std::shared_ptr<ui::ViewController> root_;
  std::shared_ptr<ui::NavigationController> stack_;
};

TEST_F(TheTransferViewControllerTest, ShowsTheClaimInItsHeaders) {
  auto detail = present(501);
  ASSERT_EQ(server_->requestsWithOpt("5002").size(), 1u);
  EXPECT_EQ(server_->requestsWithOpt("5002")[0].params.at("id"), "501");
  EXPECT_EQ(detail->title(), "青岚季盈 QL-0988 债权");
  EXPECT_EQ(detail->header()->label1()->text(), "年化12.00");
  EXPECT_EQ(detail->header()->label2()->text(), "还款日   2027-01-15");
  EXPECT_EQ(detail->headerDetail()->money()->text(), "5,000.00");
  EXPECT_EQ(detail->headerDetail()->ThePrice()->text(), "5,120.00");
  EXPECT_EQ(detail->headerDetail()->interest()->text(), "286.40");
  EXPECT_EQ(detail->headerDetail()->reimbursementLabel()->text(), "按月付息,到期还本");
  // The second row lies under the bar until the table is scrolled.
  driver().swipeToEnd(detail->tableView(), testing::Driver::Direction::up);
  for (const char* text : {"标详情", "投标记录", "待收本金", "抢拍价格", "剩余时间", "本息保障"}) {
    EXPECT_TRUE(driver().showsText(text)) << text;
  }
}

TEST_F(TheTransferViewControllerTest, StateOfTheClaimDecidesTheTimeShownAndTheBar) {
  struct Case {
    const char* name;
    Json changes;
    const char* timeShown;
    bool open;
  };
  // State 0 is treated as open here, and an open claim shows no time before the first tick. In the
  // last case only the closing time is changed, which is enough to end the claim.
  const Case cases[] = {
      {"open", Json::object(), "", true},
      {"no state", {{"status", 0}}, "", true},
      {"sold", {{"status", 3}}, "成功", false},
      {"closed", {{"status", -1}}, "结束", false},
      {"out of time", {{"endTimeStr", deviceTime(-60)}}, "结束", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Must be set before the screen is presented, because its first request goes out then.
    server_->setFixture("5002", claim(c.changes));
    auto detail = present(7);
    EXPECT_EQ(detail->headerDetail()->time()->text(), c.timeShown);
    auto button = detail->investmentButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->currentTitle(), c.open ? TheTransferViewController::kBuy : "已结束");
    EXPECT_EQ(button->isEnabled(), c.open);
    // Takes this case's screen away before the next one builds a new root and stack.
    root_->dismissViewController(false);
  }
}

TEST_F(TheTransferViewControllerTest, CountdownShowsDaysToSecondsAndEndsWithTheBar) {
  // Rounded up to a whole second because the closing time is written without fractions; rounding
  // up also keeps the clock from running backwards.
  clock().set(std::ceil(clock().now()));
  server_->setFixture("5002", claim({{"endTimeStr", deviceTime(90061)}}));
  auto detail = present(7);
  EXPECT_EQ(detail->headerDetail()->time()->text(), "");
  driver().advance(1);
  // 90061 seconds are one day (86400), one hour (3600), one minute (60) and one second; the first
  // tick uses up that last second.
  EXPECT_EQ(detail->headerDetail()->time()->text(), "1天1时1分0秒");
  root_->dismissViewController(false);

  clock().set(std::ceil(clock().now()));
  server_->setFixture("5002", claim({{"endTimeStr", deviceTime(2)}}));
  detail = present(8);
  driver().advance(2);
  EXPECT_EQ(detail->headerDetail()->time()->text(), "结束");
  EXPECT_FALSE(detail->headerDetail()->isCounting());
  // The countdown reaching its end also closes the bar, without another answer from the server.
  EXPECT_FALSE(detail->investmentButton()->isEnabled());
  driver().advance(3);
  EXPECT_EQ(detail->headerDetail()->time()->text(), "结束") << "never a negative time";
}

TEST_F(TheTransferViewControllerTest, CountdownGoesWithItsHeaderOnARefreshAndWithTheScreen) {
  auto detail = present(501);
  // Held weakly so that the test does not keep the header alive itself; a shared pointer here
  // would make the expiry checks fail.
  std::weak_ptr<TheTransferView> first = detail->headerDetail();
  ASSERT_TRUE(first.lock()->isCounting());
  const auto sent = requestsOf("5002");
  detail->headerRereshing();
  // A refresh builds a new header instead of refilling the old one, so the wait is for a different
  // object.
  ASSERT_TRUE(runUntil([&] { return detail->headerDetail() != first.lock(); }));
  EXPECT_EQ(requestsOf("5002"), sent + 1);
  EXPECT_TRUE(first.expired()) << "the replaced header and its timer are gone";

  std::weak_ptr<TheTransferView> second = detail->headerDetail();
  EXPECT_TRUE(second.lock()->isCounting());
  detail->back();
  driver().advance(1);
  EXPECT_FALSE(root_->presentedViewController());
  // These two references would keep the screen, and with it the header, alive after it was
  // dismissed, so they are dropped before the expiry check.
  detail.reset();
  stack_.reset();
  driver().advance(2);
  EXPECT_TRUE(second.expired()) << "the header and its timer go with the screen";
}

TEST_F(TheTransferViewControllerTest, RowsOpenTheLoanInformationAndTheBidRecordsOfTheLoan) {
  std::vector<Json> opened;
  ScreenFactory::setArgumentMaker(ScreenFactory::Screen::loanInformation, [&](const Json& arguments) {
    opened.push_back(arguments);
    auto screen = ui::ViewController::create();
    screen->setTitle(ScreenFactory::nameOf(ScreenFactory::Screen::loanInformation));
    return screen;
  });
  auto detail = present(501);
  driver().swipeToEnd(detail->tableView(), testing::Driver::Direction::up);
  ASSERT_TRUE(driver().tap("标详情"));
  driver().advance(1);
  ASSERT_EQ(opened.size(), 1u);
  // The row passes on the loan's id 988, the borrowId of the claim, and not the transfer's own
  // 501. The bid records below get the same id.
  EXPECT_EQ(opened[0], (Json{{"id", 988}}));
  EXPECT_EQ(stack_->topViewController()->title(), "markDetailViewController");
  // Brings the detail back to the top so that its second row can be tapped.
  stack_->popViewControllerAnimated(false);

  ASSERT_TRUE(driver().tap("投标记录"));
  driver().advance(1);
  auto records = std::dynamic_pointer_cast<TheBidRecordsViewController>(stack_->topViewController());
  ASSERT_TRUE(records);
  EXPECT_EQ(records->ID(), 988);
}

TEST_F(TheTransferViewControllerTest, AuctionResultClosesThePageAndTheDetailTogether) {
  auto detail = present(502);
  ASSERT_TRUE(driver().tap(TheTransferViewController::kBuy));
  driver().advance(1);
  auto page = std::dynamic_pointer_cast<PushWebViewController>(stack_->topViewController());
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->type().has_value());
  // The address carries the transfer's id encrypted and the user's id in plain form. Comparing the
  // whole text works only because encryptField() gives the same result for the same input.
  EXPECT_EQ(page->url(), server_->baseAddress() +
                             "/front/debt/auctionApp?debtIdSign=" + *encryptField("502") + "&id=10086");
  // Lets the purchase page finish loading before the test moves it to the result address.
  ASSERT_TRUE(runUntil([&] { return page->title() == "债权购买"; }));
  // Plays the server's redirect after a purchase; the page takes its result from this address.
  page->webView()->navigateTo(server_->baseAddress() + "/front/debt/auctionApp?result=000");
  ASSERT_TRUE(runUntil([&] { return page->result().has_value(); }));
  EXPECT_EQ(lastHud(), "操作成功");
  driver().advance(1);
  // Both the page and the detail are gone: the whole presented stack was dismissed, not just the
  // page popped.
  EXPECT_FALSE(root_->presentedViewController());
  EXPECT_EQ(investViews_, 0);
}

TEST_F(TheTransferViewControllerTest, PurchaseWithoutALoginAsksForItAndGoesOnOnceLoggedIn) {
  // Logged out before the screen is presented, so this also shows that the detail itself loads
  // without a login.
  logOut();
  auto detail = present(502);
  ASSERT_TRUE(driver().tap(TheTransferViewController::kBuy));
  driver().advance(1);
  // The login is presented over the stack and not pushed onto it, which is why the detail is still
  // the top controller.
  auto login = std::dynamic_pointer_cast<ui::NavigationController>(stack_->presentedViewController());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->topViewController()->title(), ScreenFactory::nameOf(ScreenFactory::Screen::login));
  EXPECT_EQ(stack_->topViewController(), detail) << "no page before the login";

  logInAs("10086");
  // The purchase goes on when the login closes; the buy button is not tapped a second time.
  login->dismissViewController(false);
  driver().advance(1);
  auto page = std::dynamic_pointer_cast<PushWebViewController>(stack_->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->url(), server_->baseAddress() +
                             "/front/debt/auctionApp?debtIdSign=" + *encryptField("502") + "&id=10086");
}

TEST_F(TheTransferViewControllerTest, FirstFailureLeavesOnlyTheBackItemAndARefreshKeepsTheContent) {
  // A queued answer serves one request only, so the second present() of this test gets the normal
  // claim again.
  server_->enqueue("5002", standin::Canned{.answer = Json{{"error", 1}, {"msg", "债权不存在"}}});
  auto detail = present(501);
  EXPECT_EQ(lastHud(), "债权不存在");
  // Table and bar are built from the first good answer, so after a refusal there is neither, and
  // going back is the one way on.
  EXPECT_FALSE(detail->tableView());
  EXPECT_FALSE(detail->investmentButton());
  detail->back();
  driver().advance(1);
  EXPECT_FALSE(root_->presentedViewController());

  detail = present(501);
  // The refusal from the first half is still in the history and would end the wait below at once.
  ui::MessageHUD::reset();
  server_->enqueue("5002", standin::Canned{.answer = Json{{"error", 1}, {"msg", "系统维护中"}}});
  detail->headerRereshing();
  ASSERT_TRUE(runUntil([&] { return !ui::MessageHUD::history().empty(); }));
  EXPECT_EQ(ui::MessageHUD::history().back().text, "系统维护中");
  EXPECT_TRUE(driver().showsText("标详情"));
  // The failed refresh must not clear the model either, since the rows still open their screens
  // with its loan id.
  EXPECT_EQ(detail->model()->borrowId, 988);
}

TEST_F(TheTransferViewControllerTest, OneTimeOutAlertPerAppearance) {
  auto detail = present(501);
  // Starts one more request and lets it time out: the answer is held for 40 seconds while the
  // clock moves 30.5. The count is taken first because waitForRequests() expects a total.
  auto timeOut = [&] {
    server_->enqueue("5002", standin::Canned{.delaySeconds = 40});
    const auto sent = requestsOf("5002");
    detail->initData();
    ASSERT_TRUE(waitForRequests("5002", sent + 1));
    driver().advance(30.5);
  };
  timeOut();
  ASSERT_TRUE(runUntil([&] { return detail->network() == 1; }));
  expectTimeoutAlertThenClose();
  timeOut();
  // network() goes up with each time-out, also when no alert follows. Waiting for 2 proves the
  // second time-out was handled before the absence of an alert is checked.
  ASSERT_TRUE(runUntil([&] { return detail->network() == 2; }));
  driver().advance(1);
  EXPECT_TRUE(driver().alerts().empty());
}

}  // namespace
