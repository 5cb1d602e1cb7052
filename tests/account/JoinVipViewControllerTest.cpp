/*
 * Takes the membership purchase screen through its two requests: "151" fetches the terms and "26"
 * buys. The terms give the unit, the shortest length and the fee. Until they arrive the confirm
 * button is disabled, and afterwards a typed length is priced at once and checked again when the
 * user confirms. Outcomes are told apart by the last overlay message, by the requests the server
 * saw and by the state of the button.
 */
#include "account/JoinVipViewController.h"

#include <gtest/gtest.h>

#include "account/MemberFixture.h"
#include "platform/net/Reachability.h"
#include "platform/ui/views/Keyboard.h"
#include "user/MemberProtocolViewController.h"

namespace {

class JoinVipViewControllerTest : public support::MemberFixture {
 protected:
  // Opens the screen and waits for its terms (the `terms`-th terms request).
  std::shared_ptr<JoinVipViewController> openWithTerms(std::size_t terms = 1) {
    // The number passed in is a running total, as the server's log keeps the requests of earlier
    // screens in the same test. The checks are EXPECT because a function that returns a value
    // cannot use ASSERT.
    auto screen = present(JoinVipViewController::create());
    EXPECT_TRUE(waitForRequests("151", terms));
    EXPECT_TRUE(runUntil([&] { return screen->hasTerms(); }));
    return screen;
  }
  // Pastes over the whole field.
  void typeLength(const std::shared_ptr<JoinVipViewController>& screen, const std::string& text) {
    auto field = screen->openTime();
    // An empty text clears the field. The paste must be accepted here, so this helper is only for
    // lengths that the field lets in.
    ASSERT_TRUE(driver().paste(field, text));
    EXPECT_EQ(field->text(), text);
    driver().dismissKeyboard();
  }
};

TEST_F(JoinVipViewControllerTest, TheTermsGiveTheUnitThePlaceholderAndThePrice) {
  logInAs("10086");
  auto screen = openWithTerms();
  EXPECT_EQ(screen->title(), "申请VIP");
  EXPECT_EQ(asked("151", "id"), std::vector<std::string>{"10086"});
  EXPECT_EQ(screen->vipName()->text(), "青岚用户8866");
  EXPECT_EQ(screen->vipTimeTypeLabel()->text(), "年");
  EXPECT_TRUE(driver().showsText("至少开通1年"));
  EXPECT_EQ(screen->moneyLabel()->text(), "0");
  EXPECT_FALSE(screen->agreeProtocol()->isChecked());

  struct Case {
    const char* typed;
    const char* amount;
  };
  // The fee is 100 a year, so 2 gives 200 and 10 gives 1000, while an empty field costs 0. Each
  // paste replaces the text before it, starting from the 15 typed below.
  const Case cases[] = {{"2", "200"}, {"", "0"}, {"10", "1000"}};
  ASSERT_TRUE(driver().type(screen->openTime(), "15"));
  EXPECT_EQ(screen->moneyLabel()->text(), "1500");
  for (const auto& c : cases) {
    typeLength(screen, c.typed);
    EXPECT_EQ(screen->moneyLabel()->text(), c.amount) << c.typed;
  }
}

TEST_F(JoinVipViewControllerTest, ALengthThatIsNotWholeIsRefusedAndSaidNeverCutToItsDigits) {
  logInAs("10086");
  auto screen = openWithTerms();
  ASSERT_TRUE(driver().type(screen->openTime(), "2"));
  // The pad the length brings up has no key that types nothing: no decimal point at all.
  EXPECT_EQ(ui::Keyboard::keyboardType(), ui::KeyboardType::numberPad);
  for (const auto& row : ui::Keyboard::keyLabels(ui::Keyboard::keyboardType())) {
    for (const auto& key : row) EXPECT_NE(key, ".");
  }
  // Each of these is refused whole, even "3 " with its trailing space. The earlier "2" and its
  // price of 200 stay, so no digits are picked out of the paste.
  for (const char* pasted : {"1.5", "abc", "1年", "-2", "3 "}) {
    SCOPED_TRACE(pasted);
    // Cleared in each round, so that every refused paste has to show the message anew.
    ui::MessageHUD::reset();
    EXPECT_FALSE(driver().paste(screen->openTime(), pasted));
    EXPECT_EQ(screen->openTime()->text(), "2");
    EXPECT_EQ(screen->moneyLabel()->text(), "200");
    EXPECT_EQ(lastMessage(), JoinVipViewController::kWholeLength);
  }
  // A length that got in another way (set in code) is refused as it stands at the purchase.
  screen->openTime()->setText("1.5");
  driver().dismissKeyboard();
  ASSERT_TRUE(driver().tap(JoinVipViewController::kAcceptTitle));
  // Reset after the agreement is ticked, so the message read below can only come from the confirm
  // tap.
  ui::MessageHUD::reset();
  ASSERT_TRUE(driver().tap(JoinVipViewController::kConfirmTitle));
  driver().runUntilIdle();
  EXPECT_EQ(lastMessage(), JoinVipViewController::kWholeLength);
  EXPECT_EQ(requestCount("26"), 0u);
}

TEST_F(JoinVipViewControllerTest, MonthlyTermsCountTheLengthInMonths) {
  logInAs("10087", "新用户0001");
  auto screen = openWithTerms();
  EXPECT_EQ(screen->vipTimeTypeLabel()->text(), "月");
  EXPECT_TRUE(driver().showsText("至少开通3个月"));
  // This user's terms charge 30 a month with at least 3 months, so 4 months cost 120.
  typeLength(screen, "4");
  EXPECT_EQ(screen->moneyLabel()->text(), "120");
}

TEST_F(JoinVipViewControllerTest, PurchaseTable) {
  struct Case {
    const char* name;
    const char* user;
    bool accept;
    const char* typed;
    const char* message;  // the last overlay text
    const char* sent;     // "openTime" sent, or null when nothing may be sent
  };
  // The first four cases are stopped on the screen and send nothing. A length is sent in months: 2
  // years go out as "24", while 3 months go out as "3". That 3 just meets the minimum, so it
  // reaches the server and is refused there. An empty length gets the same message as zero.
  const Case cases[] = {
      {"agreement unchecked", "10086", false, "2", "请先同意协议", nullptr},
      {"below the minimum in months", "10087", true, "2", "至少开通3个月", nullptr},
      {"zero years", "10086", true, "0", "至少开通1年", nullptr},
      {"empty length", "10086", true, "", "至少开通1年", nullptr},
      {"refusal", "10087", true, "3", "账户余额不足", "3"},
      {"success in years", "10086", true, "2", "申请成功", "24"},
  };
  // Both totals run on over the cases, because the log is not cleared between them. Terms are
  // asked for in each case, purchases only where something is sent.
  std::size_t terms = 0;
  std::size_t purchases = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::MessageHUD::reset();
    // Drops the record of the case before, so the membership status read at the end is the result
    // of this case alone.
    UserInfoHolder::setUserInfo(nullptr);
    logInAs(c.user);
    auto screen = openWithTerms(++terms);
    typeLength(screen, c.typed);
    if (c.accept) {
      ASSERT_TRUE(driver().tap(JoinVipViewController::kAcceptTitle));
    }
    EXPECT_EQ(screen->agreeProtocol()->isChecked(), c.accept);
    ASSERT_TRUE(driver().tap(JoinVipViewController::kConfirmTitle));
    if (c.sent) {
      ASSERT_TRUE(waitForRequests("26", ++purchases));
      // Either sign ends the wait: the purchase is over, or its message is already showing.
      ASSERT_TRUE(runUntil([&] { return !screen->isPurchasing() || lastMessage() == c.message; }));
      EXPECT_EQ(asked("26", "openTime").back(), c.sent);
      EXPECT_EQ(asked("26", "id").back(), c.user);
    }
    driver().runUntilIdle();
    // For a case stopped on the screen the total has not moved, which proves that no purchase went
    // out.
    EXPECT_EQ(requestCount("26"), purchases);
    EXPECT_EQ(lastMessage(), c.message);
    const bool bought = std::string(c.message) == JoinVipViewController::kSucceeded;
    // A success is written into the local user record at once; a refusal leaves the status empty.
    EXPECT_EQ(UserInfoHolder::userInfo()->isVipStatus(), bought ? "1" : "");
    if (bought) {
      EXPECT_FALSE(screen->confirmationBtn()->isEnabled()) << "a bought membership is not bought twice";
      // Two steps, because the screen first stays for the delay with its message showing and only
      // then starts the closing transition.
      driver().advance(JoinVipViewController::kCloseDelay);
      driver().advance(ui::ViewController::kTransitionDuration);
      EXPECT_FALSE(presentedStack()) << "the screen closes after the success";
    } else {
      EXPECT_TRUE(screen->confirmationBtn()->isEnabled()) << "the purchase can be tried again";
      EXPECT_EQ(presentedStack()->topViewController(), screen);
      presenter_->dismissViewController(false);
    }
    driver().runUntilIdle();
  }
}

TEST_F(JoinVipViewControllerTest, NothingIsBoughtBeforeTheTermsHaveCome) {
  logInAs("10086");
  // The terms are held at the server; waiting for the loop to be idle would wait for them.
  server_->enqueue("151", {.delaySeconds = 60});
  // Presented by hand and run only until the request has been seen, since its answer is held back.
  auto screen = JoinVipViewController::create();
  presenter_ = ui::ViewController::create();
  window_ = showInWindow(presenter_);
  presenter_->presentViewController(ui::NavigationController::initWithRootViewController(screen), false);
  ASSERT_TRUE(runUntil([&] { return requestCount("151") == 1; }));
  typeLength(screen, "2");
  ASSERT_TRUE(driver().tap(JoinVipViewController::kAcceptTitle));
  EXPECT_FALSE(screen->confirmationBtn()->isEnabled());
  EXPECT_FALSE(driver().tryTap(JoinVipViewController::kConfirmTitle));
  screen->_confirmationClick();  // even a call that gets past the button
  // Without terms there is no fee, so the length 2 still shows a price of 0.
  EXPECT_EQ(screen->moneyLabel()->text(), "0");
  // Leaving drops the terms request; whatever the purchase would have sent has gone out by then.
  presenter_->dismissViewController(false);
  EXPECT_TRUE(driver().runUntilIdle());
  EXPECT_EQ(requestCount("26"), 0u);
}

TEST_F(JoinVipViewControllerTest, ALateTermsAnswerIsNeverTakenForThePurchase) {
  logInAs("10086");
  auto screen = openWithTerms();
  typeLength(screen, "1");
  ASSERT_TRUE(driver().tap(JoinVipViewController::kAcceptTitle));
  // The purchase is held at the server while the user reads the agreement and comes back, which asks
  // for the terms again; their answer, with a new price, arrives while the purchase is on its way.
  server_->enqueue("26", {.delaySeconds = 60});
  // The fee doubles from 100 to 200, so vipFee() tells when the second answer has been taken in.
  // It is a success answer, so taking it for the purchase's would look like a completed purchase.
  server_->enqueue("151", {.answer = Json{{"error", 0},
                                          {"msg", "成功"},
                                          {"vipFee", 200},
                                          {"vipMinTimeLength", 1},
                                          {"vipMinTimeType", 2},
                                          {"vipTimeType", 2}}});
  ASSERT_TRUE(driver().tap(JoinVipViewController::kConfirmTitle));
  ASSERT_TRUE(runUntil([&] { return requestCount("26") == 1; }));
  EXPECT_TRUE(screen->isPurchasing());
  EXPECT_FALSE(driver().tryTap(JoinVipViewController::kConfirmTitle)) << "one tap, one purchase";
  ASSERT_TRUE(driver().tap(JoinVipViewController::kProtocolTitle));
  driver().advance(ui::ViewController::kTransitionDuration);
  ASSERT_TRUE(std::dynamic_pointer_cast<MemberProtocolViewController>(presentedStack()->topViewController()));
  const auto& back = presentedStack()->navigationBar()->leftItemViews();
  ASSERT_FALSE(back.empty());
  ASSERT_TRUE(driver().tap(back.front()));
  driver().advance(ui::ViewController::kTransitionDuration);
  // Coming back has asked for the terms again. One year at the new fee makes the price 200 without
  // anything being typed.
  ASSERT_TRUE(runUntil([&] { return screen->vipFee() == 200; }));
  EXPECT_EQ(screen->moneyLabel()->text(), "200");
  // Each check from here on would break if the terms answer had ended the purchase: no success
  // message, no membership, the purchase still under way, the button still off and the screen
  // still open.
  EXPECT_FALSE(showedMessage(JoinVipViewController::kSucceeded));
  EXPECT_NE(UserInfoHolder::userInfo()->isVipStatus(), "1");
  EXPECT_TRUE(screen->isPurchasing());
  EXPECT_FALSE(screen->confirmationBtn()->isEnabled());
  EXPECT_EQ(presentedStack()->topViewController(), screen);
  EXPECT_EQ(requestCount("26"), 1u);
}

TEST_F(JoinVipViewControllerTest, TermsRefusedMissingOrWithoutALogin) {
  struct Case {
    const char* name;
    const char* user;  // null: nobody logged in
    bool reachable;
    const char* message;
    std::size_t asked;
  };
  // The last column counts the terms requests. Without a login or a network the screen stops
  // before sending, so the server must have seen none.
  const Case cases[] = {
      {"not logged in", nullptr, true, "请登录!", 0},
      {"refusal", "10099", true, "会员服务暂停办理", 1},
      {"no network", "10086", false, "无可用网络", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    beginCase(c.user, c.reachable);
    auto screen = present(JoinVipViewController::create());
    if (c.asked) {
      ASSERT_TRUE(waitForRequests("151", c.asked));
    }
    // Waits for the message and not for a request, because two of the cases never send one.
    ASSERT_TRUE(runUntil([&] { return lastMessage() == c.message; }));
    EXPECT_EQ(requestCount("151"), c.asked);
    EXPECT_FALSE(screen->hasTerms());
    EXPECT_FALSE(screen->confirmationBtn()->isEnabled());
    endCase();
  }
}

TEST_F(JoinVipViewControllerTest, AnExpiredSessionShowsTheLoginInsteadOfBuying) {
  logInAs("10086");
  auto screen = openWithTerms();
  typeLength(screen, "1");
  ASSERT_TRUE(driver().tap(JoinVipViewController::kAcceptTitle));
  // The clock moves only after the terms have come, so the purchase is the first step to meet the
  // expired session.
  clock().set(clock().now() + 3601);
  ASSERT_TRUE(driver().tap(JoinVipViewController::kConfirmTitle));
  driver().runUntilIdle();
  EXPECT_TRUE(presentsLogin());
  // The login takes the place of the purchase: nothing may reach the server before the user has
  // logged in again.
  EXPECT_EQ(requestCount("26"), 0u);
}

TEST_F(JoinVipViewControllerTest, BackClosesTheScreen) {
  logInAs("10086");
  openWithTerms();
  tapBackItem();
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_FALSE(presentedStack());
}

TEST_F(JoinVipViewControllerTest, TheVipScreenMatchesItsPicture) {
  logInAs("10086");
  auto screen = openWithTerms();
  // The length, its price of 200 and the ticked agreement are all part of the picture, so this
  // state has to be set up before the comparison.
  typeLength(screen, "2");
  ASSERT_TRUE(driver().tap(JoinVipViewController::kAcceptTitle));
  expectPicture("vip");
}

}  // namespace
