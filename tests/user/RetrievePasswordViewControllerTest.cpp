/*
 * Drives both password recovery screens by typing and tapping against the loopback server, then
 * checks the requests sent, the messages shown and the settings stored. In the first step an
 * accepted code request, opt 6005, stores the number under kPhoneKey, and the next button hands
 * number and code to the second screen. The second step sends the reset, opt 1004, taking the
 * number from kPhoneKey. Its tests therefore seed that setting themselves, because their fixture
 * pushes the screen without requesting a code.
 */
#include "user/RetrievePasswordViewController.h"

#include <gtest/gtest.h>

#include "platform/net/Reachability.h"
#include "user/LoginViewController.h"
#include "user/RetrieveThreeViewController.h"
#include "user/UserScreenFixture.h"

namespace {

// Passes the code button's number check, and the server accepts it, whereas 13700000000 passes the
// same check but is refused as unregistered.
constexpr const char* kPhone = "13800000000";

class RetrievePasswordViewControllerTest : public support::UserScreenFixture {
 protected:
  // Each call builds a new presenter and window through present(), so a test can open the screen
  // again after dismissing the last one.
  std::shared_ptr<RetrievePasswordViewController> open() {
    return present(RetrievePasswordViewController::create());
  }

  // Empty text leaves the field untouched. A failed ASSERT_TRUE leaves only this helper, not the
  // calling test, so the test would go on with the keyboard still up.
  void typeInto(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
    if (!text.empty()) {
      ASSERT_TRUE(driver().type(field, text));
    }
    driver().dismissKeyboard();
  }

  // Reads the settings store anew on each call; the optional is empty as long as no number has
  // been stored.
  std::optional<std::string> storedPhone() {
    return store::SettingsStore::standard().string(RetrievePasswordViewController::kPhoneKey);
  }
};

TEST_F(RetrievePasswordViewControllerTest, AcceptedCodeRemembersTheNumberAndOpensTheSecondStep) {
  auto screen = open();
  typeInto(screen->phoneWindow(), kPhone);
  ASSERT_TRUE(driver().tap(RetrievePasswordViewController::kCodeTitle));
  // Also lets the answer arrive, so the message, the flag and the stored number can be read right
  // after it. The assertion guards front() below, which needs at least one request.
  ASSERT_TRUE(waitForRequests("6005"));
  const auto request = server_->requestsWithOpt("6005").front();
  EXPECT_EQ(request.params.at("name"), kPhone);
  // Unlike registration, recovery sends no type.
  EXPECT_EQ(request.params.count("type"), 0u);
  EXPECT_EQ(lastMessage(), "发送成功");
  EXPECT_TRUE(screen->isSuccess());
  EXPECT_EQ(storedPhone(), kPhone);
  // No time has been advanced yet, so the countdown still shows its starting value of 120.
  EXPECT_EQ(screen->verificationBtn()->currentTitle(), "120秒后重新发送");

  typeInto(screen->verificationWindow(), "123456");
  ASSERT_TRUE(driver().tap(RetrievePasswordViewController::kNextTitle));
  driver().runUntilIdle();
  // The cast gives null if the first step is still on top, so the assertion below proves the push
  // as well as the type.
  auto next = std::dynamic_pointer_cast<RetrieveThreeViewController>(presentedStack()->topViewController());
  ASSERT_TRUE(next);
  EXPECT_EQ(next->phoneNum(), kPhone);
  EXPECT_EQ(next->code(), "123456");
}

TEST_F(RetrievePasswordViewControllerTest, NumberEditedBeforeTheCodeAnswerIsNotTheOneRemembered) {
  // Holds the answer back for half a second, which leaves room to edit the field between the
  // request and its answer.
  server_->enqueue("6005", {.delaySeconds = 0.5});
  auto screen = open();
  typeInto(screen->phoneWindow(), kPhone);
  ASSERT_TRUE(driver().tap(RetrievePasswordViewController::kCodeTitle));
  // The code is on its way to kPhone while the user keeps typing.
  typeInto(screen->phoneWindow(), "9");
  // A plain run until idle might end before the delayed answer, so this polls for the flag that an
  // accepted code sets.
  ASSERT_TRUE(runUntil([&] { return screen->isSuccess(); }));
  EXPECT_EQ(server_->requestsWithOpt("6005").front().params.at("name"), kPhone);
  // Reading the field when the answer arrives, instead of keeping the number that was sent, would
  // fail here.
  EXPECT_EQ(storedPhone(), kPhone);
}

TEST_F(RetrievePasswordViewControllerTest, NextStepChecksItsInputAndAnAcceptedCode) {
  struct Case {
    const char* phone;
    const char* code;
    const char* message;
  };
  // No code was accepted on this screen, so well-formed input still lacks one.
  const Case cases[] = {
      {kPhone, "123", "输入的信息有误，请重新输入!"}, {"1380000000", "123456", "输入的信息有误，请重新输入!"},
      {"", "", "输入的信息有误，请重新输入!"},        {kPhone, "1234", "请获取验证码"},
      {"23800000000", "123456", "请获取验证码"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.phone) + " / " + c.code);
    auto screen = open();
    typeInto(screen->phoneWindow(), c.phone);
    typeInto(screen->verificationWindow(), c.code);
    ASSERT_TRUE(driver().tap(RetrievePasswordViewController::kNextTitle));
    driver().runUntilIdle();
    EXPECT_EQ(lastMessage(), c.message);
    // One controller means the first step is still the root and nothing was pushed.
    EXPECT_EQ(presentedStack()->viewControllers().size(), 1u);
    presenter_->dismissViewController(false);
  }
}

TEST_F(RetrievePasswordViewControllerTest, RefusedCodeStillCountsDownAndKeepsTheStepClosed) {
  auto screen = open();
  typeInto(screen->phoneWindow(), "13700000000");
  ASSERT_TRUE(driver().tap(RetrievePasswordViewController::kCodeTitle));
  ASSERT_TRUE(waitForRequests("6005"));
  EXPECT_EQ(lastMessage(), "该手机号未注册");
  EXPECT_FALSE(screen->isSuccess());
  EXPECT_FALSE(storedPhone());
  // The countdown starts at 120 even though the code was refused: 60 seconds leave 60 on the
  // button, and 60 more bring back the idle title.
  driver().advance(60);
  driver().runUntilIdle();
  EXPECT_EQ(screen->verificationBtn()->currentTitle(), "60秒后重新发送");
  driver().advance(60);
  driver().runUntilIdle();
  EXPECT_EQ(screen->verificationBtn()->currentTitle(), "发送验证码");

  // Number and code are now both well formed, so only the missing accepted code can stop the next
  // step.
  typeInto(screen->verificationWindow(), "123456");
  ASSERT_TRUE(driver().tap(RetrievePasswordViewController::kNextTitle));
  driver().runUntilIdle();
  EXPECT_EQ(lastMessage(), "请获取验证码");
}

TEST_F(RetrievePasswordViewControllerTest, BadPhoneSendsNothingAndNoNetworkIsSaid) {
  auto screen = open();
  typeInto(screen->phoneWindow(), "23800000000");
  ASSERT_TRUE(driver().tap(RetrievePasswordViewController::kCodeTitle));
  driver().runUntilIdle();
  EXPECT_EQ(lastMessage(), "请输入正确的手机号码");
  EXPECT_EQ(screen->verificationBtn()->currentTitle(), RetrievePasswordViewController::kCodeTitle);
  // Counts requests of every kind, so a token request sent ahead of the refused one would also
  // fail this.
  EXPECT_EQ(server_->requests().size(), 0u);

  presenter_->dismissViewController(false);
  screen = open();
  typeInto(screen->phoneWindow(), kPhone);
  holdValidToken();
  net::Reachability::shared().forceState(false);
  ASSERT_TRUE(driver().tap(RetrievePasswordViewController::kCodeTitle));
  driver().runUntilIdle();
  EXPECT_EQ(lastMessage(), "无可用网络");
  EXPECT_FALSE(screen->isSuccess());
}

TEST_F(RetrievePasswordViewControllerTest, BackClosesThePresentedStack) {
  // The recovery screen is the root of its stack, so its back item has to dismiss the whole
  // navigation controller, not pop a screen.
  open();
  tapBackItem();
  EXPECT_EQ(presenter_->presentedViewController(), nullptr);
}

class RetrieveThreeViewControllerTest : public support::UserScreenFixture {
 protected:
  // Presents a first step only to have a stack to push onto. Number and code are set before the
  // push, so they are in place when the screen appears, and the stack then holds two controllers.
  std::shared_ptr<RetrieveThreeViewController> open(const std::string& phone = kPhone,
                                                    const std::string& code = "123456") {
    auto first = RetrievePasswordViewController::create();
    present(first);
    auto screen = RetrieveThreeViewController::create();
    screen->setPhoneNum(phone);
    screen->setCode(code);
    presentedStack()->pushViewController(screen, false);
    driver().runUntilIdle();
    return screen;
  }

  // Returns right after the tap without waiting for an answer; each test waits in the way its case
  // needs.
  void submit(const std::shared_ptr<RetrieveThreeViewController>& screen, const std::string& password) {
    if (!password.empty()) {
      ASSERT_TRUE(driver().type(screen->passWindow(), password));
    }
    driver().dismissKeyboard();
    ASSERT_TRUE(driver().tap(RetrieveThreeViewController::kSubmitTitle));
  }
};

TEST_F(RetrieveThreeViewControllerTest, AcceptedResetRemembersTheNewLoginAndShowsTheLoginScreen) {
  store::SettingsStore::standard().setString(RetrievePasswordViewController::kPhoneKey, kPhone);
  // The old cipher and picture are set so that the test can see the reset clear them.
  defaults().setDefaultUserPassword("OLD-CIPHER");
  defaults().setDefaultHeaderImageUrl("/images/head/10086.png");
  auto screen = open();
  EXPECT_EQ(screen->nameWindow()->text(), kPhone);
  EXPECT_FALSE(screen->nameWindow()->isEnabled());
  submit(screen, "newpass456");
  ASSERT_TRUE(waitForRequests("1004"));
  const auto request = server_->requestsWithOpt("1004").front();
  EXPECT_EQ(request.params.at("name"), kPhone);
  // The password travels enciphered, while the plain text is what the defaults keep for filling in
  // the login screen.
  EXPECT_EQ(request.params.at("newpwd"), cipherOf("newpass456"));
  EXPECT_EQ(request.params.at("mobileCode"), "123456");
  EXPECT_EQ(lastMessage(), "密码修改成功");
  EXPECT_EQ(defaults().getDefaultAccount(), kPhone);
  EXPECT_EQ(defaults().getDefaultUserNoPassword(), "newpass456");
  EXPECT_EQ(defaults().getDefaultUserPassword(), "");
  EXPECT_EQ(defaults().getDefaultHeaderImageUrl(), "");

  // The login screen comes 0.6 seconds later, above both recovery screens, filled in.
  driver().advance(0.5);
  EXPECT_EQ(presentedStack()->viewControllers().size(), 2u);
  driver().advance(0.1);
  driver().runUntilIdle();
  const auto& stack = presentedStack()->viewControllers();
  ASSERT_EQ(stack.size(), 3u);
  auto login = std::dynamic_pointer_cast<LoginViewController>(stack.back());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->nameWindow()->text(), kPhone);
  EXPECT_EQ(login->passWindow()->text(), "newpass456");
}

TEST_F(RetrieveThreeViewControllerTest, ResetNamesTheNumberTheCodeWentToNotTheEditedOne) {
  store::SettingsStore::standard().setString(RetrievePasswordViewController::kPhoneKey, kPhone);
  // The setting and the screen now hold different numbers: the request must name the one in the
  // setting, and the remembered account is the one given to the screen.
  auto screen = open("13800000009");
  submit(screen, "newpass456");
  ASSERT_TRUE(waitForRequests("1004"));
  EXPECT_EQ(server_->requestsWithOpt("1004").front().params.at("name"), kPhone);
  EXPECT_EQ(defaults().getDefaultAccount(), "13800000009");
}

TEST_F(RetrieveThreeViewControllerTest, PasswordLengthIsCheckedBeforeSending) {
  store::SettingsStore::standard().setString(RetrievePasswordViewController::kPhoneKey, kPhone);
  struct Case {
    const char* password;
    bool sent;
  };
  // The accepted length runs from 6 to 20 characters inclusive: 5 and 21 are refused, 6 and 20 are
  // sent.
  const Case cases[] = {{"12345", false},
                        {"123456789012345678901", false},
                        {"", false},
                        {"123456", true},
                        {"12345678901234567890", true}};
  // A running total, because the server keeps the requests of earlier cases: the fourth case waits
  // for one request and the fifth for two.
  std::size_t sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    // Without this, a refused case could pass on the message left by the case before it.
    ui::MessageHUD::reset();
    auto screen = open();
    submit(screen, c.password);
    if (c.sent) {
      ASSERT_TRUE(waitForRequests("1004", ++sent));
    } else {
      driver().runUntilIdle();
      EXPECT_EQ(lastMessage(), "密码格式有误，请重新输入！");
    }
    presenter_->dismissViewController(false);
  }
  // Catches a refused case that showed its message but sent the request all the same.
  EXPECT_EQ(requestCount("1004"), sent);
}

TEST_F(RetrieveThreeViewControllerTest, RefusedResetKeepsTheScreenAndTheStoredLogin) {
  store::SettingsStore::standard().setString(RetrievePasswordViewController::kPhoneKey, kPhone);
  defaults().setDefaultAccount("13800000001");
  // The server answers this code with a refusal, which is what the test needs.
  auto screen = open(kPhone, "000000");
  submit(screen, "newpass456");
  ASSERT_TRUE(waitForRequests("1004"));
  EXPECT_EQ(lastMessage(), "验证码错误");
  // Longer than the 0.6 seconds after which an accepted reset opens the login screen, so one
  // scheduled by mistake would be on top by now.
  driver().advance(1);
  driver().runUntilIdle();
  EXPECT_EQ(presentedStack()->topViewController(), screen);
  EXPECT_EQ(defaults().getDefaultAccount(), "13800000001");
}

TEST_F(RetrieveThreeViewControllerTest, SubmitWaitsForTheAnswerBeforeItTakesAnotherTap) {
  store::SettingsStore::standard().setString(RetrievePasswordViewController::kPhoneKey, kPhone);
  server_->enqueue("1004", {.delaySeconds = 0.5});
  auto screen = open();
  submit(screen, "newpass456");
  // The answer is still half a second away, so the button must not take the tap; tryTap reports
  // that as false.
  EXPECT_FALSE(driver().tryTap(RetrieveThreeViewController::kSubmitTitle));
  ASSERT_TRUE(waitForRequests("1004"));
  ASSERT_TRUE(runUntil([&] { return lastMessage() == "密码修改成功"; }));
  EXPECT_EQ(requestCount("1004"), 1u);
}

TEST_F(RetrieveThreeViewControllerTest, UnencipherablePasswordIsNeverSent) {
  store::SettingsStore::standard().setString(RetrievePasswordViewController::kPhoneKey, kPhone);
  auto screen = open();
  // Has to come before the submit, since the password is enciphered when it is sent.
  breakFieldCipher();
  submit(screen, "newpass456");
  driver().runUntilIdle();
  EXPECT_EQ(lastMessage(), "密码加密失败,请重试");
  EXPECT_EQ(server_->requests().size(), 0u);
}

}  // namespace
