#include "transfer/FinancialTransferVCtr.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/base/Text.h"
#include "platform/ui/views/NavigationBar.h"
#include "transfer/TransferFixture.h"

namespace {

constexpr const char* kTitle = "青岚季盈 QL-1021 债权转让";

class FinancialTransferVCtrTest : public transfer_test::TransferFixture {
 protected:
  // The form of investment `id` presented over a plain screen as the root of a stack of its own, as the
  // records by kind open it; its claim data in.
  std::shared_ptr<FinancialTransferVCtr> present(long id) {
    // Every call builds a new root and makes it root_, so a test may present a second form and
    // formIsShown() then speaks of the newer one.
    root_ = ui::ViewController::create();
    showInNavigation(root_);
    auto form = FinancialTransferVCtr::create();
    form->setID(id);
    root_->presentViewController(ui::NavigationController::initWithRootViewController(form), false);
    settle(form);
    return form;
  }

  void settle(const std::shared_ptr<FinancialTransferVCtr>& form) {
    // Two outcomes end the wait: the button appears when the claim data came, a HUD text when it
    // was refused or nobody is logged in. A HUD text left from earlier would end it at once, so
    // reset the HUD before presenting again in the same test.
    EXPECT_TRUE(runUntil([&] { return form->submitButton() || !lastHud().empty(); }));
    driver().runUntilIdle();
  }

  // Needs present() or another assignment of root_ first. It sees whatever root_ presents, so a
  // form pushed deeper into the presented stack counts as shown too.
  bool formIsShown() const { return root_->presentedViewController() != nullptr; }

  std::shared_ptr<ui::ViewController> root_;
};

TEST_F(FinancialTransferVCtrTest, ShowsTheServersProposalInNineRows) {
  auto form = present(7001);
  const auto asked = server_->requestsWithOpt("3002");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].params.at("investId"), "7001");
  EXPECT_EQ(form->dataArray(), (std::vector<std::string>{kTitle, "定价转让", "1天", "因故转让", "10000.00元",
                                                         "10000.00元", "10600.00元", "10600.00元"}));
  for (const char* text :
       {"转让标标题", kTitle, "本息合计应收金额", "待收本金转让底价", "确认提交", "取消"}) {
    EXPECT_TRUE(driver().showsText(text)) << text;
  }
  EXPECT_EQ(form->navigationItem()->title(), "债权转让");
}

TEST_F(FinancialTransferVCtrTest, OfferSendsTheTitleEscapedOnceAndClosesTheStackItWasPresentedIn) {
  auto form = present(7001);
  ASSERT_TRUE(driver().tap(FinancialTransferVCtr::kSubmit));
  // Read before the clock or the network gets a turn, so the button has to be disabled by the tap
  // itself and not by the answer.
  EXPECT_FALSE(form->submitButton()->isEnabled()) << "one offer per tap";
  ASSERT_TRUE(runUntil([&] { return !lastHud().empty(); }));
  const auto offers = server_->requestsWithOpt("3003");
  ASSERT_EQ(offers.size(), 1u);
  const auto& offer = offers[0];
  EXPECT_EQ(offer.rejection, "");
  // Decoded once from the address, the title is still escaped once; the signature covers that text.
  EXPECT_EQ(offer.params.at("transferTitle"), base::escapeRFC2396(kTitle));
  // %E9%9D%92 is the UTF-8 escape of 青, the first character of the title. Had the title been
  // escaped only once on its way into the address, decoding would have left the plain character
  // and this search would find nothing.
  EXPECT_NE(offer.params.at("transferTitle").find("%E9%9D%92"), std::string::npos);
  EXPECT_EQ(offer.params.at("transferPrice"), "10000.00");
  EXPECT_EQ(offer.params.at("investId"), "7001");
  EXPECT_EQ(offer.params.at("userId"), "10086");
  EXPECT_EQ(ui::MessageHUD::history().back().form, ui::MessageHUD::Form::success);
  EXPECT_EQ(lastHud(), "转让申请已提交");
  driver().advance(1);
  EXPECT_FALSE(formIsShown());
}

TEST_F(FinancialTransferVCtrTest, FormPushedInsideThePresentedRecordsClosesTheRecordsToo) {
  root_ = ui::ViewController::create();
  showInNavigation(root_);
  auto records = ui::ViewController::create();
  auto stack = ui::NavigationController::initWithRootViewController(records);
  root_->presentViewController(stack, false);
  auto form = FinancialTransferVCtr::create();
  form->setID(7002);
  // The form is pushed here, not the root of the stack. Popping it would leave the records
  // presented, so the checks below pass only if the whole presented stack is dismissed.
  stack->pushViewController(form, false);
  settle(form);
  ASSERT_TRUE(driver().tap(FinancialTransferVCtr::kSubmit));
  ASSERT_TRUE(runUntil([&] { return lastHud() == "转让申请已提交"; }));
  driver().advance(1);
  EXPECT_FALSE(root_->presentedViewController());
  EXPECT_EQ(driver().topController(), root_);
}

TEST_F(FinancialTransferVCtrTest, RefusedOfferShowsTheReasonAndKeepsTheForm) {
  auto form = present(9002);
  ASSERT_TRUE(driver().tap(FinancialTransferVCtr::kSubmit));
  ASSERT_TRUE(runUntil([&] { return !lastHud().empty(); }));
  EXPECT_EQ(ui::MessageHUD::history().back().form, ui::MessageHUD::Form::error);
  EXPECT_EQ(lastHud(), "该债权已在转让中");
  // The same second that closes the form after a success passes here, which shows that a refusal
  // sets no closing in motion.
  driver().advance(1);
  EXPECT_TRUE(formIsShown());
  // The tap disabled the button, so a refusal has to enable it again or the user could not retry.
  EXPECT_TRUE(form->submitButton()->isEnabled());
  EXPECT_TRUE(driver().showsText(kTitle));
}

TEST_F(FinancialTransferVCtrTest, SecondTapWhileTheOfferIsOnTheWireSendsNothing) {
  auto form = present(7001);
  // The stand-in holds the first answer back, so the second tap comes while the offer is on the wire.
  server_->enqueue("3003", standin::Canned{.delaySeconds = 0.5});
  ASSERT_TRUE(driver().tap(FinancialTransferVCtr::kSubmit));
  // The offer must have reached the server before the second tap, otherwise nothing would be in
  // flight and the test would prove little.
  ASSERT_TRUE(waitForRequests("3003", 1));
  EXPECT_FALSE(driver().tryTap(FinancialTransferVCtr::kSubmit));
  // Calling the method directly goes round the disabled button, so the form itself must also
  // refuse a second offer.
  form->submitAccountInfo();
  ASSERT_TRUE(runUntil([&] { return !lastHud().empty(); }));
  // Gives a wrongly sent second request time to arrive before the count is taken.
  driver().runUntilIdle();
  EXPECT_EQ(requestsOf("3003"), 1u);
  EXPECT_EQ(lastHud(), "转让申请已提交");
}

TEST_F(FinancialTransferVCtrTest, ClaimDataRefusedShowsTheReasonAndClosesWithoutAnOffer) {
  auto form = present(9001);
  EXPECT_EQ(lastHud(), "该投资暂不可转让");
  // No claim data, no button: the form closes by itself within the next second and no tap is
  // needed.
  EXPECT_FALSE(form->submitButton());
  driver().advance(1);
  EXPECT_FALSE(formIsShown());
  EXPECT_EQ(requestsOf("3003"), 0u);
}

TEST_F(FinancialTransferVCtrTest, NobodyLoggedInIsAskedToLogInAndNothingIsSent) {
  logOut();
  auto form = present(7001);
  EXPECT_EQ(lastHud(), FinancialTransferVCtr::kLoginFirst);
  EXPECT_FALSE(form->submitButton());
  EXPECT_EQ(requestsOf("3002"), 0u);
  // Without a login the form has no submit button, but cancelling still has to work.
  ASSERT_TRUE(driver().tap(FinancialTransferVCtr::kCancel));
  driver().advance(1);
  EXPECT_FALSE(formIsShown());

  // The session can end while the form stays: the offer asks for a login too.
  logInAs("10086");
  // Clears the login message of the first half. Left in place, it would end the wait in settle()
  // early and could satisfy the check after the tap without a new message.
  ui::MessageHUD::reset();
  form = present(7001);
  logOut();
  ASSERT_TRUE(driver().tap(FinancialTransferVCtr::kSubmit));
  EXPECT_EQ(lastHud(), FinancialTransferVCtr::kLoginFirst);
  driver().runUntilIdle();
  EXPECT_EQ(requestsOf("3003"), 0u);
  EXPECT_TRUE(formIsShown());
}

TEST_F(FinancialTransferVCtrTest, UnreachableNetworkOnTheOfferShowsItAndKeepsTheFormReady) {
  auto form = present(7001);
  // The network goes down only after present(), because the form needs its claim data before there
  // is a button to tap.
  net::Reachability::shared().forceState(false);
  ASSERT_TRUE(driver().tap(FinancialTransferVCtr::kSubmit));
  ASSERT_TRUE(runUntil([&] { return !lastHud().empty(); }));
  EXPECT_EQ(lastHud(), "无可用网络");
  EXPECT_TRUE(form->submitButton()->isEnabled());
  EXPECT_TRUE(formIsShown());
}

TEST_F(FinancialTransferVCtrTest, ClaimFormMatchesItsPicture) {
  present(7001);
  EXPECT_TRUE(matchesGolden("claim_form"));
}

}  // namespace
