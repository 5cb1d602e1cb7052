/*
 * Takes the wizard's last step from a filled form to the answer on its application, request 3001.
 * A success closes the whole wizard; a failure leaves the form open with its inputs and turns the
 * submit bar on again. The tests look at both ends, the requests the server recorded and the
 * messages, progress overlay and button a person sees. submit() returns only after a request has
 * arrived and been handled, so tests that look in between, or expect no request, use tapSubmit()
 * and do their own waiting.
 */
#include "borrow/LoanApplicationForm.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "borrow/BorrowFixture.h"
#include "borrow/ChattelMortgageVCtr.h"
#include "borrow/GuaranteeViewController.h"
#include "borrow/PropertyMortgageVCtr.h"
#include "platform/ui/views/ProgressHUD.h"

namespace {

class LoanApplicationFormTest : public borrow_test::BorrowFixture {
 protected:
  // The guarantee form with a personal description typed, ready to send.
  std::shared_ptr<GuaranteeViewController> readyGuarantee() {
    auto form = openForm<GuaranteeViewController>("保证担保");
    // A form that did not open is handed back as null, and the caller's ASSERT_TRUE ends the test
    // there.
    if (form) {
      EXPECT_TRUE(driver().type(form->GuaranteeAbilityToDescribe(), "两位担保人均有稳定收入"));
    }
    return form;
  }

  // The tab frame presents the wizard's whole stack, so null here means that all steps are gone,
  // not that one was popped.
  bool wizardIsShown() const { return tabBar_->presentedViewController() != nullptr; }
};

TEST_F(LoanApplicationFormTest, PersonalGuaranteeFromTheFrameToASuccessfulApplication) {
  auto form = readyGuarantee();
  ASSERT_TRUE(form);
  ASSERT_TRUE(driver().tap("2个人"));
  submit(*form);
  const auto sent = server_->requestsWithOpt("3001");
  ASSERT_EQ(sent.size(), 1u);
  // The leading "0" is the g_type of 保证担保, and g_personaltype "0" marks the personal tab.
  // g_user_count is a number of people, "2" for 2个人, whereas the form's selectedCount is 2 for
  // 多个人; the index is not sent as it stands.
  expectApplication(
      sent[0], "0",
      {{"g_personaltype", "0"}, {"g_user_count", "2"}, {"g_user_describe", "两位担保人均有稳定收入"}});
  EXPECT_EQ(ui::MessageHUD::history().back().form, ui::MessageHUD::Form::success);
  EXPECT_EQ(lastMessage(), "借款申请已提交");
  // The wizard leaves with a transition, so whether it is still shown is asked only after that
  // time has passed.
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_FALSE(wizardIsShown()) << "a success closes all three steps";
}

TEST_F(LoanApplicationFormTest, EnterpriseGuaranteeSendsOnlyTheEnterpriseKeys) {
  auto form = openForm<GuaranteeViewController>("保证担保");
  ASSERT_TRUE(form);
  // Typed in the personal tab, then left: the hidden tab is neither checked nor sent.
  ASSERT_TRUE(driver().type(form->GuaranteeAbilityToDescribe(), "不会发送"));
  ASSERT_TRUE(driver().tap("企业"));
  ASSERT_TRUE(driver().type("请输入企业的名称", "青岚贸易有限公司"));
  ASSERT_TRUE(driver().type("请输入企业的联系方式", "0532-88886666"));
  ASSERT_TRUE(driver().type("请填写法人代表的姓名", "王法人"));
  ASSERT_TRUE(driver().type(form->EnterpriseBasicSituation(), "成立十年"));
  submit(*form);
  const auto sent = server_->requestsWithOpt("3001");
  ASSERT_EQ(sent.size(), 1u);
  // The received keys are compared as a whole, so a g_user_describe or g_user_count from the
  // hidden tab would fail the test. g_personaltype is now "1".
  expectApplication(sent[0], "0",
                    {{"g_personaltype", "1"},
                     {"g_enterprise", "青岚贸易有限公司"},
                     {"g_enterprise_phone", "0532-88886666"},
                     {"g_enterprise_admin", "王法人"},
                     {"g_enterprise_describe", "成立十年"}});
}

TEST_F(LoanApplicationFormTest, PropertyMortgageFromTheFrameToASuccessfulApplication) {
  auto form = openForm<PropertyMortgageVCtr>("财产抵押");
  ASSERT_TRUE(form);
  ASSERT_TRUE(driver().type("请输入抵押物名称", "住宅一套"));
  ASSERT_TRUE(driver().tap("空闲"));
  ASSERT_TRUE(driver().type("请输入抵押物地址", "青岛市市南区香港中路1号"));
  ASSERT_TRUE(driver().type("请输入价值金额", "150"));
  submit(*form);
  const auto sent = server_->requestsWithOpt("3001");
  ASSERT_EQ(sent.size(), 1u);
  // The state of the property goes out as a code, "2" for 空闲, while the other inputs are sent as
  // typed.
  expectApplication(sent[0], "1",
                    {{"g_article_state", "2"},
                     {"g_article", "住宅一套"},
                     {"g_article_address", "青岛市市南区香港中路1号"},
                     {"g_article_price", "150"}});
  EXPECT_EQ(lastMessage(), "借款申请已提交");
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_FALSE(wizardIsShown());
}

TEST_F(LoanApplicationFormTest, ChattelMortgageFromTheFrameToASuccessfulApplication) {
  auto form = openForm<ChattelMortgageVCtr>("动产或权利质押");
  ASSERT_TRUE(form);
  ASSERT_TRUE(driver().type("请输入抵押物名称", "商用车两辆"));
  ASSERT_TRUE(driver().type("请输入金额", "30"));
  ASSERT_TRUE(driver().type(form->describeText(), "车况良好"));
  submit(*form);
  const auto sent = server_->requestsWithOpt("3001");
  ASSERT_EQ(sent.size(), 1u);
  // The pledge has g_type "2" and its own keys starting with z_, not the g_article keys of the
  // property form.
  expectApplication(sent[0], "2",
                    {{"z_article", "商用车两辆"}, {"z_price", "30"}, {"z_article_describe", "车况良好"}});
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_FALSE(wizardIsShown());
}

TEST_F(LoanApplicationFormTest, RefusedApplicationShowsTheReasonAndKeepsEveryInputForAnotherTry) {
  struct Case {
    const char* amount;
    const char* message;
  };
  // Both amounts pass step 2's own check, so these refusals come with the answer to a request that
  // was sent; the amount decides which one.
  const Case cases[] = {{"500", "借款金额超出可借额度"}, {"400", "服务器繁忙,请稍后再试"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    // Every case opens the wizard anew. The old screens, messages and recorded requests are
    // cleared first, so that the request counts below start from 0 again.
    ui::Application::reset();
    ui::MessageHUD::reset();
    server_->clearRequests();
    // A plain return is enough: openLoanRequest has already recorded a failure wherever it gives
    // null.
    if (!openLoanRequest()) return;
    fillLoanRequest("扩大生产", c.amount, "12");
    auto form = chooseGuarantee<GuaranteeViewController>("保证担保");
    ASSERT_TRUE(form);
    ASSERT_TRUE(driver().type(form->GuaranteeAbilityToDescribe(), "担保说明"));
    submit(*form);
    EXPECT_EQ(ui::MessageHUD::history().back().form, ui::MessageHUD::Form::error);
    EXPECT_EQ(lastMessage(), c.message);
    driver().advance(ui::ViewController::kTransitionDuration);
    EXPECT_TRUE(wizardIsShown());
    EXPECT_EQ(wizard()->viewControllers().back(), form);
    EXPECT_EQ(form->GuaranteeAbilityToDescribe()->text(), "担保说明");
    EXPECT_TRUE(form->submitButton()->isEnabled());
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(form->view()));
    // The 1 is the application already sent. With the default of 0 the wait for a request would be
    // met by the first one at once. Nothing is typed again, so the kept inputs must pass the
    // checks as they are.
    submit(*form, 1);
    EXPECT_EQ(requestsOf("3001"), 2u);
  }
}

TEST_F(LoanApplicationFormTest, WhileTheApplicationIsOnTheWireTheBarIsOffAndASecondTapSendsNothing) {
  auto form = readyGuarantee();
  ASSERT_TRUE(form);
  // The stand-in holds the answer back, so the second tap comes while the first is on the wire.
  server_->enqueue("3001", standin::Canned{.delaySeconds = 0.5});
  ASSERT_TRUE(tapSubmit());
  EXPECT_TRUE(form->isSubmitting());
  EXPECT_FALSE(form->submitButton()->isEnabled());
  EXPECT_TRUE(ui::ProgressHUD::HUDForView(form->view()));
  EXPECT_FALSE(driver().tryTap("提交申请"));
  // Calls the action directly, past the disabled button, so the form itself must also refuse a
  // second start while one is running.
  form->tijiao();
  ASSERT_TRUE(waitForRequests("3001", 1));
  ASSERT_TRUE(runUntil([&] { return !form->isSubmitting(); }));
  driver().runUntilIdle();
  // Counted only after the held-back answer has been handled, which leaves a second request time
  // to show up.
  EXPECT_EQ(requestsOf("3001"), 1u);
  EXPECT_EQ(lastMessage(), "借款申请已提交");
}

TEST_F(LoanApplicationFormTest, WithoutANetworkNothingIsSentAndTheFormCanTryAgain) {
  auto form = readyGuarantee();
  ASSERT_TRUE(form);
  // An unreachable network means that the request never arrives at the server, so submit() would
  // wait in vain; the test waits for isSubmitting to end instead.
  failNext("3001", Failure::unreachable);
  ASSERT_TRUE(tapSubmit());
  ASSERT_TRUE(runUntil([&] { return !form->isSubmitting(); }));
  EXPECT_EQ(lastMessage(), "无可用网络");
  EXPECT_EQ(requestsOf("3001"), 0u);
  EXPECT_TRUE(form->submitButton()->isEnabled());
  EXPECT_FALSE(ui::ProgressHUD::HUDForView(form->view()));

  // Unlike the unreachable case, a dropped request does reach the server before it fails. It is
  // the first 3001 recorded, so submit() can wait for it as usual.
  failNext("3001", Failure::dropped);
  // Clears 无可用网络 from the try before, so that an empty history proves the silence of this one.
  ui::MessageHUD::reset();
  submit(*form);
  EXPECT_TRUE(ui::MessageHUD::history().empty()) << "a transport failure shows nothing";
  EXPECT_TRUE(form->submitButton()->isEnabled());
  EXPECT_TRUE(wizardIsShown());
}

TEST_F(LoanApplicationFormTest, ExpiredLoginStopsAtTheMessageAndOffersTheLoginScreen) {
  auto form = readyGuarantee();
  ASSERT_TRUE(form);
  // The login is made to run out only now, after the wizard has been opened and filled, so it is
  // the submission that meets the expired login.
  AppDefaultUtil::sharedInstance().loginTimeoutTime(clock().now() - 1);
  ASSERT_TRUE(tapSubmit());
  EXPECT_EQ(lastMessage(), "亲，请登陆");
  driver().advance(ui::ViewController::kTransitionDuration);
  // The form itself presents the login, in a navigation stack of its own, so the wizard stays open
  // beneath it.
  auto login = std::dynamic_pointer_cast<ui::NavigationController>(form->presentedViewController());
  ASSERT_TRUE(login);
  EXPECT_EQ(ScreenFactory::nameOf(ScreenFactory::Screen::login), login->viewControllers().front()->title());
  EXPECT_EQ(requestsOf("3001"), 0u);
  EXPECT_TRUE(wizardIsShown());
}

}  // namespace
