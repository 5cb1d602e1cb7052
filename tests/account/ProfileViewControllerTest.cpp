/*
 * Runs the account tab against a test server, a driver that taps and types like a user, and a test
 * clock, then checks the texts shown, the requests sent and the screen, alert or dialog that
 * follows. Most tests bring up the logged-in tab, change one piece of state in the defaults, the
 * session or the user record, trigger one control and read the result. State changed by hand in
 * the record reaches the tab only when update() is called. A return to the tab logs in and
 * refreshes again, so a case sets its own state after that return and before its tap.
 */
#include "account/ProfileViewController.h"

#include <gtest/gtest.h>

#include <set>

#include "account/AccountFixture.h"
#include "account/ChangeIconViewController.h"
#include "account/JoinVipViewController.h"
#include "account/NowInvestMoneyVCtr.h"
#include "account/ZAlertView.h"
#include "core/session/AppDefaultUtil.h"
#include "core/session/ZHttpService.h"
#include "platform/net/Reachability.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "shell/WebViewController.h"
#include "user/LoginViewController.h"
#include "user/UserScreens.h"

namespace {

constexpr const char* kLogin = "LoginViewController";

// Keeps the tab and the number of record requests in step across a test. showLoggedIn() has to
// come before backToTab(), which counts on from the total that showLoggedIn() starts.
class ProfileViewControllerTest : public support::AccountFixture {
 protected:
  // The tab of the logged-in sample user, the refreshes of the frame and of the tab answered.
  std::shared_ptr<ProfileViewController> showLoggedIn(const std::string& userId = kUser) {
    // The login comes first because the tab looks for a session as it appears; without one it
    // would present the login screen and send no refresh.
    logInAs(userId);
    refreshes_ += 2;
    tab_ = showTab(refreshes_);
    return tab_;
  }
  // Back to the tab with the sample user logged in; its appearance asks for the record again.
  void backToTab() {
    // Logging in again before the screen closes undoes what the last case did, such as a passed
    // deadline or a record marked logged out. The order matters: closing makes the tab appear, and
    // that appearance must already find the session.
    logInAs(kUser);
    // With no screen over it the tab does not appear anew and sends nothing, so the total grows
    // only inside this branch. Raising it regardless would wait for a request that is not coming.
    if (tabBar_->presentedViewController()) {
      closePresented();
      EXPECT_TRUE(waitForRequests("1009", ++refreshes_));
    }
    // An alert is not the tab bar's presented screen, so closing that screen does not remove it. A
    // case that ends with the escrow alert open would otherwise leave it there for the next one.
    ui::AlertView::dismissAllForReset();
  }
  // A fresh data folder: nobody is remembered, so the tab offers the real login as it appears, and the
  // sample user logs in through it. False when a step could not be taken.
  bool logInFromTheTab() {
    // The screens are registered before the tab is shown, since the tab presents its login during
    // that first appearance and the cast below needs the real class.
    registerUserScreens();
    tab_ = showTab();
    auto login = presented<LoginViewController>();
    // The chain stops at the first failure, so a missing login screen is not dereferenced and the
    // button is not tapped with a field left empty. True means only that the button was tapped;
    // callers still wait for the server's answer.
    return login && driver().type(login->nameWindow(), "13800000000") &&
           driver().type(login->passWindow(), "qinglan123") && driver().tap(LoginViewController::kLoginTitle);
  }
  // The rules' dialog is a direct subview of the tab's view, not a presented screen, so
  // presentedScreen() does not see it. Null means that no dialog is open, which the tests use to
  // check that it has closed.
  std::shared_ptr<ZAlertView> shownDialog() const {
    for (const auto& view : tab_->view()->subviews())
      if (auto dialog = std::dynamic_pointer_cast<ZAlertView>(view)) return dialog;
    return nullptr;
  }
  // Writes both marks each time so that a case inherits neither from the one before. The marks
  // live in the defaults, and the switch follows the bidding mark only after update() or a new
  // appearance.
  void setMarks(bool bank, bool bidding) {
    defaults().setBankAccount(bank);
    defaults().setAuditmaticStatu(bidding);
  }

  // Set by whichever helper or test shows the tab; shownDialog() and backToTab() work on this one
  // instance.
  std::shared_ptr<ProfileViewController> tab_;
  // The running total of "1009" requests in the test, not the number since the last step, because
  // waitForRequests() is given a total. After showLoggedIn() it is 2, and the first closed screen
  // makes it 3.
  std::size_t refreshes_ = 0;
};

TEST_F(ProfileViewControllerTest, TheLoggedInTabShowsTheRecordOfTheRefresh) {
  showLoggedIn();
  ASSERT_TRUE(tab_);
  // showLoggedIn() has waited for both refreshes, so the list is not empty here and its last entry
  // is the newest request.
  const auto asked = server_->requestsWithOpt("1009");
  EXPECT_EQ(asked.back().params.at("id"), kUser);
  EXPECT_EQ(tab_->Tel()->text(), "青岚用户8866");
  EXPECT_EQ(tab_->oneButton()->currentTitle(), "可用余额（元）\n12580.50") << "shown as sent, not rounded";
  EXPECT_EQ(tab_->twoButton()->currentTitle(), "在投资金（元）\n20000.00");
  EXPECT_EQ(tab_->receive_interest(), "356.20");
  EXPECT_FALSE(tab_->autoSwitch()->isOn());
  EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
  EXPECT_EQ(tab_->tableView()->numberOfSections(), 2);
  EXPECT_EQ(tab_->tableView()->numberOfRowsInSection(0), 3);
  EXPECT_EQ(tab_->tableView()->numberOfRowsInSection(1), 2);

  // Only the last row of each group goes without its line.
  const std::pair<ui::IndexPath, bool> lines[] = {
      {{0, 0}, true}, {{0, 2}, false}, {{1, 0}, true}, {{1, 1}, false}};
  for (const auto& [path, hasLine] : lines) {
    auto cell = std::dynamic_pointer_cast<MyTableViewCell>(tab_->tableView()->cellForRowAtIndexPath(path));
    ASSERT_TRUE(cell);
    // The line is judged by whether it is still in the view tree: a last row's line has no
    // superview.
    EXPECT_EQ(cell->lineView()->superview() != nullptr, hasLine) << path.section << "," << path.row;
  }
}

TEST_F(ProfileViewControllerTest, AnAppearanceWhileLoggedOutPresentsTheLoginAndAsksNothing) {
  tab_ = showTab();
  ASSERT_TRUE(tab_);
  EXPECT_EQ(presentedTitle(), kLogin);
  EXPECT_EQ(tab_->Tel()->text(), "请登录");
  // Logged out, the figures are a plain 0. That differs from a logged-in record without a balance,
  // which leaves the space under the caption blank.
  EXPECT_EQ(tab_->oneButton()->currentTitle(), "可用余额（元）\n0");
  EXPECT_EQ(tab_->twoButton()->currentTitle(), "在投资金（元）\n0");
  EXPECT_FALSE(ZHttpService::instance().requestClient()) << "no refresh was asked";
}

TEST_F(ProfileViewControllerTest, LoggingInFromTheTabShowsTheUserAndAsksTheRecordAtOnce) {
  ASSERT_TRUE(logInFromTheTab());
  // The helper returns right after the tap, so the login request is awaited first and the record
  // request that depends on its answer second.
  ASSERT_TRUE(waitForRequests("1001"));
  // The tab appears while the login closes, finds the session and asks for the record.
  ASSERT_TRUE(waitForRequests("1009"));
  // Gives the login time to finish closing; asked too early, presentedScreen() could still find
  // the first login and be mistaken for a second one.
  driver().advance(1);
  EXPECT_FALSE(presentedScreen()) << "no second login screen";
  EXPECT_EQ(server_->requestsWithOpt("1009").back().params.at("id"), kUser);
  // A request that has reached the server is not yet an answer shown on the tab, so the loop runs
  // on until the name appears.
  ASSERT_TRUE(runUntil([&] { return tab_->Tel()->text() == "青岚用户8866"; })) << tab_->Tel()->text();
  EXPECT_EQ(tab_->oneButton()->currentTitle(), "可用余额（元）\n12580.50");
  EXPECT_EQ(tab_->twoButton()->currentTitle(), "在投资金（元）\n20000.00");

  // The session keeps the user's name for the screens that show it.
  auto vip = JoinVipViewController::create();
  tabBar_->presentViewController(ui::NavigationController::initWithRootViewController(vip), false);
  driver().runUntilIdle();
  EXPECT_EQ(vip->vipName()->text(), "青岚用户8866");
}

TEST_F(ProfileViewControllerTest, WhileTheRefreshIsSlowTheTabShowsTheLoginsRecordAndRechargeOpens) {
  // The record's refreshes wait for as long as the test runs; only the login answers. Nothing here waits
  // for the loop to be idle, which it cannot be while they wait.
  for (int i = 0; i < 3; ++i) server_->enqueue("1009", standin::Canned{.delaySeconds = 60});
  ASSERT_TRUE(logInFromTheTab());
  // The tab asks for the record as it appears under the closing login, once the login has answered.
  ASSERT_TRUE(runUntil([&] { return requestCount("1009") >= 1; }));
  driver().advance(1);
  ASSERT_FALSE(presentedScreen());
  // No refresh has been answered yet, so the name and both figures here can come only from the
  // login's answer.
  EXPECT_EQ(tab_->Tel()->text(), "青岚用户8866");
  EXPECT_EQ(tab_->oneButton()->currentTitle(), "可用余额（元）\n12580.50");
  EXPECT_EQ(tab_->twoButton()->currentTitle(), "在投资金（元）\n20000.00");

  // The login's answer carried the escrow account: recharge asks for none to be opened.
  ASSERT_TRUE(driver().tap("充值"));
  driver().advance(1);
  // An empty title means that no alert is up; with the escrow account missing, the escrow alert
  // would be here instead of the recharge screen.
  EXPECT_EQ(alertTitle(), "");
  EXPECT_EQ(presentedTitle(), "RechargeMoneyVCtr");
}

TEST_F(ProfileViewControllerTest, ABalanceOfAHundredThousandLettersIsShownCutAndTheTabDraws) {
  std::string balance;
  // The letters run from a to z and start over: index 25 gives z, index 26 gives a again. The loop
  // stops on the size, so the text is exactly 100,000 letters with no space at which a line could
  // break.
  for (int i = 0; balance.size() < 100'000; ++i) balance += static_cast<char>('a' + i % 26);
  // Replaced before the login so that the first refresh already brings the long balance.
  server_->setFixture("1009",
                      Json{{"error", 0}, {"username", "青岚用户8866"}, {"availableBalance", balance}});
  ASSERT_TRUE(logInFromTheTab());
  ASSERT_TRUE(waitForRequests("1009"));
  ASSERT_TRUE(runUntil([&] { return tab_->Tel()->text() == "青岚用户8866"; })) << tab_->Tel()->text();
  driver().advance(1);
  // The login's record can already supply the awaited name, so running until idle is what makes
  // sure the refresh, and with it the long balance, has been applied.
  driver().runUntilIdle();

  // The whole balance is the button's title; its label shows the lines that fit, the rest never laid out.
  EXPECT_EQ(tab_->oneButton()->currentTitle(), ProfileViewController::kBalanceCaption + balance);
  auto label = tab_->oneButton()->titleLabel();
  // The label's frame is stale until its parent is laid out with the new title, so layout is
  // forced before the sizes are compared.
  label->superview()->layoutIfNeeded();
  EXPECT_LE(label->frame().width(), tab_->oneButton()->bounds().width());
  EXPECT_LE(label->textDrawingRect().height(), label->bounds().height());
  EXPECT_FALSE(driver().snapshot("profile-long-balance.png").empty());
}

TEST_F(ProfileViewControllerTest, TheStatusBarIsHiddenOnlyWhileTheTabIsOnTop) {
  showLoggedIn();
  auto& application = ui::Application::shared();
  EXPECT_TRUE(application.isStatusBarHidden());

  // A screen the tab opens keeps its 20 points of status bar above its navigation bar.
  tab_->scrollView()->setContentOffset(
      {0, tab_->scrollView()->contentSize().height - tab_->scrollView()->bounds().height()});
  // The offset set above is the content height less the visible height, which is the very bottom
  // of the page, where this row can be reached.
  ASSERT_TRUE(driver().tap("设置"));
  driver().runUntilIdle();
  auto stack = std::dynamic_pointer_cast<ui::NavigationController>(tabBar_->presentedViewController());
  ASSERT_TRUE(stack);
  EXPECT_FALSE(application.isStatusBarHidden());
  EXPECT_EQ(stack->navigationBar()->frame().y(), 20);

  backToTab();
  EXPECT_TRUE(application.isStatusBarHidden()) << "the tab on top again";

  // Changing the tab is a second way of leaving the top besides a presented screen, and it has to
  // restore the bar as well. Index 0 is the home tab and index 2 the account tab.
  tabBar_->setSelectedIndex(0);
  driver().runUntilIdle();
  EXPECT_FALSE(application.isStatusBarHidden()) << "the home tab on top";
  tabBar_->setSelectedIndex(2);
  driver().runUntilIdle();
  EXPECT_TRUE(application.isStatusBarHidden());
}

TEST_F(ProfileViewControllerTest, WithoutAUserIdTheSwitchGoesOffAndNoRefreshIsAsked) {
  logIn(kUser);
  // The id is removed after the login, so the session holds but there is nobody to ask about. All
  // of this is in place before the tab is shown, because its appearance reads it.
  defaults().setDefaultUserId(std::nullopt);
  // The mark starts as on, so finding the switch off below is the tab's doing and not just its
  // initial state.
  defaults().setAuditmaticStatu(true);
  UserInfoHolder::userInfo()->setIsLogin("1");
  tab_ = showTab();
  EXPECT_FALSE(tab_->autoSwitch()->isOn());
  EXPECT_FALSE(ZHttpService::instance().requestClient());
  // The record is marked as logged in, so the tab does not fall back to the logged-out prompt; the
  // name is simply empty.
  EXPECT_EQ(tab_->Tel()->text(), "");
}

TEST_F(ProfileViewControllerTest, AMissingBalanceShowsNothingAndIsNotWrittenBack) {
  logInAs();
  // The answer succeeds but has neither a balance nor a corpus, and the two gaps are shown
  // differently: the balance stays blank while the corpus reads 0.
  server_->setFixture("1009", Json{{"error", 0}, {"username", "无余额"}});
  tab_ = showTab(2);
  auto record = UserInfoHolder::userInfo();
  EXPECT_EQ(tab_->Tel()->text(), "无余额");
  EXPECT_EQ(tab_->oneButton()->currentTitle(), "可用余额（元）\n");
  EXPECT_EQ(record->availableBalance(), "");
  EXPECT_EQ(tab_->twoButton()->currentTitle(), "在投资金（元）\n0");
  EXPECT_EQ(record->receive_corpus(), "0");
}

TEST_F(ProfileViewControllerTest, MenuRowsOpenTheirScreensBehindTheirGates) {
  showLoggedIn();
  const char* const rows[] = {"投资记录", "青岚币", "新闻动态", "设置", "帮助与反馈"};
  struct Case {
    const char* state;
    std::vector<std::string> want;
  };
  // The expected screens follow the order of the rows above. A passed deadline refuses all five
  // rows, while a cleared login flag refuses only the first three, so the last two ask about the
  // deadline alone.
  const Case cases[] = {
      {"logged in",
       {"MyFinancialRecordVCtr", "QuendalMoneyVCtr", "NewsViewController", "设置", "HelpAndFeedbackCtr"}},
      {"deadline passed", {kLogin, kLogin, kLogin, kLogin, kLogin}},
      {"flag cleared", {kLogin, kLogin, kLogin, "设置", "HelpAndFeedbackCtr"}},
  };
  for (const auto& c : cases) {
    for (std::size_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(std::string(c.state) + " " + rows[i]);
      // Comes before the state is spoiled, because it logs in again and would repair a deadline or
      // flag changed earlier.
      backToTab();
      if (std::string(c.state) == "deadline passed") defaults().loginTimeoutTime(clock().now() - 1);
      if (std::string(c.state) == "flag cleared") ZHttpService::instance().setIsLoginStatus(false);
      // The last rows lie under the tab bar until the page is scrolled.
      tab_->scrollView()->setContentOffset(
          {0, tab_->scrollView()->contentSize().height - tab_->scrollView()->bounds().height()});
      ASSERT_TRUE(driver().tap(rows[i]));
      driver().runUntilIdle();
      EXPECT_EQ(presentedTitle(), c.want[i]);
    }
  }
}

TEST_F(ProfileViewControllerTest, RechargeAndWithdrawGoThroughTheDeadlineTheRecordAndTheEscrowAccount) {
  showLoggedIn();
  struct Case {
    const char* state;
    const char* button;
    const char* want;  // a presented screen's title, or an alert's
  };
  // Each state breaks a single condition and leaves the others in order, so the outcome names the
  // gate that refused.
  const Case cases[] = {
      {"escrow open", "充值", "RechargeMoneyVCtr"},
      {"escrow open", "取现", "WithdrawMoneyVCtr"},
      {"deadline passed", "充值", kLogin},
      {"deadline passed", "取现", kLogin},
      {"no escrow", "充值", ProfileViewController::kEscrowTitle},
      {"no escrow", "取现", ProfileViewController::kEscrowTitle},
      {"record logged out", "充值", kLogin},
      {"record logged out", "取现", kLogin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " " + c.button);
    backToTab();
    // The escrow mark is set for every case and taken away only for the one that needs it missing.
    // With it present, a login screen in the other cases cannot be due to the escrow check.
    setMarks(true, false);
    const std::string state = c.state;
    if (state == "deadline passed") defaults().loginTimeoutTime(clock().now() - 1);
    if (state == "no escrow") defaults().setBankAccount(false);
    if (state == "record logged out") {
      UserInfoHolder::userInfo()->setIsLogin("");
      tab_->update();
    }
    ASSERT_TRUE(driver().tap(c.button));
    driver().runUntilIdle();
    // The escrow gate answers with an alert and the others with a screen, so the title is read
    // from a different place.
    EXPECT_EQ(state == "no escrow" ? alertTitle() : presentedTitle(), c.want);
  }
}

TEST_F(ProfileViewControllerTest, TheEscrowAlertOpensTheAccountPageOfTheUser) {
  showLoggedIn("10087");
  EXPECT_FALSE(defaults().isBankAccount()) << "the new user has no escrow account";
  ASSERT_TRUE(driver().tap("autoTender"));
  driver().runUntilIdle();
  ASSERT_EQ(alertTitle(), ProfileViewController::kEscrowTitle);
  EXPECT_EQ(ui::AlertView::currentAlert()->buttonTitleAtIndex(0), "取消");
  // Cancelling must leave the user on the tab. The same alert is then raised from the recharge
  // button to follow its other choice.
  ASSERT_TRUE(driver().tapAlertButton("取消"));
  driver().runUntilIdle();
  EXPECT_FALSE(presentedScreen());

  ASSERT_TRUE(driver().tap("充值"));
  ASSERT_TRUE(driver().tapAlertButton("去开通"));
  driver().runUntilIdle();
  auto page = presented<WebViewController>();
  ASSERT_TRUE(page);
  // The page's address carries the id of the user who is logged in, here 10087 and not the default
  // sample user.
  EXPECT_EQ(page->url(), server_->baseAddress() + "/front/account/createAcct?id=10087");
}

TEST_F(ProfileViewControllerTest, TheAvatarAndTheFiguresAskTheRecordButNotTheDeadline) {
  showLoggedIn();
  struct Case {
    const char* control;
    const char* want;
  };
  const Case cases[] = {{"userIcon", ChangeIconViewController::kTitle},
                        {"在投资金（元）\n20000.00", NowInvestMoneyVCtr::kTitle},
                        {"可用余额（元）\n12580.50", "MyMoneyGoVCtr"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    backToTab();
    // The deadline has passed and the screens still open, which shows that these three controls do
    // not ask about it.
    defaults().loginTimeoutTime(clock().now() - 1);
    ASSERT_TRUE(driver().tap(c.control));
    driver().runUntilIdle();
    EXPECT_EQ(presentedTitle(), c.want);
  }
  backToTab();
  UserInfoHolder::userInfo()->setIsLogin("");
  tab_->update();
  // The driver finds the figure buttons by their titles, and after update() with a logged-out
  // record those titles end in 0 instead of the amounts.
  for (const char* control : {"userIcon", "在投资金（元）\n0", "可用余额（元）\n0"}) {
    SCOPED_TRACE(control);
    ASSERT_TRUE(driver().tap(control));
    driver().runUntilIdle();
    EXPECT_EQ(presentedTitle(), kLogin);
    // Closes the login without backToTab(), which would log in again and undo the logged-out
    // record the remaining controls need.
    closePresented();
  }
}

TEST_F(ProfileViewControllerTest, AFigureButtonWithAnotherTagDoesNothing) {
  showLoggedIn();
  auto stray = ui::Button::create();
  // The figure buttons share one action that tells them apart by tag; this tag belongs to neither
  // of them.
  stray->setTag(102);
  tab_->moneyAction(*stray);
  driver().runUntilIdle();
  EXPECT_FALSE(presentedScreen());
}

TEST_F(ProfileViewControllerTest, TheMoneyInInvestmentPageShowsTheTabsFigures) {
  showLoggedIn();
  ASSERT_TRUE(driver().tap("在投资金（元）\n20000.00"));
  driver().runUntilIdle();
  auto page = presented<NowInvestMoneyVCtr>();
  ASSERT_TRUE(page);
  // The page shows the tab's amounts as they were sent, with the unit added behind them.
  EXPECT_EQ(page->corpusLabel()->attributedText()->string(), "20000.00元");
  EXPECT_EQ(page->interestLabel()->attributedText()->string(), "356.20元");
  EXPECT_TRUE(driver().showsText("投资额"));
  EXPECT_TRUE(driver().showsText("预期收益"));
  expectPicture("money_in_investment");
  tapPresentedBackItem();
  EXPECT_FALSE(presentedScreen());
}

// The rules' dialog is a pop-up as the platform's are: Tab goes round its two buttons only, with the ring
// on them, a Space on it presses nothing beneath (the tab bar), Escape is its 取消, and the focus comes back
// to the switch that opened it.
TEST_F(ProfileViewControllerTest, TheRulesDialogHoldsTheKeysAndEscapeIsItsCancel) {
  showLoggedIn();
  // With an escrow account and the bidding mark off, the switch leads to the rules' dialog and not
  // to the escrow alert or a switch-off request.
  setMarks(true, false);
  tab_->autoSwitch()->setOn(false);
  ASSERT_TRUE(driver().tabTo("开启自动投标"));
  // Kept so that the view holding the focus before the dialog can be compared with the one holding
  // it afterwards.
  const auto opener = driver().focusedElement();
  ASSERT_TRUE(opener);
  ASSERT_TRUE(driver().pressKey(ui::KeyboardFocus::Key::activate));
  driver().runUntilIdle();
  ASSERT_TRUE(shownDialog());
  std::set<std::string> met;
  // Six steps go round the two buttons three times, so a focus that slips out at the end of a
  // round is caught.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(driver().pressKey(ui::KeyboardFocus::Key::tab));
    const auto at = driver().focusedElement();
    ASSERT_TRUE(at);
    EXPECT_TRUE(at->view->isDescendantOfView(shownDialog().get())) << at->label << " lies under the dialog";
    EXPECT_TRUE(ui::KeyboardFocus::shared().ringFrame()) << at->label;
    met.insert(at->label);
  }
  // The set drops repeats, so equality proves both that each button was reached and that nothing
  // else was.
  EXPECT_EQ(met, (std::set<std::string>{"取消", "同意"}));
  EXPECT_TRUE(ui::accessibilityModalView(ui::accessibilityWindows()) == shownDialog())
      << "the reader reads the dialog alone, and says it as it opens";
  ASSERT_TRUE(driver().pressKey(ui::KeyboardFocus::Key::escape));
  driver().runUntilIdle();
  EXPECT_FALSE(shownDialog());
  EXPECT_FALSE(tab_->backView()->superview());
  EXPECT_FALSE(tab_->autoSwitch()->isOn());
  const auto back = driver().focusedElement();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->view, opener->view) << "the focus is back on " << opener->label << ", not " << back->label;
}

TEST_F(ProfileViewControllerTest, TheSwitchNeverFlipsByItselfAndActsByTheMarkAndWhatItShows) {
  showLoggedIn();
  struct Case {
    bool mark;
    bool shownOn;
    const char* want;  // the message, or the dialog's title
  };
  // The mark and the switch disagree in the first two cases, and the tab then only reports what
  // the mark says: mark off with the switch shown on gives the closed message. With both off the
  // rules' dialog opens; with both on a request is sent, which the next test covers.
  const Case cases[] = {
      {false, true, "您已经关闭自动投标"},
      {true, false, "您已经开启自动投标"},
      {false, false, ZAlertView::kTitle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    backToTab();
    setMarks(true, c.mark);
    // Set directly and without update(), which would bring the switch back in line with the mark
    // and remove the disagreement.
    tab_->autoSwitch()->setOn(c.shownOn);
    // Clears earlier messages so that lastMessage() can report only what this tap caused.
    ui::MessageHUD::reset();
    ASSERT_TRUE(driver().tap("autoTender"));
    driver().runUntilIdle();
    EXPECT_EQ(tab_->autoSwitch()->isOn(), c.shownOn);
    if (std::string(c.want) == ZAlertView::kTitle) {
      ASSERT_TRUE(shownDialog());
      EXPECT_TRUE(driver().showsText(ZAlertView::kTitle));
      ASSERT_TRUE(driver().tap("取消"));
      EXPECT_FALSE(shownDialog());
      EXPECT_FALSE(tab_->backView()->superview());
      EXPECT_FALSE(presentedScreen());
    } else {
      EXPECT_EQ(lastMessage(), c.want);
    }
  }
  // Logged out on the record: the login screen.
  backToTab();
  UserInfoHolder::userInfo()->setIsLogin("");
  tab_->update();
  ASSERT_TRUE(driver().tap("autoTender"));
  driver().runUntilIdle();
  EXPECT_EQ(presentedTitle(), kLogin);
}

TEST_F(ProfileViewControllerTest, TheSwitchOffIsSentWithTheRecordsIds) {
  showLoggedIn();
  struct Case {
    const char* robotId;
    const char* message;
    bool markAfter;
  };
  // The server does not know setting 78, so the mark and the switch stay on; 77 is known and both
  // go off. The switch thus moves only on a successful answer.
  const Case cases[] = {{"78", "自动投标设置不存在", true}, {"77", "关闭自动投标成功", false}};
  std::size_t sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.robotId);
    backToTab();
    // Written after backToTab(), whose login and refresh would otherwise come later and could
    // replace the id.
    UserInfoHolder::userInfo()->setAuditmaticId(c.robotId);
    setMarks(true, true);
    tab_->update();
    ASSERT_TRUE(tab_->autoSwitch()->isOn());
    ASSERT_TRUE(driver().tap("autoTender"));
    // The loop has not run between the two taps, so the first request is still under way.
    ASSERT_TRUE(driver().tap("autoTender")) << "a second tap while the first is on its way sends nothing";
    ASSERT_TRUE(waitForRequests("1008", ++sent));
    // The wait above is met once the total is reached, so the exact count is what would reveal a
    // request from the second tap. The total is 1 after the first case and 2 after the second.
    EXPECT_EQ(server_->requestsWithOpt("1008").size(), sent);
    const auto request = server_->requestsWithOpt("1008").back();
    EXPECT_EQ(request.params.at("userId"), kUser);
    EXPECT_EQ(request.params.at("robotId"), c.robotId);
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_EQ(defaults().isAuditmaticStatu(), c.markAfter);
    EXPECT_EQ(tab_->autoSwitch()->isOn(), c.markAfter);
  }
}

TEST_F(ProfileViewControllerTest, ASwitchOffWithoutASettingIdSaysNothingAndWithoutNetworkSaysSo) {
  showLoggedIn();
  backToTab();
  setMarks(true, true);
  UserInfoHolder::userInfo()->setAuditmaticId("");
  tab_->update();
  ui::MessageHUD::reset();
  ASSERT_TRUE(driver().tap("autoTender"));
  driver().runUntilIdle();
  // Without a setting id the tap ends silently: no message appears, and the mark stays on.
  EXPECT_TRUE(ui::MessageHUD::history().empty());
  EXPECT_TRUE(defaults().isAuditmaticStatu());

  holdValidToken();
  net::Reachability::shared().forceState(false);
  UserInfoHolder::userInfo()->setAuditmaticId("77");
  tab_->update();
  ASSERT_TRUE(driver().tap("autoTender"));
  driver().runUntilIdle();
  EXPECT_EQ(lastMessage(), "无可用网络");
  EXPECT_TRUE(tab_->autoSwitch()->isOn());
  // Covers both taps of this test: neither the one without an id nor the one without a network
  // reached the server.
  EXPECT_TRUE(server_->requestsWithOpt("1008").empty());
}

TEST_F(ProfileViewControllerTest, AgreeingToTheRulesTestsTheRecordsBalance) {
  showLoggedIn();
  struct Case {
    const char* balance;
    bool opens;
  };
  // The limit is 200 and includes 200 itself, so 199.99 is refused. Text that does not begin with
  // a number, including empty text, counts as too low, while "1234.5元" passes on its leading
  // number.
  const Case cases[] = {{"199.99", false}, {"200", true}, {"", false}, {"abc", false}, {"1234.5元", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.balance);
    backToTab();
    setMarks(true, false);
    // Has to follow backToTab(), because the refresh made there brings back the sample balance of
    // 12580.50, which would pass the test in every case.
    UserInfoHolder::userInfo()->setAvailableBalance(c.balance);
    tab_->update();
    ui::MessageHUD::reset();
    ASSERT_TRUE(driver().tap("autoTender"));
    ASSERT_TRUE(driver().tap("同意"));
    driver().runUntilIdle();
    // The dialog and the view behind it go away whether or not the balance is enough.
    EXPECT_FALSE(shownDialog());
    EXPECT_FALSE(tab_->backView()->superview());
    auto page = presented<WebViewController>();
    EXPECT_EQ(page != nullptr, c.opens);
    if (page) {
      EXPECT_EQ(page->url(), server_->baseAddress() + "/front/account/saveOrUpdateRobot?id=10086");
    } else {
      EXPECT_EQ(lastMessage(), ProfileViewController::kLowBalance);
    }
  }
}

TEST_F(ProfileViewControllerTest, ActionsWithoutAControlOpenTheirScreensBehindTheirGates) {
  showLoggedIn();
  using Action = void (ProfileViewController::*)();
  struct Case {
    const char* name;
    Action action;
    const char* screen;
    bool askDeadlineOfRecord;  // the record-and-deadline gate, else the login state
  };
  // Every action runs twice: once with everything in order, and once with the record logged out.
  // The second run tells the two gates apart, since actions that ask only about the login state
  // still open their screen.
  const Case cases[] = {
      {"loginAction", &ProfileViewController::loginAction, ChangeIconViewController::kTitle, true},
      {"msgAction", &ProfileViewController::msgAction, "SystemMessageViewController", true},
      {"allRecordAction", &ProfileViewController::allRecordAction, "MyFinancialRecordVCtr", false},
      {"waltPlaceMoneyAction", &ProfileViewController::waltPlaceMoneyAction, "LookAllRecordVCtr", false},
      {"getClaimsAction", &ProfileViewController::getClaimsAction, "LookAllRecordVCtr", false},
      {"VipCardAction", &ProfileViewController::VipCardAction, "MyTaskVCtr", false},
      {"cheapCardAction", &ProfileViewController::cheapCardAction, "WelfareVCtr", false},
      {"collectPointAction", &ProfileViewController::collectPointAction, "QuendalMoneyVCtr", false},
      {"shareAwardAction", &ProfileViewController::shareAwardAction, "TuiJianViewController", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    backToTab();
    ((*tab_).*c.action)();
    driver().runUntilIdle();
    EXPECT_EQ(presentedTitle(), c.screen);
    backToTab();
    // Record logged out while the login state holds: only the record gate refuses.
    UserInfoHolder::userInfo()->setIsLogin("");
    tab_->update();
    ((*tab_).*c.action)();
    driver().runUntilIdle();
    EXPECT_EQ(presentedTitle(), c.askDeadlineOfRecord ? kLogin : c.screen);
  }
  // The records screens learn which kind to show.
  backToTab();
  Json given;
  // Takes the place of the real screen and captures the arguments it would be made with.
  ScreenFactory::setArgumentMaker(ScreenFactory::Screen::recordsByKind, [&](const Json& arguments) {
    given = arguments;
    return ui::ViewController::create();
  });
  tab_->alreadyRepayMoneyAction();
  // Read straight after the call without running the loop, so the screen must be made within the
  // action itself.
  EXPECT_EQ(given, (Json{{"OPT", "44"}, {"index", 3}}));
  closePresented();
  tab_->lookMyEquityAction();
  // This action opens nothing, even for a logged-in user.
  EXPECT_FALSE(presentedScreen());
}

TEST_F(ProfileViewControllerTest, TheSwitchOnShortcutAndTheRulesAlertTestTheBalance) {
  showLoggedIn();
  backToTab();
  setMarks(true, false);
  // A balance of 100 lies below the limit of 200. It stays in the record for the next two calls,
  // since nothing refreshes it in between.
  UserInfoHolder::userInfo()->setAvailableBalance("100");
  tab_->autoOpenOrNo();
  EXPECT_EQ(lastMessage(), ProfileViewController::kLowBalanceShortcut);
  setMarks(true, true);
  tab_->autoOpenOrNo();
  driver().runUntilIdle();
  EXPECT_FALSE(presentedScreen()) << "already on: nothing";
  setMarks(false, false);
  tab_->autoOpenOrNo();
  // The balance is still too low here, yet the escrow alert appears, so the escrow account is
  // asked about before the balance.
  EXPECT_EQ(alertTitle(), ProfileViewController::kEscrowTitle);
  // Removed so that the title read after creatAlView() cannot be that of the escrow alert.
  ui::AlertView::dismissAllForReset();

  setMarks(true, false);
  UserInfoHolder::userInfo()->setAvailableBalance("300");
  // Shows the rules as a platform alert instead of the tab's own dialog; agreeing leads through
  // the same balance test to the web page.
  tab_->creatAlView();
  ASSERT_EQ(alertTitle(), ZAlertView::kTitle);
  EXPECT_EQ(ui::AlertView::currentAlert()->message(), ProfileViewController::kAlertRules);
  ASSERT_TRUE(driver().tapAlertButton("同意"));
  driver().runUntilIdle();
  ASSERT_TRUE(presented<WebViewController>());
}

TEST_F(ProfileViewControllerTest, TheLoggedInTabMatchesItsPicture) {
  showLoggedIn();
  expectPicture("account_tab");
}

TEST_F(ProfileViewControllerTest, TheLoggedOutFaceMatchesItsPicture) {
  // The login state holds but the server knows no such user: the record stays empty and the tab shows
  // its logged-out face.
  logIn("99999");
  tab_ = showTab(1);
  EXPECT_EQ(tab_->Tel()->text(), "请登录");
  // The logged-out face comes from the empty record, while the login screen depends on the login
  // state, which still holds, so none is presented.
  EXPECT_FALSE(presentedScreen());
  expectPicture("account_tab_logged_out");
}

}  // namespace
