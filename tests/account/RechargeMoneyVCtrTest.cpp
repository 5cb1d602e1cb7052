/*
 * Follows a recharge from the amount form to the web page it opens and back. open presents the
 * form, confirmAndLoad types an amount, confirms it and hands back the loaded page, and a test
 * then steers that page to an address with a result code to play the end of the payment. A result
 * closes page and form together, while the page's own back button returns to the form. The other
 * tests cover which amounts are let through, how they appear in the address, and what happens when
 * the amount cannot be enciphered.
 */
#include "account/RechargeMoneyVCtr.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/MoneyFixture.h"
#include "invest/ImmediateInvestmentViewController.h"
#include "platform/base/BuildSettings.h"

namespace {

class RechargeMoneyVCtrTest : public account_test::MoneyFixture {
 protected:
  std::shared_ptr<RechargeMoneyVCtr> open() {
    return presentScreen<RechargeMoneyVCtr>(ScreenFactory::Screen::recharge);
  }

  // The recharge page of `typed`, loaded.
  std::shared_ptr<PushWebViewController> confirmAndLoad(const std::string& typed) {
    // The placeholder and the button's caption are how the shared helper finds the controls, so a
    // change to either text on the form breaks the tests that use it.
    return MoneyFixture::confirmAndLoad("请输入金额(不低于50元)", "确认", typed);
  }
};

TEST_F(RechargeMoneyVCtrTest, RoadFromTheTabToTheResultSignalClosesPageAndFormTogether) {
  auto form = open();
  ASSERT_TRUE(form);
  EXPECT_TRUE(driver().showsText("个人可用金额:12580.50元"));
  EXPECT_EQ(form->title(), "充值");

  // Confirmed with the keyboard still up: the text in the field is what counts.
  auto page = confirmAndLoad("100");
  ASSERT_TRUE(page);
  EXPECT_EQ(form->moneyCount(), "100");
  EXPECT_EQ(page->title(), "充值");
  EXPECT_FALSE(page->type().has_value());
  // The amount travels enciphered and the user id in the clear. The expected text is built with
  // the same cipher helper, so the whole address can be compared.
  EXPECT_EQ(page->url(), server_->baseAddress() +
                             "/front/account/submitRechargeApp?moneyEn=" + cipher("100") + "&id=10086");
  // The exact list of keys also fails when a further parameter is added or the order changes.
  EXPECT_EQ(queryKeysOf("/front/account/submitRechargeApp"), (std::vector<std::string>{"moneyEn", "id"}));

  // Plays the step that ends a payment: the page moves to an address whose result is 000, which
  // counts as success.
  page->webView()->navigateTo(server_->baseAddress() + "/front/account/submitRechargeApp?result=000");
  ASSERT_TRUE(runUntil([&] { return page->result().has_value(); }));
  EXPECT_EQ(lastHud(), "操作成功");
  EXPECT_EQ(ui::MessageHUD::history().back().form, ui::MessageHUD::Form::success);
  // The form and page do not have to be gone at once; the message is shown first and they close
  // within this second.
  driver().advance(1);
  EXPECT_TRUE(backOnTheTab());
  EXPECT_EQ(driver().topController(), tab_);
}

TEST_F(RechargeMoneyVCtrTest, ADoubleTapOnConfirmOpensOnePageAndTheSecondTouchGoesNowhere) {
  auto form = open();
  ASSERT_TRUE(form);
  ASSERT_TRUE(driver().type("请输入金额(不低于50元)", "100"));
  const auto tapped = driver().doubleTap("确认");
  ASSERT_TRUE(tapped);
  // The second touch lands during the transition and finds no view, so it cannot push another
  // page. The stack then holds two controllers, the form and one web page.
  EXPECT_EQ(tapped.secondHitView, nullptr) << "the page was sliding in";
  driver().advance(1);
  auto stack = form->navigationController();
  ASSERT_TRUE(stack);
  EXPECT_EQ(stack->viewControllers().size(), 2u);
  EXPECT_TRUE(topPage());
}

TEST_F(RechargeMoneyVCtrTest, RoadFromTheBiddingScreenComesBackToIt) {
  auto bidding = ImmediateInvestmentViewController::create();
  bidding->setID(1);
  navigation_->pushViewController(bidding, false);
  // The bidding screen must have its first data before the recharge button is tapped. That load is
  // the first of the two 4005 requests counted at the end.
  ASSERT_TRUE(runUntil([&] { return !bidding->data().is_null(); }));
  driver().tap("充值");
  driver().advance(1);
  auto stack = std::dynamic_pointer_cast<ui::NavigationController>(bidding->presentedViewController());
  ASSERT_TRUE(stack);
  auto form = std::dynamic_pointer_cast<RechargeMoneyVCtr>(stack->topViewController());
  ASSERT_TRUE(form);
  driver().type("请输入金额(不低于50元)", "80");
  driver().tap("确认");
  auto page = std::dynamic_pointer_cast<PushWebViewController>(stack->topViewController());
  ASSERT_TRUE(page);
  // Waits until the page has its title and a request before steering it on, so the result address
  // does not compete with the first load.
  ASSERT_TRUE(runUntil([&] { return page->title() == "充值" && page->webView()->request(); }));
  page->webView()->navigateTo(server_->baseAddress() + "/front/account/submitRechargeApp?result=000");
  ASSERT_TRUE(runUntil([&] { return page->result().has_value(); }));
  driver().advance(1);
  EXPECT_FALSE(bidding->presentedViewController());
  EXPECT_EQ(driver().topController(), bidding);
  EXPECT_TRUE(waitForRequests("4005", 2)) << "the bidding screen loads its data again";
}

TEST_F(RechargeMoneyVCtrTest, FailedPageShowsItsMessageAndStillClosesTheForm) {
  open();
  auto page = confirmAndLoad("60");
  ASSERT_TRUE(page);
  // With a result other than 000 the text in msg is what the user sees, shown as an error. The
  // form closes just as it does after a success.
  page->webView()->navigateTo("/front/account/submitRechargeApp?result=101&msg=" +
                              std::string("银行卡余额不足"));
  ASSERT_TRUE(runUntil([&] { return page->result().has_value(); }));
  EXPECT_EQ(lastHud(), "银行卡余额不足");
  EXPECT_EQ(ui::MessageHUD::history().back().form, ui::MessageHUD::Form::error);
  driver().advance(1);
  EXPECT_TRUE(backOnTheTab());
}

TEST_F(RechargeMoneyVCtrTest, ForgedSignalFromAnotherHostIsAnOrdinaryPage) {
  // The callback only brings up a loaded recharge page; the shared check supplies the forged
  // address and the expectations.
  expectForgedSignalIsAnOrdinaryPage([&] {
    open();
    return confirmAndLoad("100");
  });
}

TEST_F(RechargeMoneyVCtrTest, AmountIsCheckedAtItsBoundsAndSentAsTyped) {
  struct Case {
    const char* typed;
    bool pasted;
    // The refusal shown, or none when the page opens.
    const char* refusal;
  };
  const char* const wrong = RechargeMoneyVCtr::kWrongAmount;
  const char* const above = RechargeMoneyVCtr::kAboveMaximum;
  // The value decides, not the length: "0049" is 49 and too small, while "000000100000000" is
  // exactly the maximum of 100000000 and passes. The very long numbers do not fit a 64-bit integer
  // and must still be called too large, not wrap round into the range. "60abc" must not pass as
  // 60. The empty field gets the same message as an amount that is too small.
  const Case cases[] = {
      {"50", false, nullptr},
      {"49", false, wrong},
      {"0", false, wrong},
      {"", false, wrong},
      {"050", false, nullptr},
      {"0049", false, wrong},
      {"100000000", false, nullptr},
      {"000000100000000", false, nullptr},
      {"100000001", false, above},
      {"99999999999999999999", false, above},
      {"1000000000000000000000000000000000000000", false, above},
      {"60abc", true, wrong},
      {" 60", true, wrong},
      {"-60", true, wrong},
      {"60.5", true, wrong},
  };
  auto form = open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Clears the history, so lastHud cannot return the refusal of the case before.
    ui::MessageHUD::reset();
    auto field = form->acount();
    enterAmount(field, c.typed, c.pasted);
    driver().tap("确认");
    if (c.refusal) {
      EXPECT_EQ(lastHud(), c.refusal);
      EXPECT_EQ(presented_->topViewController(), form);
      EXPECT_EQ(field->text(), c.typed) << "the form keeps what was typed";
      continue;
    }
    auto page = topPage();
    ASSERT_TRUE(page);
    // The text is enciphered as typed, leading zeros included: "050" is sent as cipher("050") and
    // not as cipher("50").
    EXPECT_EQ(page->url(),
              server_->baseAddress() + RechargeMoneyVCtr::kRechargePath + cipher(c.typed) + "&id=10086");
    // Goes back to the form for the next case, without an animation to wait for.
    presented_->popViewControllerAnimated(false);
    driver().runUntilIdle();
  }
}

TEST_F(RechargeMoneyVCtrTest, LeavingThePageByItsOwnButtonKeepsTheTypedAmount) {
  auto form = open();
  auto page = confirmAndLoad("300");
  ASSERT_TRUE(page);
  driver().tap(page->backItem());
  driver().advance(1);
  EXPECT_EQ(presented_->topViewController(), form);
  EXPECT_EQ(form->acount()->text(), "300");
  EXPECT_FALSE(backOnTheTab());
}

TEST_F(RechargeMoneyVCtrTest, LimitItemOpensTheBankLimitPage) {
  open();
  // The trailing space belongs to the caption the tap looks for.
  driver().tap("限额说明 ");
  auto page = topPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->url(), server_->baseAddress() + "/app/bankLimit?id=10086");
  ASSERT_TRUE(runUntil([&] { return page->title() == "银行限额"; }));
}

TEST_F(RechargeMoneyVCtrTest, AmountThatCannotBeEncipheredIsNeverSent) {
  auto form = open();
  auto settings = base::BuildSettings::current();
  // The key is replaced after the form has opened, which shows that it is read when the amount is
  // confirmed. With an unusable key the user gets the general message and no web page is pushed
  // over the form.
  settings.fieldKey = "short";
  base::BuildSettings::install(settings);
  driver().type("请输入金额(不低于50元)", "100");
  driver().tap("确认");
  EXPECT_EQ(lastHud(), "服务器繁忙,请稍后再试");
  EXPECT_EQ(presented_->topViewController(), form);
}

TEST_F(RechargeMoneyVCtrTest, BackItemClosesTheForm) {
  open();
  tapBarBack();
  driver().advance(1);
  EXPECT_TRUE(backOnTheTab());
}

TEST_F(RechargeMoneyVCtrTest, FormLooksAsDrawn) {
  open();
  driver().type("请输入金额(不低于50元)", "500");
  // Keeps the keyboard and the cursor's field focus out of the compared picture.
  driver().dismissKeyboard();
  EXPECT_TRUE(matchesGolden("recharge_form"));
}

}  // namespace
