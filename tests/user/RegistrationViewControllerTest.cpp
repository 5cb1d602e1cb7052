/*
 * Takes the registration screen through its whole course against the test server: asking for a
 * code with opt 6005, registering with 1002 and the automatic login with 1001. Each step waits for
 * the one before, so a refusal or a failed local check shows as a later request that never goes
 * out. The other tests cover the countdown on the code button, the foldable referrer row, the
 * password's eye icon and the ways out of the screen. The shared fill() types into the fields and
 * puts the keyboard away before a button is tapped.
 */
#include "user/RegistrationViewController.h"

#include <gtest/gtest.h>

#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "platform/host/input/InputRouter.h"
#include "platform/net/Reachability.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/Responder.h"
#include "user/LoginViewController.h"
#include "user/RetrievePasswordViewController.h"
#include "user/SmsCountdown.h"
#include "user/UserScreenFixture.h"
#include "user/registerSuccessViewController.h"

namespace {

constexpr const char* kNewPhone = "13900000001";
constexpr const char* kPassword = "qinglan123";
constexpr const char* kCode = "123456";

class RegistrationViewControllerTest : public support::UserScreenFixture {
 protected:
  // Takes a screen prepared by the test when properties have to be set before it is presented, and
  // creates a plain one otherwise.
  std::shared_ptr<RegistrationViewController> open(
      std::shared_ptr<RegistrationViewController> screen = nullptr) {
    return present(screen ? screen : RegistrationViewController::create());
  }

  // An empty argument leaves its field untouched, so a test can fill the form in several steps.
  // The helper returns void because fatal assertions need that, and a failed one ends only the
  // helper.
  void fill(const std::shared_ptr<RegistrationViewController>& screen, const std::string& phone,
            const std::string& code, const std::string& password) {
    if (!phone.empty()) {
      ASSERT_TRUE(driver().type(screen->phoneWindow(), phone));
    }
    if (!code.empty()) {
      ASSERT_TRUE(driver().type(screen->verificationWindow(), code));
    }
    if (!password.empty()) {
      ASSERT_TRUE(driver().type(screen->passWindow(), password));
    }
    driver().dismissKeyboard();
  }

  std::string buttonTitle(const std::shared_ptr<RegistrationViewController>& screen) {
    return screen->verificationBtn()->currentTitle();
  }
};

TEST_F(RegistrationViewControllerTest, AcceptedRegistrationLogsInBehindTheScenesAndWelcomesTheUser) {
  auto screen = open();
  fill(screen, kNewPhone, "", "");
  ASSERT_TRUE(driver().tap(RegistrationViewController::kCodeTitle));
  ASSERT_TRUE(waitForRequests("6005"));
  const auto sms = server_->requestsWithOpt("6005").front();
  EXPECT_EQ(sms.params.at("type"), "2");
  EXPECT_EQ(sms.params.at("name"), kNewPhone);
  EXPECT_TRUE(showedMessage("验证码已发送"));

  fill(screen, "", kCode, kPassword);
  ASSERT_TRUE(driver().type(screen->refereeText(), "8866"));
  driver().dismissKeyboard();
  ASSERT_TRUE(driver().tap(RegistrationViewController::kRegisterTitle));
  ASSERT_TRUE(waitForRequests("1001"));
  // Two controllers on the stack are the registration screen and the welcome screen pushed after
  // the automatic login.
  ASSERT_TRUE(runUntil([&] { return presentedStack()->viewControllers().size() == 2; }));

  // No separate wait is needed for 1002, since the login request already seen goes out only after
  // the registration was accepted.
  const auto registration = server_->requestsWithOpt("1002").front();
  EXPECT_EQ(registration.params.at("name"), kNewPhone);
  EXPECT_EQ(registration.params.at("pwd"), cipherOf(kPassword));
  EXPECT_EQ(registration.params.at("recommendName"), "8866");
  EXPECT_EQ(registration.params.at("mobileCode"), kCode);
  const auto login = server_->requestsWithOpt("1001").front();
  EXPECT_EQ(login.params.at("name"), kNewPhone);
  EXPECT_EQ(login.params.at("pwd"), cipherOf(kPassword));
  EXPECT_EQ(login.params.at("deviceType"), "2");
  EXPECT_TRUE(showedMessage("注册成功"));

  // The remembered login is written as after a password login, with the new id and both forms of
  // the password, although no session is started.
  EXPECT_EQ(defaults().getDefaultUserId(), "10087");
  EXPECT_EQ(defaults().getDefaultAccount(), kNewPhone);
  EXPECT_EQ(defaults().getDefaultUserNoPassword(), kPassword);
  EXPECT_EQ(defaults().getDefaultUserPassword(), cipherOf(kPassword));
  // Only the login screen starts a session.
  EXPECT_TRUE(ZHttpService::isNotLogin());

  auto welcome =
      std::dynamic_pointer_cast<registerSuccessViewController>(presentedStack()->topViewController());
  ASSERT_TRUE(welcome);
  EXPECT_EQ(welcome->phoneNumber(), kNewPhone);
}

TEST_F(RegistrationViewControllerTest, LocalChecksStopTheRegistrationBeforeAnythingIsSent) {
  struct Case {
    const char* phone;
    const char* code;
    const char* password;
    const char* message;  // null: the registration goes out
  };
  // The phone number fails on a wrong first digit as well as on a missing last one. For the
  // password, 5 and 21 characters are refused, while 6 and 20 are the shortest and longest that go
  // out.
  const Case cases[] = {
      {"23900000001", kCode, kPassword, "请输入正确的手机号码"},
      {"1390000000", kCode, kPassword, "请输入正确的手机号码"},
      {kNewPhone, "", kPassword, "请输入验证码"},
      {kNewPhone, kCode, "", "密码有6-20位字符组成(不含空格)"},
      {kNewPhone, kCode, "12345", "密码有6-20位字符组成(不含空格)"},
      {kNewPhone, kCode, "123456789012345678901", "密码有6-20位字符组成(不含空格)"},
      {kNewPhone, kCode, "12 456", nullptr},
      {kNewPhone, kCode, "12345678901234567890", nullptr},
  };
  std::size_t sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.phone) + " / " + c.code + " / " + c.password);
    // Clears the last message, so that the text checked below belongs to this case.
    ui::MessageHUD::reset();
    auto screen = open();
    fill(screen, c.phone, c.code, c.password);
    ASSERT_TRUE(driver().tap(RegistrationViewController::kRegisterTitle));
    if (c.message) {
      driver().runUntilIdle();
      EXPECT_EQ(lastMessage(), c.message);
    } else {
      // Counts only the cases that get through the checks, so it is also the number of the request
      // to wait for.
      ++sent;
      ASSERT_TRUE(waitForRequests("1002", sent));
      EXPECT_EQ(server_->requestsWithOpt("1002").back().params.at("pwd"), cipherOf(c.password));
    }
    presenter_->dismissViewController(false);
  }
  // The total equals the accepted cases, which shows that none of the refused ones reached the
  // server.
  EXPECT_EQ(requestCount("1002"), sent);
}

TEST_F(RegistrationViewControllerTest, CodeButtonCountsDownFromOneHundredTwentySecondsWhateverTheAnswer) {
  auto screen = open();
  fill(screen, "13800000000", "", "");  // taken: the server refuses the code
  ASSERT_TRUE(driver().tap(RegistrationViewController::kCodeTitle));
  driver().runUntilIdle();
  // The countdown starts with the tap and does not wait for the server's answer. The button is
  // dimmed and takes no touches while it runs.
  EXPECT_EQ(buttonTitle(screen), "120秒后重新发送");
  EXPECT_FALSE(screen->verificationBtn()->isUserInteractionEnabled());
  EXPECT_DOUBLE_EQ(screen->verificationBtn()->alpha(), 0.4);
  ASSERT_TRUE(waitForRequests("6005"));
  // The refusal arrives while the button is counting and does not stop it.
  EXPECT_EQ(lastMessage(), "该手机号已注册");

  driver().advance(1);
  driver().runUntilIdle();
  EXPECT_EQ(buttonTitle(screen), "119秒后重新发送");
  // After 1 + 118 seconds one is left, and a single digit is written with a leading zero, "01".
  driver().advance(118);
  driver().runUntilIdle();
  EXPECT_EQ(buttonTitle(screen), "01秒后重新发送");
  // A second tap while counting does nothing.
  EXPECT_FALSE(driver().tryTap(screen->verificationBtn()));

  // The 120th second, 1 + 118 + 1, gives the button back its title, its touches and its full
  // opacity.
  driver().advance(1);
  driver().runUntilIdle();
  EXPECT_EQ(buttonTitle(screen), "发送验证码");
  EXPECT_TRUE(screen->verificationBtn()->isUserInteractionEnabled());
  EXPECT_DOUBLE_EQ(screen->verificationBtn()->alpha(), 1.0);
  EXPECT_EQ(requestCount("6005"), 1u);
}

TEST_F(RegistrationViewControllerTest, DismissedScreenIsFreedAtOnceWithItsCountdown) {
  auto screen = open();
  fill(screen, kNewPhone, "", "");
  ASSERT_TRUE(driver().tap(RegistrationViewController::kCodeTitle));
  driver().runUntilIdle();
  // The button is held separately, so its title can still be read after the screen is gone.
  auto button = screen->verificationBtn();
  presenter_->dismissViewController(false);
  std::weak_ptr<RegistrationViewController> gone = screen;
  // Drops the test's own reference. If the countdown or the pending request still held the screen,
  // the weak pointer would not expire.
  screen.reset();
  driver().runUntilIdle();
  EXPECT_TRUE(gone.expired());
  // The countdown went with its screen: the button it counted on is left as it was.
  driver().advance(120);
  driver().runUntilIdle();
  EXPECT_EQ(button->currentTitle(), "120秒后重新发送");
}

TEST_F(RegistrationViewControllerTest, BadPhoneOnTheCodeButtonStartsNoCountdown) {
  auto screen = open();
  fill(screen, "23900000001", "", "");
  ASSERT_TRUE(driver().tap(RegistrationViewController::kCodeTitle));
  driver().runUntilIdle();
  EXPECT_EQ(lastMessage(), "请输入正确的手机号码");
  EXPECT_EQ(buttonTitle(screen), RegistrationViewController::kCodeTitle);
  // Counts requests of every kind, so the phone check has to come before the screen contacts the
  // server at all.
  EXPECT_EQ(server_->requests().size(), 0u);
}

TEST_F(RegistrationViewControllerTest, RefusedRegistrationStoresNothingAndFreesTheButton) {
  auto screen = open();
  fill(screen, kNewPhone, "000000", kPassword);
  ASSERT_TRUE(driver().tap(RegistrationViewController::kRegisterTitle));
  // The button is off from the tap until the answer, which keeps a second tap from sending the
  // registration twice.
  EXPECT_FALSE(screen->signBtn()->isEnabled());
  ASSERT_TRUE(waitForRequests("1002"));
  EXPECT_EQ(lastMessage(), "验证码错误");
  EXPECT_TRUE(screen->signBtn()->isEnabled());
  EXPECT_EQ(requestCount("1001"), 0u);
  // Nothing was remembered before this test, so the getters must hold no value. An empty string
  // would mean that the screen had written something.
  EXPECT_FALSE(defaults().getDefaultAccount());
  EXPECT_FALSE(defaults().getDefaultUserPassword());
  EXPECT_EQ(driver().topController(), screen);
}

TEST_F(RegistrationViewControllerTest, RefusedAutomaticLoginForgetsTheRememberedLogin) {
  // An older login of another account is stored first, so the checks can tell a wiped login from
  // one that was never there.
  defaults().setDefaultAccount("13800000000");
  defaults().setDefaultUserNoPassword("old");
  defaults().setDefaultUserId("10086");
  logIn("10086");
  // Only the automatic login is refused. The registration before it succeeds, yet the user stays
  // on this screen and the earlier login is emptied along with its session.
  server_->enqueue("1001", {.answer = Json{{"error", 1}}});
  auto screen = open();
  fill(screen, kNewPhone, kCode, kPassword);
  ASSERT_TRUE(driver().tap(RegistrationViewController::kRegisterTitle));
  ASSERT_TRUE(waitForRequests("1001"));
  EXPECT_EQ(lastMessage(), "服务器繁忙,请稍后再试");
  EXPECT_EQ(defaults().getDefaultAccount(), "");
  EXPECT_EQ(defaults().getDefaultUserNoPassword(), "");
  EXPECT_EQ(defaults().getDefaultUserId(), "");
  EXPECT_TRUE(ZHttpService::isNotLogin());
  EXPECT_EQ(driver().topController(), screen);
  EXPECT_TRUE(screen->signBtn()->isEnabled());
}

TEST_F(RegistrationViewControllerTest, UnreachableNetworkAndUnencipherablePasswordSendNothing) {
  auto screen = open();
  fill(screen, kNewPhone, kCode, kPassword);
  holdValidToken();
  net::Reachability::shared().forceState(false);
  ASSERT_TRUE(driver().tap(RegistrationViewController::kRegisterTitle));
  driver().runUntilIdle();
  EXPECT_EQ(lastMessage(), "无可用网络");
  EXPECT_TRUE(screen->signBtn()->isEnabled());

  // The network comes back before the cipher is broken, so the second message can come only from
  // the failed encipherment. The fields keep their contents between the two attempts.
  net::Reachability::shared().forceState(true);
  breakFieldCipher();
  ASSERT_TRUE(driver().tap(RegistrationViewController::kRegisterTitle));
  driver().runUntilIdle();
  EXPECT_EQ(lastMessage(), "密码加密失败,请重试");
  EXPECT_EQ(server_->requests().size(), 0u);
}

TEST_F(RegistrationViewControllerTest, ReferralLinkLocksTheReferrerAndBackDismisses) {
  auto screen = RegistrationViewController::create();
  // Both values are set before the screen is presented, so it comes up with the referrer filled in
  // and locked.
  screen->setDddd(1);
  screen->setStringID("8866");
  open(screen);
  EXPECT_EQ(screen->refereeText()->text(), "8866");
  EXPECT_FALSE(screen->refereeText()->isEnabled());
  EXPECT_FALSE(driver().tryTap(screen->refereeText()));
  tapBackItem();
  // As the first screen of its stack, the registration has nothing to pop to, so back dismisses
  // the whole presentation.
  EXPECT_EQ(presenter_->presentedViewController(), nullptr);
}

TEST_F(RegistrationViewControllerTest, CollapsedReferrerRowKeepsItsCodeAndStillSendsIt) {
  auto screen = open();
  // A wrong code keeps the screen up after the registration.
  fill(screen, kNewPhone, "000000", kPassword);
  // Typed before the row is folded, so the request below shows that hiding the field does not drop
  // its text.
  ASSERT_TRUE(driver().type(screen->refereeText(), "77"));
  driver().dismissKeyboard();
  const double signY = screen->signBtn()->frame().origin.y;
  const double toggleY = screen->refereeToggle()->frame().origin.y;

  ASSERT_TRUE(driver().tap(screen->refereeToggle()));
  EXPECT_FALSE(screen->isOpen());
  // The box shrinks by 183 - 137 = 46, while the button and the toggle below it move up by 45. The
  // two distances are separate values.
  EXPECT_DOUBLE_EQ(screen->backView()->frame().height(), 137);
  EXPECT_DOUBLE_EQ(screen->signBtn()->frame().origin.y, signY - 45);
  EXPECT_DOUBLE_EQ(screen->refereeToggle()->frame().origin.y, toggleY - 45);
  EXPECT_EQ(screen->refereeToggle()->iconImg()->image()->name(), "down");
  EXPECT_FALSE(driver().isVisible(*screen->refereeText()));

  ASSERT_TRUE(driver().tap(RegistrationViewController::kRegisterTitle));
  ASSERT_TRUE(waitForRequests("1002"));
  EXPECT_EQ(server_->requestsWithOpt("1002").front().params.at("recommendName"), "77");

  ASSERT_TRUE(driver().tap(screen->refereeToggle()));
  EXPECT_TRUE(screen->isOpen());
  EXPECT_DOUBLE_EQ(screen->backView()->frame().height(), 183);
  // Unfolding must bring the button back to exactly where it started, so repeated toggling does
  // not let the layout drift.
  EXPECT_DOUBLE_EQ(screen->signBtn()->frame().origin.y, signY);
  EXPECT_EQ(screen->refereeToggle()->iconImg()->image()->name(), "Double-Arrow");
}

TEST_F(RegistrationViewControllerTest, EyeShowsAndHidesThePasswordButNotWhileItsKeyboardIsUp) {
  auto screen = open();
  fill(screen, "", "", kPassword);
  EXPECT_TRUE(screen->passWindow()->isSecureTextEntry());
  EXPECT_EQ(screen->seeBtn()->imageForState(ui::ControlState::normal)->name(), "conceal");

  // rightImage() is asked for again at each step, because decorating the field puts a new icon
  // view in place of the old one.
  ASSERT_TRUE(driver().tap(screen->passWindow()->rightImage()));
  EXPECT_FALSE(screen->passWindow()->isSecureTextEntry());
  EXPECT_EQ(screen->passWindow()->rightImage()->imageForState(ui::ControlState::normal)->name(),
            "Seepassword");
  EXPECT_EQ(screen->passWindow()->displayedText(), kPassword);

  ASSERT_TRUE(driver().tap(screen->passWindow()->rightImage()));
  EXPECT_TRUE(screen->passWindow()->isSecureTextEntry());
  EXPECT_EQ(screen->passWindow()->rightImage()->imageForState(ui::ControlState::normal)->name(), "conceal");

  // type() leaves the keyboard up, and with it the password field stays the one being edited.
  ASSERT_TRUE(driver().type(screen->passWindow(), "x"));
  ASSERT_TRUE(screen->passWindow()->isFirstResponder());
  // While it is edited the clear button stands beside the eye, not over it.
  ASSERT_TRUE(screen->passWindow()->isShowingClearButton());
  const ui::Rect clear = screen->passWindow()->clearButtonRectForBounds(screen->passWindow()->bounds());
  // Negative insets enlarge the rectangle by 5 on each side, so the clear button must keep more
  // than a bare gap from the eye.
  EXPECT_FALSE(clear.insetBy(-5, -5).intersects(screen->passWindow()->rightImage()->frame()));
  // The result of the tap is not checked, since what counts is that the password stays hidden
  // while it is edited. The same tap works again once the keyboard is gone.
  driver().tap(screen->passWindow()->rightImage());
  EXPECT_TRUE(screen->passWindow()->isSecureTextEntry());
  driver().dismissKeyboard();
  ASSERT_TRUE(driver().tap(screen->passWindow()->rightImage()));
  EXPECT_FALSE(screen->passWindow()->isSecureTextEntry());
}

TEST_F(RegistrationViewControllerTest, LinksOpenLoginAndRecovery) {
  auto screen = open();
  ASSERT_TRUE(driver().tap("已有账号"));
  driver().runUntilIdle();
  EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(presentedStack()->topViewController()));
  // The login was pushed onto the same stack, so it is popped to bring the registration back for
  // the second link.
  presentedStack()->popViewControllerAnimated(false);
  driver().runUntilIdle();

  ASSERT_TRUE(driver().tap("忘记密码?"));
  driver().runUntilIdle();
  // Recovery is presented over the screen in a navigation controller of its own instead of being
  // pushed, so it is looked up on the screen and not on the stack.
  auto recovery = std::dynamic_pointer_cast<ui::NavigationController>(screen->presentedViewController());
  ASSERT_TRUE(recovery);
  EXPECT_TRUE(std::dynamic_pointer_cast<RetrievePasswordViewController>(recovery->viewControllers().front()));
}

TEST_F(RegistrationViewControllerTest, OnTheSmallScreenTheBoxMovesUpForTheReferrerKeyboard) {
  // The size has to be set before the screen is opened, so that it is laid out for the small
  // display from the start.
  ui::Screen::main().setSize({320, 480});
  auto screen = open();
  ASSERT_TRUE(driver().tap(screen->refereeText()));
  driver().runUntilIdle();
  EXPECT_DOUBLE_EQ(screen->backView()->frame().origin.y, 13.5);
}

// A person typing the password at the desktop presses Enter, which moves the editing on to the digits-only
// referrer code while they go on typing: the notice that the code refuses a letter quotes none of it.
TEST_F(RegistrationViewControllerTest, APasswordTypedOnPastEnterIsNeverQuotedByTheReferrersNotice) {
  auto screen = open();
  host::InputRouter input;
  // Typing an empty text enters nothing but puts the editing into the password field, where the
  // characters committed below then go.
  ASSERT_TRUE(driver().type(screen->passWindow(), ""));
  // Characters are committed one at a time, as separate key presses would be.
  for (char c : std::string("qinglan")) input.commitText(std::string(1, c));
  ASSERT_TRUE(input.pressKey(host::InputRouter::Key::enter));
  ASSERT_EQ(ui::Responder::currentFirstResponder(), screen->refereeText().get());
  // The z is refused and brings up the notice. The digits 1, 2 and 3 would be accepted by this
  // field, but they come while the notice stands, so the field stays empty.
  for (char c : std::string("z123")) input.commitText(std::string(1, c));
  auto notice = input.refusalNotice();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->message(), "这一栏只收数字，刚才输入的字符没有输入。");
  EXPECT_TRUE(driver().showsText("这一栏只收数字，刚才输入的字符没有输入。"));
  EXPECT_EQ(screen->refereeText()->text(), "") << "nothing typed while the notice stands goes in";
  // The password holds exactly what was typed before Enter, so nothing typed later has found its
  // way back into it.
  EXPECT_EQ(screen->passWindow()->text(), "qinglan");
}

}  // namespace
