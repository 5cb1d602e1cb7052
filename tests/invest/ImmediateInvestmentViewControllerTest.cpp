#include "invest/ImmediateInvestmentViewController.h"

#include <gtest/gtest.h>

#include "core/api/FieldEncryption.h"
#include "core/session/AppDefaultUtil.h"
#include "invest/FinancialDetailsViewController.h"
#include "invest/FinancialModel.h"
#include "invest/InvestFixture.h"
#include "platform/base/BuildSettings.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Keyboard.h"
#include "shell/PushWebViewController.h"
#include "shell/ScreenFactory.h"

namespace {

class ImmediateInvestmentViewControllerTest : public invest_test::InvestFixture {
 protected:
  // The bidding screen of `id` pushed above a plain screen, its first answer in.
  std::shared_ptr<ImmediateInvestmentViewController> openBidding(long id) {
    // The plain screen underneath gives the bidding screen something to pop back to. It also fixes
    // the stack depths later tests rely on: 2 with the bidding screen on top, 3 with the
    // confirmation page.
    showInNavigation(ui::ViewController::create());
    auto bidding = ImmediateInvestmentViewController::create();
    bidding->setID(id);
    navigation_->pushViewController(bidding, false);
    // Either outcome ends the wait: data on success, a message on refusal. An old message in the
    // history would end it at once, so a test that opens several screens must reset the history
    // before each call.
    EXPECT_TRUE(runUntil([&] { return !bidding->data().is_null() || !ui::MessageHUD::history().empty(); }));
    driver().runUntilIdle();
    return bidding;
  }

  // Null when the top screen is not a web page, so the result doubles as the check that a
  // confirmation page opened.
  std::shared_ptr<PushWebViewController> topPage() const {
    return std::dynamic_pointer_cast<PushWebViewController>(navigation_->topViewController());
  }

  // Types into the amount field as a person would, then confirms.
  void confirm(const std::string& amount) {
    // The label includes the minimum, so this helper suits only products whose minimum is 100.00;
    // with another minimum, type through field() instead. An empty amount skips typing and leaves
    // the field as it is.
    if (!amount.empty()) driver().type("起投金额100.00元", amount);
    driver().tap("立即投资");
  }

  static std::string balanceShown(ImmediateInvestmentViewController& bidding) {
    return bidding.keYong()->text();
  }
};

TEST_F(ImmediateInvestmentViewControllerTest, RoadOfOneInvestmentFromTheDetailToTheRefreshedBalance) {
  logOut();
  auto detail = FinancialDetailsViewController::create();
  detail->setID(1);
  showInNavigation(detail);
  ASSERT_TRUE(runUntil([&] { return detail->model()->error() == "0"; }));
  driver().advance(FinancialDetailsViewController::kBarDelay);

  // Nobody is logged in: the login screen comes first; a login there sets the session and closes it.
  driver().tap("立即投资");
  // Screen changes need time on the driver's clock, so the presented controller is looked up only
  // after a second has passed.
  driver().advance(1);
  auto login = navigation_->presentedViewController();
  ASSERT_TRUE(login);
  logInAs("10086");
  login->dismissViewController(true);
  driver().advance(1);
  // Closing the login screen does not carry on with the investment by itself: no bidding request
  // has gone out, and the user has to tap again.
  EXPECT_EQ(requestsOf("4005"), 0u);

  driver().tap("立即投资");
  driver().advance(1);
  auto bidding = driver().topControllerAs<ImmediateInvestmentViewController>();
  ASSERT_TRUE(bidding);

  ASSERT_TRUE(runUntil([&] { return driver().showsText("个人可用余额:12580.50"); }));
  auto first = server_->requestsWithOpt("4005");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].params.at("borrowId"), "1");
  EXPECT_EQ(first[0].params.at("userId"), "10086");
  EXPECT_TRUE(first[0].tokenValid);
  EXPECT_TRUE(driver().showsText("青岚稳盈 QL2026-A01"));
  EXPECT_TRUE(driver().showsText("可投金额:50000.00"));
  EXPECT_EQ(AppDefaultUtil::sharedInstance().getDefaultUserAccound(), "12580.50");

  confirm("100");
  auto page = topPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->type(), PushWebViewController::kTypePop);
  // The expected address is built with the same encryptField calls, so the comparison relies on
  // equal input giving equal output. The user id travels in plain text.
  EXPECT_EQ(page->url(), server_->baseAddress() + "/front/invest/confirmInvestApp?bidIdSign=" +
                             *encryptField("1") + "&investAmountSign=" + *encryptField("100") + "&id=10086");
  ASSERT_TRUE(runUntil([&] { return page->title() == "投标确认"; }));

  // The investment took 100 from the balance; the page ends through the server's result signal.
  Json after = server_->requestsWithOpt("4005")[0].answer;
  after["availableBalance"] = "12480.50";
  server_->setFixture("4005", after);
  page->webView()->navigateTo(server_->baseAddress() + "/front/invest/confirmInvestApp?result=000");
  ASSERT_TRUE(runUntil([&] { return page->result().has_value(); }));
  EXPECT_EQ(lastHud(), "操作成功");
  driver().advance(1);
  // The same controller object is on top again, so the second request is a reload of the existing
  // screen.
  EXPECT_EQ(navigation_->topViewController(), bidding);
  ASSERT_TRUE(runUntil([&] { return driver().showsText("个人可用余额:12480.50"); }));
  EXPECT_EQ(requestsOf("4005"), 2u);
  EXPECT_EQ(AppDefaultUtil::sharedInstance().getDefaultUserAccound(), "12480.50");
  // The amount already invested is not carried over: after the reload the field is empty.
  EXPECT_EQ(bidding->field()->text(), "");
}

TEST_F(ImmediateInvestmentViewControllerTest, FailedPageShowsItsErrorAndComesBackToAFreshScreen) {
  auto bidding = openBidding(1);
  confirm("200");
  auto page = topPage();
  ASSERT_TRUE(page);
  ASSERT_TRUE(runUntil([&] { return page->title() == "投标确认"; }));
  // A relative address keeps the page on its own host, where a result signal counts. A code other
  // than 000 shows the msg text in the error form, yet the page still closes.
  page->webView()->navigateTo("/front/invest/confirmInvestApp?result=101&msg=" + std::string("余额不足"));
  ASSERT_TRUE(runUntil([&] { return page->result().has_value(); }));
  EXPECT_EQ(ui::MessageHUD::history().back().form, ui::MessageHUD::Form::error);
  EXPECT_EQ(lastHud(), "余额不足");
  driver().advance(1);
  EXPECT_EQ(navigation_->topViewController(), bidding);
  EXPECT_TRUE(waitForRequests("4005", 2));
}

TEST_F(ImmediateInvestmentViewControllerTest, ForgedSignalFromAnotherHostIsAnOrdinaryPage) {
  standin::Server other;
  ASSERT_TRUE(other.start());
  auto bidding = openBidding(1);
  confirm("100");
  auto page = topPage();
  ASSERT_TRUE(page);
  ASSERT_TRUE(runUntil([&] { return page->title() == "投标确认"; }));
  page->webView()->navigateTo(other.baseAddress() + "/BaseController/phoneErrorInfo?code=000&msg=ok");
  // Waiting for the other host's page title proves that it loaded, so the missing result below is
  // not merely a signal that has yet to arrive.
  ASSERT_TRUE(runUntil([&] { return page->title() == "结果"; }));
  driver().advance(1);
  EXPECT_FALSE(page->result().has_value());
  EXPECT_TRUE(ui::MessageHUD::history().empty());
  EXPECT_EQ(navigation_->topViewController(), page);
  EXPECT_EQ(requestsOf("4005"), 1u);
  other.stop();
}

TEST_F(ImmediateInvestmentViewControllerTest, AmountIsCheckedAgainstTheMinimumAndTheOpenAmount) {
  struct Case {
    const char* typed;
    bool pasted;
    const char* refusal;  // null: the page opens with this amount
  };
  // Both limits are inclusive: with a minimum of 100.00 and 50000.00 open, 100 and 50000 pass
  // while 99 and 50001 are refused. The pasted texts must be refused as no amount even where a
  // lenient parser would find a number in range, such as 1000 in "1e3".
  const Case cases[] = {
      {"100", false, nullptr},
      {"99", false, ImmediateInvestmentViewController::kOutOfBounds},
      {"50000", false, nullptr},
      {"50001", false, ImmediateInvestmentViewController::kOutOfBounds},
      {"", false, ImmediateInvestmentViewController::kNoAmount},
      {"0100", false, nullptr},
      {"100abc", true, ImmediateInvestmentViewController::kNoAmount},
      {"1e3", true, ImmediateInvestmentViewController::kNoAmount},
      {" 200", true, ImmediateInvestmentViewController::kNoAmount},
  };
  auto bidding = openBidding(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Consecutive cases can expect the same message, so without the reset a leftover one could
    // pass for this case's refusal.
    ui::MessageHUD::reset();
    auto field = bidding->field();
    ASSERT_TRUE(field);
    // A refused case leaves its text in the field, and new typing would be added to it.
    field->setText("");
    if (c.pasted) {
      driver().tap(field);
      // Inserting at an empty range puts the whole text in at once, as a paste does, including
      // characters a number pad does not offer.
      field->replaceCharactersInRange(ui::Range{0, 0}, c.typed);
      driver().tap("立即投资");
    } else {
      confirm(c.typed);
    }
    if (c.refusal) {
      EXPECT_EQ(lastHud(), c.refusal);
      EXPECT_EQ(navigation_->topViewController(), bidding);
    } else {
      auto page = topPage();
      ASSERT_TRUE(page);
      // Sent exactly as typed: "0100" stays "0100".
      EXPECT_NE(page->url().find("&investAmountSign=" + *encryptField(c.typed) + "&"), std::string::npos);
      EXPECT_EQ(bidding->moneyCount(), c.typed);
      navigation_->popViewControllerAnimated(false);
      // Coming back reloads the screen and replaces its field. The next case must wait for the new
      // one, or it would work on a field about to be discarded.
      ASSERT_TRUE(runUntil([&] { return bidding->field() != field; }));
    }
  }
}

TEST_F(ImmediateInvestmentViewControllerTest, LargeAmountsAreComparedToTheYuan) {
  struct Case {
    const char* minimum;
    const char* open;
    const char* typed;
    bool refused;
  };
  // Above 16777216 single precision makes neighbouring whole amounts equal.
  const Case cases[] = {
      {"100.00", "20000000.00", "20000000", false},
      {"100.00", "20000000.00", "20000001", true},
      {"100.00", "16777217.00", "16777218", true},
      {"100.00", "16777217", "16777217", false},
      {"16777217.00", "30000000.00", "16777216", true},
      {"16777217.00", "30000000.00", "16777217", false},
      {"100.00", "9007199254740990.00", "9007199254740991", true},
      {"100.00", "99.99", "100", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.minimum) + " " + c.open + " " + c.typed);
    server_->setFixture("4005", Json{{"error", "0"},
                                     {"title", "大额标"},
                                     {"minTenderedSum", c.minimum},
                                     {"investmentAmount", c.open},
                                     {"availableBalance", "0"}});
    ui::MessageHUD::reset();
    auto bidding = openBidding(3);
    ASSERT_TRUE(bidding->field());
    // The field is taken from the controller because its label changes with each case's minimum.
    driver().type(bidding->field(), c.typed);
    driver().tap("立即投资");
    if (c.refused) {
      EXPECT_EQ(lastHud(), ImmediateInvestmentViewController::kOutOfBounds);
      EXPECT_EQ(navigation_->topViewController(), bidding);
    } else {
      EXPECT_TRUE(ui::MessageHUD::history().empty());
      EXPECT_TRUE(topPage());
    }
  }
}

TEST_F(ImmediateInvestmentViewControllerTest, WithoutAnOpenAmountEveryAmountIsRefused) {
  // investmentAmount is left out, so 100 meets the minimum and is still refused as out of bounds.
  // The balance comes as a number here, not as text.
  Json answer = {{"error", "0"}, {"title", "测试标"}, {"minTenderedSum", "100.00"}, {"availableBalance", 10}};
  server_->setFixture("4005", answer);
  openBidding(9);
  confirm("100");
  EXPECT_EQ(lastHud(), ImmediateInvestmentViewController::kOutOfBounds);
}

TEST_F(ImmediateInvestmentViewControllerTest, LoggedOutUserGetsTheLoginScreenBeforeAnyCheck) {
  auto bidding = openBidding(1);
  // Logging out follows the first load, so the form and both controls are already on screen.
  logOut();
  // The session can end while the screen stays: both the confirm button and the recharge item ask for a
  // login first.
  for (const char* control : {"立即投资", "充值"}) {
    SCOPED_TRACE(control);
    driver().tap(control);
    driver().advance(1);
    auto presented =
        std::dynamic_pointer_cast<ui::NavigationController>(navigation_->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->viewControllers().front()->title(),
              ScreenFactory::nameOf(ScreenFactory::Screen::login));
    // No amount was typed, so checking the amount before the login would have left a message here.
    EXPECT_TRUE(ui::MessageHUD::history().empty());
    presented->dismissViewController(false);
    driver().advance(1);
  }
}

TEST_F(ImmediateInvestmentViewControllerTest, RechargeFormComesBackToAReload) {
  auto bidding = openBidding(1);
  driver().tap("充值");
  driver().advance(1);
  auto presented =
      std::dynamic_pointer_cast<ui::NavigationController>(navigation_->presentedViewController());
  ASSERT_TRUE(presented);
  EXPECT_EQ(presented->viewControllers().front()->title(),
            ScreenFactory::nameOf(ScreenFactory::Screen::recharge));
  presented->dismissViewController(true);
  driver().advance(1);
  EXPECT_TRUE(waitForRequests("4005", 2));
}

TEST_F(ImmediateInvestmentViewControllerTest, ServerRefusalShowsItsMessageAndLaysNothingOut) {
  // The error code is a number here, while successful answers carry the text "0". The message it
  // causes is what ends the wait in openBidding.
  server_->setFixture("4005", Json{{"error", 3}, {"msg", "该标已满"}});
  auto bidding = openBidding(1);
  EXPECT_EQ(lastHud(), "该标已满");
  EXPECT_FALSE(bidding->field());
  EXPECT_FALSE(driver().showsText("立即投资"));
  EXPECT_FALSE(AppDefaultUtil::sharedInstance().getDefaultUserAccound().has_value());
}

TEST_F(ImmediateInvestmentViewControllerTest, FieldThatCannotBeEncipheredIsNeverSent) {
  auto bidding = openBidding(1);
  auto settings = base::BuildSettings::current();
  // The key is changed only after the screen has loaded, so the failure arises when confirming
  // enciphers the fields.
  settings.fieldKey = "short";
  base::BuildSettings::install(settings);
  confirm("100");
  EXPECT_EQ(lastHud(), "服务器繁忙,请稍后再试");
  EXPECT_EQ(navigation_->topViewController(), bidding);
}

TEST_F(ImmediateInvestmentViewControllerTest, UnreachableNetworkOnReturnShowsNoNetwork) {
  openBidding(1);
  net::Reachability::shared().forceState(false);
  driver().tap("充值");
  driver().advance(1);
  navigation_->presentedViewController()->dismissViewController(false);
  ASSERT_TRUE(runUntil([&] { return lastHud() == "无可用网络"; }));
  // The count stays at 1 because the unreachable network is noticed before anything is sent, and
  // the balance from the first load stays visible.
  EXPECT_EQ(requestsOf("4005"), 1u);
  EXPECT_TRUE(driver().showsText("个人可用余额:12580.50"));
}

TEST_F(ImmediateInvestmentViewControllerTest, TapOnTheBackgroundOrReturnEndsEditingAndKeepsTheAmount) {
  auto bidding = openBidding(1);
  driver().type("起投金额100.00元", "500");
  ASSERT_TRUE(bidding->field()->isFirstResponder());
  driver().tap(bidding->view());
  EXPECT_FALSE(bidding->field()->isFirstResponder());
  EXPECT_EQ(bidding->moneyCount(), "500");

  // Typing continues after the kept text, so "500" and "0" make "5000".
  driver().type(bidding->field(), "0");
  ASSERT_TRUE(driver().pressReturn());
  EXPECT_FALSE(bidding->field()->isFirstResponder());
  EXPECT_EQ(bidding->moneyCount(), "5000");
}

TEST_F(ImmediateInvestmentViewControllerTest, SecondConfirmWhileThePageOpensOpensNoSecondPage) {
  auto bidding = openBidding(1);
  driver().type("起投金额100.00元", "300");
  // Two direct calls with no clock movement between them put the second inside the first page's
  // opening. A stack of 3 is the plain screen, the bidding screen and one page; a second page
  // would make it 4.
  bidding->ImmediateInvestment();
  bidding->ImmediateInvestment();
  EXPECT_EQ(navigation_->viewControllers().size(), 3u);
  EXPECT_TRUE(topPage());
}

TEST_F(ImmediateInvestmentViewControllerTest, OneTimeOutAlertPerAppearance) {
  auto bidding = openBidding(1);
  // The next answer comes after the client's 30-second time-out.
  auto timeOut = [&] {
    server_->enqueue("4005", standin::Canned{.delaySeconds = 40});
    // The count is taken before initData, so the wait is for this very request. It must have been
    // sent before the clock moves, and 30.5 seconds then passes the client's limit but not the
    // 40-second delay.
    const auto sent = requestsOf("4005");
    bidding->initData();
    ASSERT_TRUE(waitForRequests("4005", sent + 1));
  };
  timeOut();
  driver().advance(30.5);
  ASSERT_TRUE(runUntil([&] { return bidding->network() == 1; }));
  expectTimeoutAlertThenClose();

  // A second time-out while the screen stays shows nothing more.
  timeOut();
  driver().advance(30.5);
  // The counter reaching 2 proves that the second time-out got to the screen, so the empty alert
  // list means it was suppressed rather than still pending.
  ASSERT_TRUE(runUntil([&] { return bidding->network() == 2; }));
  driver().advance(1);
  EXPECT_TRUE(driver().alerts().empty());
}

TEST_F(ImmediateInvestmentViewControllerTest, BackArrowIsFoundByItsLabelAndTheAmountTakesTheNumberPad) {
  auto bidding = openBidding(1);
  driver().tap(bidding->field());
  EXPECT_EQ(ui::Keyboard::layout(), ui::Keyboard::Layout::numberPad);
  ASSERT_TRUE(driver().tap("返回"));
  driver().advance(1);
  EXPECT_EQ(navigation_->viewControllers().size(), 1u);
}

TEST_F(ImmediateInvestmentViewControllerTest, TitleKeepsOneLookAfterTheConfirmationPage) {
  auto bidding = openBidding(1);
  auto bar = navigation_->navigationBar();
  // Held by value, so whatever the web page does to the bar cannot alter the attributes compared
  // at the end.
  const ui::TextAttributes first = bar->titleTextAttributes();
  ASSERT_TRUE(first.font);
  EXPECT_EQ(first.font->pointSize(), 20);
  confirm("100");
  ASSERT_TRUE(topPage());
  driver().advance(1);
  navigation_->popViewControllerAnimated(false);
  driver().advance(1);
  ASSERT_EQ(navigation_->topViewController(), bidding);
  EXPECT_EQ(bar->titleTextAttributes(), first);
}

TEST_F(ImmediateInvestmentViewControllerTest, BiddingScreenMatchesItsReference) {
  openBidding(1);
  driver().type("起投金额100.00元", "2000");
  // The keyboard is put away before the snapshot so that it does not appear in the compared
  // picture.
  driver().dismissKeyboard();
  EXPECT_TRUE(matchesGolden("bidding"));
}

}  // namespace
