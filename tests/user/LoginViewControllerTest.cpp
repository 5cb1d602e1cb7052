#include "user/LoginViewController.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "platform/net/Reachability.h"
#include "platform/services/PushService.h"
#include "platform/testing/ImageCompare.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/ProgressHUD.h"
#include "user/MemberProtocolViewController.h"
#include "user/RegistrationViewController.h"
#include "user/RetrievePasswordViewController.h"
#include "user/UserScreenFixture.h"

namespace {

constexpr const char* kPhone = "13800000000";
constexpr const char* kPassword = "qinglan123";

class LoginViewControllerTest : public support::UserScreenFixture {
 protected:
  void SetUp() override {
    UserScreenFixture::SetUp();
    // The push service is one shared object. Ids bound by one test would travel with the next
    // test's login, so it is reset before and after each.
    services::PushService::shared().reset();
  }
  void TearDown() override {
    services::PushService::shared().reset();
    UserScreenFixture::TearDown();
  }

  std::shared_ptr<LoginViewController> open() { return present(LoginViewController::create()); }

  // Typing adds to what a field holds, and an empty argument leaves the field alone, so values
  // filled in from a remembered login survive. The name goes first because editing it empties the
  // password.
  void typeLogin(const std::shared_ptr<LoginViewController>& screen, const std::string& name,
                 const std::string& password) {
    if (!name.empty()) {
      ASSERT_TRUE(driver().type(screen->nameWindow(), name));
    }
    if (!password.empty()) {
      ASSERT_TRUE(driver().type(screen->passWindow(), password));
    }
  }

  // A failed assertion returns from this helper only and the test runs on. A caller that depends
  // on the session therefore asserts isLogin() itself before it reads the record.
  void logInThroughTheScreen(const std::shared_ptr<LoginViewController>& screen, const std::string& name,
                             const std::string& password) {
    typeLogin(screen, name, password);
    // What is painted of the secure field is dots only.
    const auto texts = driver().visibleTexts();
    EXPECT_EQ(std::find(texts.begin(), texts.end(), password), texts.end());
    ASSERT_TRUE(driver().tap(LoginViewController::kLoginTitle));
    ASSERT_TRUE(waitForRequests("1001"));
  }
};

TEST_F(LoginViewControllerTest, AcceptedLoginStoresTheSessionAndClosesThePresentedStack) {
  auto screen = open();
  logInThroughTheScreen(screen, kPhone, kPassword);
  // Read before the clock is moved on, because the session's end is expected exactly one hour,
  // 3600 seconds, after the answer.
  const double answeredAt = clock().now();

  const auto request = server_->requestsWithOpt("1001").front();
  EXPECT_EQ(request.params.at("name"), kPhone);
  // The password travels enciphered. The comparison works because the cipher gives the same text
  // for the same input.
  EXPECT_EQ(request.params.at("pwd"), cipherOf(kPassword));
  EXPECT_EQ(request.params.at("deviceType"), "2");
  // The push service has not bound this device: its empty ids are not sent at all.
  EXPECT_EQ(request.params.count("userId"), 0u);
  EXPECT_EQ(request.params.count("channelId"), 0u);

  EXPECT_TRUE(ZHttpService::isLogin());
  EXPECT_DOUBLE_EQ(defaults().isloginTimeoutTime(), answeredAt + 3600);
  EXPECT_EQ(defaults().getDefaultUserId(), "10086");
  EXPECT_EQ(defaults().getDefaultAccount(), kPhone);
  // Both forms are kept: the plain one fills the next login screen, the enciphered one is what the
  // password check before a pattern change compares with.
  EXPECT_EQ(defaults().getDefaultUserNoPassword(), kPassword);
  EXPECT_EQ(defaults().getDefaultUserPassword(), cipherOf(kPassword));
  EXPECT_EQ(UserInfoHolder::userInfo()->userId(), "10086");
  EXPECT_EQ(UserInfoHolder::userInfo()->isLogin(), "1");
  EXPECT_FALSE(screen->isLoading());
  EXPECT_EQ(presenter_->presentedViewController(), nullptr);

  // Neither password, plain or enciphered, is a plain stored value.
  auto& settings = store::SettingsStore::standard();
  for (const auto& key : settings.keys()) {
    const auto value = settings.string(key).value_or(std::string());
    // A search inside the value, not a comparison, so that a password embedded in a longer text is
    // found too.
    EXPECT_EQ(value.find(kPassword), std::string::npos) << key;
    EXPECT_EQ(value.find(cipherOf(kPassword)), std::string::npos) << key;
  }
}

// The answer carries the user's record, as the refresh does: the screens shown as the login closes
// find the name, the figures and the escrow-account mark before any refresh answers.
TEST_F(LoginViewControllerTest, TheLoginsAnswerFillsTheRecordAndTheEscrowMark) {
  struct Case {
    const char* phone;
    const char* name;
    const char* balance;
    const char* corpus;
    bool escrow;
  };
  const Case cases[] = {
      {kPhone, "青岚用户8866", "12580.50", "20000.00", true},
      {"13900000001", "新用户0001", "0.00", "0.00", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phone);
    // A mark left from before is replaced by the answer's.
    defaults().setBankAccount(!c.escrow);
    // Takes away an announcement left from before, so that the one read below belongs to this
    // login.
    ui::takeAccessibilityAnnouncement();
    auto screen = open();
    // The second round opens with the first round's phone filled in; without this the new number
    // would be added to its end.
    screen->nameWindow()->setText("");
    logInThroughTheScreen(screen, c.phone, kPassword);
    ASSERT_TRUE(ZHttpService::isLogin());
    const auto record = UserInfoHolder::userInfo();
    EXPECT_EQ(record->userName(), c.name);
    // A screen reader is told who is in by the name the account tab shows.
    EXPECT_EQ(ui::takeAccessibilityAnnouncement(), std::string(LoginViewController::kLoggedIn) + c.name);
    EXPECT_EQ(record->availableBalance(), c.balance);
    EXPECT_EQ(record->receive_corpus(), c.corpus);
    // The mark was set to the opposite beforehand, so both rounds prove a write: false turns true
    // for the first user, true turns false for the second.
    EXPECT_EQ(defaults().isBankAccount(), c.escrow);
    EXPECT_EQ(defaults().getDefaultUserAccound(), c.balance);
    EXPECT_TRUE(server_->requestsWithOpt("1009").empty()) << "the screen asks for no refresh itself";
    driver().advance(1);
  }
}

TEST_F(LoginViewControllerTest, LoginPushedOverRegistrationClosesTheWholeStack) {
  present(RegistrationViewController::create());
  ASSERT_TRUE(driver().tap("已有账号"));
  driver().runUntilIdle();
  auto login = std::dynamic_pointer_cast<LoginViewController>(presentedStack()->topViewController());
  ASSERT_TRUE(login);
  logInThroughTheScreen(login, kPhone, kPassword);
  // The login is the second controller of the presented stack here. Popping it alone would leave
  // the registration on screen, and this wait would fail.
  ASSERT_TRUE(runUntil([&] { return presenter_->presentedViewController() == nullptr; }));
  EXPECT_TRUE(ZHttpService::isLogin());
}

TEST_F(LoginViewControllerTest, BoundPushServiceIdsTravelWithTheLogin) {
  auto& push = services::PushService::shared();
  push.registerWithLaunchOptions(Json::object(), "key", services::PushMode::development, false);
  push.registerDeviceToken("0a1b2c");
  push.bindChannelWithCompleteHandler([](const std::optional<Json>&) {});
  // Binding finishes later than the call. A login sent before the ids are there would go out
  // without them.
  ASSERT_TRUE(runUntil([&] { return push.getUserId().has_value(); }));

  logInThroughTheScreen(open(), kPhone, kPassword);
  const auto request = server_->requestsWithOpt("1001").front();
  EXPECT_EQ(request.params.at("userId"), *push.getUserId());
  EXPECT_EQ(request.params.at("channelId"), *push.getChannelId());
}

TEST_F(LoginViewControllerTest, RefusedLoginShowsTheMessageAndLeavesNoHalfSession) {
  struct Case {
    Json answer;
    const char* message;
  };
  // The first answer brings its own text. The second has no msg and gives its error as text, the
  // third has a null msg; both count as refusals and fall back to the general message.
  const Case cases[] = {
      {Json{{"error", 1}, {"msg", "用户名或密码错误"}}, "用户名或密码错误"},
      {Json{{"error", "2"}}, "服务器繁忙,请稍后再试"},
      {Json{{"error", 3}, {"msg", nullptr}}, "服务器繁忙,请稍后再试"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.dump());
    // Drops the login of the round before from the log, so that the wait below is for this round's
    // request.
    server_->clearRequests();
    // An earlier session and its remembered login.
    logIn("10086");
    UserInfoHolder::userInfo()->setUserId("10086");
    defaults().setDefaultAccount(kPhone);
    defaults().setDefaultUserNoPassword(kPassword);
    // A marker instead of a real cipher text: finding it unchanged afterwards shows that it was
    // neither cleared nor written anew.
    defaults().setDefaultUserPassword("ENCIPHERED");
    server_->enqueue("1001", {.answer = c.answer});
    ui::takeAccessibilityAnnouncement();

    auto screen = open();
    // Nothing is typed, as the screen opened with the remembered name and password filled in.
    ASSERT_TRUE(driver().tap(LoginViewController::kLoginTitle));
    ASSERT_TRUE(waitForRequests("1001"));

    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_EQ(ui::takeAccessibilityAnnouncement(), "") << "nobody is logged in to be named";
    // The login state lives in the stored defaults, the user record and the service's own flag. A
    // refusal has to clear all three, or one part of the app would still take the user for logged
    // in.
    EXPECT_EQ(defaults().getDefaultAccount(), "");
    EXPECT_EQ(defaults().getDefaultUserNoPassword(), "");
    EXPECT_EQ(defaults().getDefaultUserId(), "");
    EXPECT_EQ(UserInfoHolder::userInfo()->userId(), "");
    EXPECT_TRUE(ZHttpService::isNotLogin());
    EXPECT_FALSE(ZHttpService::instance().isLoginStatus());
    // The re-login password stays for the lock.
    EXPECT_EQ(defaults().getDefaultUserPassword(), "ENCIPHERED");
    EXPECT_FALSE(screen->isLoading());
    EXPECT_EQ(driver().topController(), screen);
    // The stored account is gone, but the open screen keeps the name, so the user can correct the
    // entry and try again.
    EXPECT_EQ(screen->nameWindow()->text(), kPhone);
    presenter_->dismissViewController(false);
  }
}

TEST_F(LoginViewControllerTest, ARefusedLoginOpensTheNextLoginScreenEmpty) {
  defaults().setDefaultAccount(kPhone);
  defaults().setDefaultUserNoPassword("wrong-one");
  auto screen = open();
  EXPECT_EQ(screen->nameWindow()->text(), kPhone);
  EXPECT_EQ(screen->passWindow()->text(), "wrong-one");
  ASSERT_TRUE(driver().tap(LoginViewController::kLoginTitle));
  ASSERT_TRUE(waitForRequests("1001"));
  presenter_->dismissViewController(false);

  // A screen fills its fields when it opens, so the cleared store shows only in a newly made one.
  auto next = open();
  EXPECT_EQ(next->nameWindow()->text(), "");
  EXPECT_EQ(next->passWindow()->text(), "");
  EXPECT_TRUE(driver().showsText("手机号"));
  EXPECT_TRUE(driver().showsText("密码"));
}

TEST_F(LoginViewControllerTest, MissingNameOrPasswordIsRefusedLocally) {
  struct Case {
    const char* name;
    const char* password;
    const char* message;
  };
  // The name is checked before the password: with both missing, the message asks for the account.
  const Case cases[] = {{"", "", "请输入账号"}, {"", kPassword, "请输入账号"}, {kPhone, "", "请输入密码"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "/" + c.password);
    auto screen = open();
    typeLogin(screen, c.name, c.password);
    ASSERT_TRUE(driver().tap(LoginViewController::kLoginTitle));
    driver().runUntilIdle();
    EXPECT_EQ(lastMessage(), c.message);
    presenter_->dismissViewController(false);
  }
  // Counted once for all three rounds, since the log is not cleared between them.
  EXPECT_EQ(requestCount("1001"), 0u);
}

TEST_F(LoginViewControllerTest, PasswordThatCannotBeEncipheredIsNeverSent) {
  auto screen = open();
  typeLogin(screen, kPhone, kPassword);
  // Broken only after the fields are filled, so that the tap is what meets the failure.
  breakFieldCipher();
  ASSERT_TRUE(driver().tap(LoginViewController::kLoginTitle));
  driver().runUntilIdle();
  EXPECT_EQ(lastMessage(), "密码加密失败,请重试");
  // The whole log is empty, not just the logins: the attempt ends before even a token is asked
  // for.
  EXPECT_EQ(server_->requests().size(), 0u);
  EXPECT_FALSE(screen->isLoading());
}

TEST_F(LoginViewControllerTest, UnreachableNetworkShowsTheMessageAndFreesTheButton) {
  auto screen = open();
  typeLogin(screen, kPhone, kPassword);
  // With a token in hand no token request comes first, so the login itself meets the missing
  // network.
  holdValidToken();
  net::Reachability::shared().forceState(false);
  ASSERT_TRUE(driver().tap(LoginViewController::kLoginTitle));
  driver().runUntilIdle();
  // The overlay needs this long to leave, so it is looked for only afterwards.
  driver().advance(ui::ProgressHUD::kAnimationDuration);
  EXPECT_EQ(lastMessage(), "无可用网络");
  EXPECT_FALSE(screen->isLoading());
  EXPECT_EQ(ui::ProgressHUD::HUDForView(screen->view()), nullptr);
  EXPECT_EQ(requestCount("1001"), 0u);
}

TEST_F(LoginViewControllerTest, TransportFailureOnlyTakesTheOverlayAway) {
  auto screen = open();
  typeLogin(screen, kPhone, kPassword);
  // The request reaches the server and is logged before the connection is dropped, so the wait for
  // it succeeds although no answer comes.
  server_->enqueue("1001", {.dropConnection = true});
  ASSERT_TRUE(driver().tap(LoginViewController::kLoginTitle));
  ASSERT_TRUE(waitForRequests("1001"));
  // The request may be logged before the failure gets back to the screen, so the end of loading is
  // awaited separately.
  ASSERT_TRUE(runUntil([&] { return !screen->isLoading(); }));
  driver().runUntilIdle();
  driver().advance(ui::ProgressHUD::kAnimationDuration);
  EXPECT_EQ(ui::ProgressHUD::HUDForView(screen->view()), nullptr);
  EXPECT_TRUE(ZHttpService::isNotLogin());
  EXPECT_EQ(driver().topController(), screen);
}

TEST_F(LoginViewControllerTest, ServerOutOfReachSaysSoOncePerTap) {
  auto screen = open();
  typeLogin(screen, kPhone, kPassword);
  // Reachability is left alone here, so the failure comes from the connection attempts and not
  // from the local check for a network.
  server_->stop();
  for (std::size_t tap = 1; tap <= 2; ++tap) {
    SCOPED_TRACE(tap);
    ASSERT_TRUE(driver().tap(LoginViewController::kLoginTitle));
    ASSERT_TRUE(runUntil([&] { return !screen->isLoading(); }));
    driver().runUntilIdle();
    driver().advance(ui::ProgressHUD::kAnimationDuration);
    // The token request and the login behind it both failed; the user reads one message.
    const auto huds = driver().hudMessages();
    // The list keeps the messages of earlier taps, so the count must equal the tap number: 1, then
    // 2. One message for each failed request would give 2, then 4.
    EXPECT_EQ(static_cast<std::size_t>(std::count(huds.begin(), huds.end(), "无可用网络")), tap);
    EXPECT_EQ(huds.back(), "无可用网络");
    EXPECT_EQ(ui::ProgressHUD::HUDForView(screen->view()), nullptr);
    // Lets the message run out, with a second to spare, before the next tap is made.
    driver().advance(ui::MessageHUD::displayDurationForString("无可用网络") + 1);
  }
  EXPECT_TRUE(ZHttpService::isNotLogin());
}

TEST_F(LoginViewControllerTest, SecondTapWhileTheLoginIsOnTheWireSendsNothing) {
  auto screen = open();
  typeLogin(screen, kPhone, kPassword);
  // Holds the login open for a second, which leaves time for the second attempt.
  server_->enqueue("1001", {.delaySeconds = 1.0});
  ASSERT_TRUE(driver().tap(LoginViewController::kLoginTitle));
  ASSERT_TRUE(runUntil([&] { return screen->isLoading(); }));
  EXPECT_TRUE(driver().showsText(LoginViewController::kBusyText));
  // The busy overlay takes the taps meant for the screen; the screen ignores a second login anyway.
  EXPECT_FALSE(driver().tryTap(LoginViewController::kLoginTitle));
  // Calls the handler directly, past the overlay, to reach the screen's own guard.
  screen->signClick();
  ASSERT_TRUE(waitForRequests("1001"));
  ASSERT_TRUE(runUntil([&] { return ZHttpService::isLogin(); }));
  // Gives a second request, had one been started, the chance to show up before the count is taken.
  driver().runUntilIdle();
  EXPECT_EQ(requestCount("1001"), 1u);
}

TEST_F(LoginViewControllerTest, EditingTheNameEmptiesThePasswordAndReturnOnlyClosesTheKeyboard) {
  defaults().setDefaultAccount(kPhone);
  defaults().setDefaultUserNoPassword(kPassword);
  auto screen = open();
  ASSERT_TRUE(driver().type(screen->passWindow(), "x"));
  // Return ends the editing without submitting, even though both fields are filled.
  EXPECT_TRUE(driver().pressReturn());
  EXPECT_FALSE(screen->passWindow()->isFirstResponder());
  EXPECT_EQ(requestCount("1001"), 0u);

  // One added character is enough to empty the password, which belonged to the name as it was
  // before. The field stays in secure entry.
  ASSERT_TRUE(driver().type(screen->nameWindow(), "1"));
  EXPECT_EQ(screen->nameWindow()->text(), std::string(kPhone) + "1");
  EXPECT_EQ(screen->passWindow()->text(), "");
  EXPECT_TRUE(screen->passWindow()->isSecureTextEntry());
}

TEST_F(LoginViewControllerTest, CloseButtonLeadsToTheHomeTab) {
  open();
  tapBackItem();
  // One entry with the value 0: a new frame was installed exactly once, opened at the home tab.
  EXPECT_EQ(framesInstalled_, std::vector<int>{0});
  EXPECT_TRUE(std::dynamic_pointer_cast<RootTabBarViewController>(window_->rootViewController()));
}

TEST_F(LoginViewControllerTest, LinksPushRegistrationRecoveryAndTheAgreement) {
  struct Case {
    const char* link;
    // A type cannot be kept in a table, so each row carries a function that tries the cast to its
    // own screen.
    std::function<bool(const std::shared_ptr<ui::ViewController>&)> isExpected;
  };
  const Case cases[] = {
      {"注册", [](auto c) { return std::dynamic_pointer_cast<RegistrationViewController>(c) != nullptr; }},
      {"忘记密码?",
       [](auto c) { return std::dynamic_pointer_cast<RetrievePasswordViewController>(c) != nullptr; }},
      {"《青岚贷会员服务协议》",
       [](auto c) { return std::dynamic_pointer_cast<MemberProtocolViewController>(c) != nullptr; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    auto screen = open();
    ASSERT_TRUE(driver().tap(c.link));
    driver().runUntilIdle();
    auto stack = presentedStack();
    ASSERT_TRUE(stack);
    // Two controllers mean that the link pushed its screen over the login, in the same stack.
    ASSERT_EQ(stack->viewControllers().size(), 2u);
    EXPECT_TRUE(c.isExpected(stack->topViewController()));
    // Each link starts from a newly presented login screen, so the presented stack has to go
    // first.
    presenter_->dismissViewController(false);
  }
}

TEST_F(LoginViewControllerTest, LoginScreenMatchesItsGolden) {
  // Only the account is remembered, so the picture shows a filled name and an empty password.
  defaults().setDefaultAccount(kPhone);
  open();
  // Moves the test clock by a fixed amount, so that the picture is taken at the same moment in
  // each run.
  driver().advance(1.0);
  const auto actual = driver().snapshot("user_login.png");
  ASSERT_FALSE(actual.empty());
  EXPECT_TRUE(testing::ImageCompare::matches(actual, std::string(QINGLAN_GOLDEN_DIR) + "/login.png"));
}

}  // namespace
