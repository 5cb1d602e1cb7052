#include "content/IdeaFeedbackVCtr.h"

#include <gtest/gtest.h>

#include "content/ContentFixture.h"
#include "content/HelpAndFeedbackCtr.h"
#include "platform/net/Reachability.h"
#include "platform/ui/focus/TouchDispatch.h"

namespace {

class IdeaFeedbackVCtrTest : public support::ContentFixture {
 protected:
  // The form pushed over the help centre, as the help centre's bottom button opens it.
  void openForm() {
    centre_ = present(HelpAndFeedbackCtr::create());
    // The help centre's first request has to be in before the form covers it, so that a refresh
    // after the form closes can be recognised as the second.
    waitForRequests("6003");
    form_ = IdeaFeedbackVCtr::create();
    presentedStack()->pushViewController(form_, false);
    driver().runUntilIdle();
  }
  // A failed ASSERT in here leaves only this helper; the test that called it runs on.
  void submit() {
    ASSERT_TRUE(driver().tap("提交"));
    driver().runUntilIdle();
  }

  std::shared_ptr<HelpAndFeedbackCtr> centre_;
  std::shared_ptr<IdeaFeedbackVCtr> form_;
};

TEST_F(IdeaFeedbackVCtrTest, ATextArrivesAsWrittenAndTheFormClosesEmpty) {
  logIn();
  openForm();
  EXPECT_EQ(form_->title(), "意见反馈");
  // The text mixes the kinds of character that are escaped differently: the blank arrives as %20
  // and 10% as 10%25, while &, =, ? and / arrive unchanged.
  const std::string text = "提现 到账慢&利率=10%?/请改进";
  ASSERT_TRUE(driver().type(form_->describeText(), text));
  submit();
  ASSERT_TRUE(waitForRequests("9002"));
  // The server reads the text escaped for an address once more than every value of the query is:
  // blanks, Chinese and the percent sign escaped, the address's own delimiters as written.
  EXPECT_EQ(
      asked("9002", "content"),
      std::vector<std::string>{"%E6%8F%90%E7%8E%B0%20%E5%88%B0%E8%B4%A6%E6%85%A2&%E5%88%A9%E7%8E%87=10%25?/"
                               "%E8%AF%B7%E6%94%B9%E8%BF%9B"});
  EXPECT_EQ(server_->requestsWithOpt("9002").back().rejection, "");
  // The form leaves with an animation, so the transition has to run out before the screens are
  // compared.
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_TRUE(showedMessage("感谢您的宝贵意见"));
  EXPECT_EQ(presentedStack()->topViewController(), centre_);
  EXPECT_EQ(form_->describeText()->text(), "");
  EXPECT_TRUE(waitForRequests("6003", 2)) << "the help centre, shown again, refreshes";
}

TEST_F(IdeaFeedbackVCtrTest, OneTapSendsOneMessage) {
  logIn();
  openForm();
  ASSERT_TRUE(driver().type(form_->describeText(), "建议增加短期产品"));
  ASSERT_TRUE(driver().tap("提交"));
  // Before the answer can come back, the button is off and a second try goes nowhere.
  EXPECT_FALSE(form_->submitButton()->isEnabled());
  EXPECT_FALSE(driver().tryTap("提交"));
  form_->cancelLogin();  // even a call that gets past the button
  ASSERT_TRUE(runUntil([&] { return presentedStack()->topViewController() == centre_; }));
  // A second message sent by mistake gets time to arrive before the requests are counted.
  driver().runUntilIdle();
  EXPECT_EQ(server_->requestsWithOpt("9002").size(), 1u);
}

TEST_F(IdeaFeedbackVCtrTest, ASecondClickWhileTheFormClosesOpensNothingBeneath) {
  logIn();
  openForm();
  ASSERT_TRUE(driver().type(form_->describeText(), "建议增加短期产品"));
  // The tap's point is kept, because the second click has to land on the same spot of the window
  // after the button has begun to move away.
  const auto first = driver().tap("提交");
  ASSERT_TRUE(first);
  // The answer comes back before the finger does: the form is sliding away when it lands again.
  ASSERT_TRUE(runUntil([&] { return presentedStack()->topViewController() == centre_; }));
  // Sent to the window by position, not by looking for the button; nullptr means that nothing took
  // the tap.
  EXPECT_EQ(ui::sendTap(window_, first.point), nullptr);
  // Lets the transition finish, and would let anything the second click had opened appear.
  driver().advance(1);
  EXPECT_EQ(presentedStack()->viewControllers().size(), 1u) << "no help topic was opened";
  EXPECT_EQ(presentedStack()->topViewController(), centre_);
  EXPECT_FALSE(presentedStack()->presentedViewController());
}

TEST_F(IdeaFeedbackVCtrTest, ARefusalOrAFailureKeepsTheTextForAnotherTry) {
  struct Case {
    const char* name;
    const char* text;
    bool reachable;
    bool drop;
    const char* message;
  };
  const Case cases[] = {
      {"refusal", "重复的意见", true, false, "请勿重复提交"},
      {"transport failure", "网络断开时的意见", true, true, ""},
      {"no network", "没有网络时的意见", false, false, "无可用网络"},
  };
  logIn();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the messages of the round before, which lastMessage could otherwise still return.
    ui::MessageHUD::reset();
    holdValidToken();
    openForm();
    ASSERT_TRUE(driver().type(form_->describeText(), c.text));
    if (c.drop) server_->enqueue("9002", {.dropConnection = true});
    // The network goes only after the form is open, because openForm waits for a request of the
    // help centre.
    net::Reachability::shared().forceState(c.reachable);
    submit();
    // The button is off while a submission is under way, so its coming back marks the end of the
    // attempt.
    ASSERT_TRUE(runUntil([&] { return form_->submitButton()->isEnabled(); }));
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_EQ(presentedStack()->topViewController(), form_);
    EXPECT_EQ(form_->describeText()->text(), c.text);
    // The reachability object is shared, so a forced state would carry over into whatever runs
    // next.
    net::Reachability::shared().forceState(true);
    presenter_->dismissViewController(false);
    driver().runUntilIdle();
  }
}

// The login is checked before the text: a logged-out user with an empty form sees the login screen
// and no message, and only a logged-in one is asked for a text.
TEST_F(IdeaFeedbackVCtrTest, NothingIsSentWithoutALoginOrWithoutAText) {
  openForm();
  submit();
  auto login =
      std::dynamic_pointer_cast<ui::NavigationController>(presentedStack()->presentedViewController());
  ASSERT_TRUE(login) << "an empty text from a logged-out user shows the login screen";
  EXPECT_EQ(login->viewControllers().front()->title(), "LoginViewController");
  EXPECT_EQ(lastMessage(), "");
  login->dismissViewController(false);
  driver().runUntilIdle();

  logIn();
  submit();
  EXPECT_EQ(lastMessage(), "请填写你的宝贵意见");
  EXPECT_TRUE(server_->requestsWithOpt("9002").empty());
}

TEST_F(IdeaFeedbackVCtrTest, TheReturnKeyClosesTheKeyboardAndPastedLineBreaksStay) {
  openForm();
  ASSERT_TRUE(driver().type(form_->describeText(), "第一行"));
  EXPECT_TRUE(form_->describeText()->isFirstResponder());
  driver().pressReturn();
  EXPECT_FALSE(form_->describeText()->isFirstResponder());
  EXPECT_EQ(form_->describeText()->text(), "第一行");

  // Only a typed return closes the keyboard; a line break that arrives inside a text is kept.
  form_->describeText()->setText("粘贴的\n两行");
  EXPECT_EQ(form_->describeText()->text(), "粘贴的\n两行");
  // Typing gives the field the focus again, so that controlAction has a keyboard to close.
  ASSERT_TRUE(driver().type(form_->describeText(), "!"));
  form_->controlAction();
  EXPECT_FALSE(form_->describeText()->isFirstResponder());
}

}  // namespace
