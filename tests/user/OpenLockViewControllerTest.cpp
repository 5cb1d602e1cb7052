/*
 * Drives the pattern lock screen from drawing a pattern to the end of the session or the closing
 * of the lock. SetUp() stores a remembered login first. A correct pattern then moves the avatar,
 * and only when that animation is over does the silent re-login, opt 1001, go out. Its answer
 * either fills the user record and closes the screen or leads to the state that
 * expectSessionEnded() checks. Time moves only as the tests drive it, so the order of drawing,
 * advancing and waiting decides which stage a check sees.
 */
#include "user/OpenLockViewController.h"

#include <gtest/gtest.h>

#include <any>

#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "platform/base/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/testing/ImageCompare.h"
#include "shell/RootTabBarViewController.h"
#include "user/GestureLockAttempts.h"
#include "user/GestureLockViewController.h"
#include "user/LoginViewController.h"
#include "user/UserScreenFixture.h"

namespace {

constexpr const char* kPhone = "13800000000";
constexpr const char* kPassword = "qinglan123";
// The same pattern is stored as the text "0,1,2,5,8" in storeRememberedLogin(), so the two have to
// change together.
const std::vector<int> kPattern = {0, 1, 2, 5, 8};
const std::vector<int> kWrong = {6, 7, 8};

class OpenLockViewControllerTest : public support::UserScreenFixture {
 protected:
  void SetUp() override {
    UserScreenFixture::SetUp();
    // Runs before a test opens its screen, which then finds the phone number and the pattern
    // already stored.
    storeRememberedLogin();
    updates_ = base::NotificationCenter::defaultCenter().observe(
        OpenLockViewController::kUpdateNotification, [this](const base::Notification& notification) {
          // The pointer form of any_cast gives null instead of throwing when the notification
          // carries no string, so updates without a name are recorded too.
          const auto* name = std::any_cast<std::string>(&notification.object);
          updates_seen_.push_back(name ? *name : "<none>");
        });
  }

  // What a password login and a pattern set-up leave behind.
  void storeRememberedLogin() {
    defaults().setDefaultAccount(kPhone);
    // Both forms of the password are stored: the re-login is expected to send the enciphered one,
    // and the login screen to fill its field with the plain one.
    defaults().setDefaultUserPassword(cipherOf(kPassword));
    defaults().setDefaultUserNoPassword(kPassword);
    defaults().setGesturesPasswordWithAccountGesturesPassword(kPhone, "0,1,2,5,8");
    defaults().setDefaultHeaderImageUrl("/images/head/10086.png");
    defaults().setDefaultUserId("10086");
  }

  // Draws the pattern and lets the avatar reach the middle, when the re-login goes out.
  void unlock(const std::shared_ptr<OpenLockViewController>& screen) {
    drawPattern(screen->lockView(), kPattern);
    // Brings the clock to the moment the request is due, not to its answer, so callers still have
    // to wait for that.
    driver().advance(OpenLockViewController::kUnlockAnimation);
  }

  // The type parameter lets the twin screen's test present its own class through the same helper.
  template <class T = OpenLockViewController>
  std::shared_ptr<T> open() {
    return present(ui::ViewController::make<T>());
  }

  // Looks at direct subviews only and keeps their order. Comparing the whole list therefore also
  // catches a label too many, such as an old warning left beside the new one.
  std::vector<std::string> labelTexts(const std::shared_ptr<OpenLockViewController>& screen) {
    std::vector<std::string> texts;
    for (const auto& subview : screen->view()->subviews())
      if (auto label = std::dynamic_pointer_cast<ui::Label>(subview)) texts.push_back(label->text());
    return texts;
  }

  // What skip login leaves: no pattern, no remembered login, no session, a fresh frame without a bar.
  void expectSessionEnded() {
    // The pattern and the user id must hold no value at all, while the account, password and image
    // address must be there as empty strings. An absent value would not equal "".
    EXPECT_FALSE(defaults().getGesturesPassword());
    EXPECT_EQ(defaults().getDefaultAccount(), "");
    EXPECT_EQ(defaults().getDefaultUserPassword(), "");
    EXPECT_EQ(defaults().getDefaultHeaderImageUrl(), "");
    EXPECT_FALSE(defaults().getDefaultUserId());
    EXPECT_FALSE(ZHttpService::instance().isLoginStatus());
    EXPECT_TRUE(ZHttpService::isNotLogin());
    EXPECT_EQ(UserInfoHolder::userInfo()->userId(), "");
    EXPECT_EQ(GestureLockAttempts::count(), 0);
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(window_->rootViewController());
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's later
    // lines would still run.
    ASSERT_TRUE(navigation);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(std::dynamic_pointer_cast<RootTabBarViewController>(navigation->viewControllers().front()));
    EXPECT_EQ(updates_seen_.back(), "<none>");
  }

  base::Observer updates_;
  // One entry for each notification in order of arrival, so the size also tells how many updates
  // were announced.
  std::vector<std::string> updates_seen_;
};

TEST_F(OpenLockViewControllerTest, CorrectPatternLogsInSilentlyAndCloses) {
  auto screen = open();
  EXPECT_TRUE(driver().showsText(kPhone));
  drawPattern(screen->lockView(), kPattern);
  EXPECT_FALSE(driver().showsText(kPhone));
  // The centre already reads as its final place before the clock has moved, so this position says
  // nothing about the animation being over.
  EXPECT_EQ(screen->headView()->center(), (ui::Point{160, screen->view()->frame().height() / 2}));
  // The re-login goes out when the avatar has reached the middle.
  driver().advance(0.9);
  // Brackets the start of the re-login: nothing has gone out at 0.9, and it is due at 0.9 + 0.1 =
  // 1.0.
  EXPECT_EQ(requestCount("1001"), 0u);
  driver().advance(0.1);
  ASSERT_TRUE(waitForRequests("1001"));
  // The record and the defaults are read only once the screen has closed, when the answer has been
  // worked through.
  ASSERT_TRUE(runUntil([&] { return presenter_->presentedViewController() == nullptr; }));

  const auto request = server_->requestsWithOpt("1001").front();
  EXPECT_EQ(request.params.at("name"), kPhone);
  EXPECT_EQ(request.params.at("pwd"), cipherOf(kPassword));
  EXPECT_EQ(request.params.at("deviceType"), "2");
  auto record = UserInfoHolder::userInfo();
  EXPECT_EQ(record->userId(), "10086");
  EXPECT_EQ(record->userName(), "青岚用户8866");
  EXPECT_EQ(record->isLogin(), "1");
  EXPECT_EQ(record->userImg(),
            base::BuildSettings::current().apiBaseAddress + "/upload/images/head_10086.png");
  EXPECT_EQ(record->userCreditRating(),
            base::BuildSettings::current().apiBaseAddress + "/upload/images/credit_AA.png");
  EXPECT_EQ(record->availableBalance(), "12580.50");
  EXPECT_TRUE(defaults().isBankAccount());
  EXPECT_FALSE(defaults().isAuditmaticStatu());
  EXPECT_EQ(defaults().getDefaultUserAccound(), "12580.50");
  // Comparing the whole list shows that the login was announced exactly once, with the name from
  // the answer.
  EXPECT_EQ(updates_seen_, std::vector<std::string>{"青岚用户8866"});
  // The lock starts no session of its own.
  EXPECT_TRUE(ZHttpService::isNotLogin());
  EXPECT_EQ(defaults().getGesturesPassword(), "0,1,2,5,8");
}

TEST_F(OpenLockViewControllerTest, ReLoginImageAddressesNeverPointAtAnotherHost) {
  const std::string apiBase = base::BuildSettings::current().apiBaseAddress;
  struct Case {
    const char* server;
    std::string kept;
  };
  // A path with a single leading slash gets the base address put in front, and a full https
  // address is kept as it is. The other forms, among them two leading slashes and an empty text,
  // are stored as an empty address. The same rule is checked for the avatar and the credit rating
  // image.
  const Case cases[] = {
      {"/images/head/1.png", apiBase + "/images/head/1.png"},
      {"https://cdn.example.com/head/1.png", "https://cdn.example.com/head/1.png"},
      {"@evil.example.com/head.png", ""},
      {"//evil.example.com/head.png", ""},
      {"javascript:alert(1)", ""},
      {"", ""},
  };
  std::size_t sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    // Puts the stored login back for each round, so that nothing an earlier round wrote to these
    // keys carries over.
    storeRememberedLogin();
    // The account number here has six characters but takes 18 bytes in UTF-8, three for each. A
    // check that counted bytes would see a much longer number.
    server_->enqueue("1001", {.answer = Json{{"error", 0},
                                             {"id", "10086"},
                                             {"username", "青岚用户8866"},
                                             {"headImg", c.server},
                                             {"creditRating", c.server},
                                             {"ipsAcctNo", "六二二二零二"}}});
    unlock(open());
    ASSERT_TRUE(waitForRequests("1001", ++sent));
    ASSERT_TRUE(runUntil([&] { return presenter_->presentedViewController() == nullptr; }));
    EXPECT_EQ(UserInfoHolder::userInfo()->userImg(), c.kept);
    EXPECT_EQ(UserInfoHolder::userInfo()->userCreditRating(), c.kept);
    // Six characters are no account number, however many bytes they take.
    EXPECT_FALSE(defaults().isBankAccount());
  }
}

TEST_F(OpenLockViewControllerTest, FiveWrongPatternsLockTheGridAndLeaveThePasswordLogin) {
  auto screen = open();
  // Indexed by the wrong tries made before: the first leaves four, the fourth leaves one. The
  // fifth has no text here because it brings up the alert instead.
  const char* expected[] = {"密码错误还可以尝试4次", "密码错误还可以尝试3次", "密码错误还可以尝试2次",
                            "密码错误还可以尝试1次"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // A single node that is not the pattern is a wrong pattern too.
    drawPattern(screen->lockView(), i == 0 ? std::vector<int>{4} : kWrong);
    // The phone number and a single warning are expected, so each warning has to replace the one
    // before.
    EXPECT_EQ(labelTexts(screen), (std::vector<std::string>{kPhone, expected[i]}));
    // The screen must hold a view tagged with the number of tries left, from 4 after the first
    // wrong pattern down to 1 after the fourth.
    EXPECT_EQ(screen->view()->viewWithTag(4 - i)->tag(), 4 - i);
  }
  EXPECT_TRUE(driver().alerts().empty());
  // The fifth wrong pattern removes the warning label, switches off the grid and shows the alert.
  // No re-login may go out on the way.
  drawPattern(screen->lockView(), kWrong);
  EXPECT_EQ(labelTexts(screen), std::vector<std::string>{kPhone});
  EXPECT_FALSE(screen->lockView()->isUserInteractionEnabled());
  const auto alerts = driver().alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "提示");
  EXPECT_EQ(alerts[0].message, "已经超过限定次数，请通过忘记手势密码重新设置！");
  EXPECT_EQ(requestCount("1001"), 0u);

  ASSERT_TRUE(driver().tapAlertButton("确定"));
  driver().runUntilIdle();
  EXPECT_TRUE(driver().topControllerAs<LoginViewController>());
}

TEST_F(OpenLockViewControllerTest, CorrectPatternAfterWrongOnesUnlocksAsAFirstTry) {
  auto screen = open();
  // Three wrong patterns stay below the limit of five, so the grid still accepts the right one,
  // which sets the count back to 0.
  for (int i = 0; i < 3; ++i) drawPattern(screen->lockView(), kWrong);
  drawPattern(screen->lockView(), kPattern);
  driver().advance(1);
  ASSERT_TRUE(waitForRequests("1001"));
  EXPECT_EQ(GestureLockAttempts::count(), 0);
}

// The count is held outside the screen, so a new screen continues from it instead of starting at
// zero.
TEST_F(OpenLockViewControllerTest, TriesUsedUpStayUsedUpWhenTheLockComesBack) {
  auto screen = open();
  drawPattern(screen->lockView(), kWrong);
  drawPattern(screen->lockView(), kWrong);
  presenter_->dismissViewController(false);

  // Leaving and re-entering the application puts up a new screen.
  screen = open();
  EXPECT_EQ(screen->count(), 2);
  EXPECT_TRUE(driver().showsText("密码错误还可以尝试3次"));
  // Two tries were used on the first screen, so three more reach the limit, 2 + 3 = 5.
  for (int i = 0; i < 3; ++i) drawPattern(screen->lockView(), kWrong);
  EXPECT_FALSE(screen->lockView()->isUserInteractionEnabled());
  presenter_->dismissViewController(false);
  // The first alert is answered here because the last check wants one that the new screen has put
  // up itself.
  driver().tapAlertButton("确定");
  presenter_->dismissViewController(false);
  driver().runUntilIdle();

  screen = open();
  EXPECT_FALSE(screen->lockView()->isUserInteractionEnabled());
  EXPECT_FALSE(driver().alerts().empty());
}

TEST_F(OpenLockViewControllerTest, RefusedReLoginSaysSoAndEndsTheSessionLater) {
  struct Case {
    Json answer;
    const char* message;
  };
  // The error code may come as a number or as a string, and both count as a refusal. The first
  // answer has no msg, so the general busy text is expected in its place.
  const Case cases[] = {{Json{{"error", 1}}, "服务器繁忙,请稍后再试"},
                        {Json{{"error", "3"}, {"msg", "密码已修改"}}, "密码已修改"}};
  std::size_t sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.dump());
    // The round before ended by wiping the stored login and the pattern. Without this line the
    // second screen would have nothing to unlock with.
    storeRememberedLogin();
    logIn("10086");
    server_->enqueue("1001", {.answer = c.answer});
    auto screen = open();
    unlock(screen);
    ASSERT_TRUE(waitForRequests("1001", ++sent));
    EXPECT_EQ(lastMessage(), c.message);
    // The refusal works in two steps. The account, the plain password and the user record are
    // emptied at once, while the pattern stays until the delay has run out.
    EXPECT_EQ(defaults().getDefaultUserNoPassword(), "");
    EXPECT_EQ(defaults().getDefaultAccount(), "");
    EXPECT_EQ(UserInfoHolder::userInfo()->userId(), "");
    // The pattern is still stored 0.5 after the refusal and gone at 0.5 + 0.1 = 0.6, so the rest
    // of the session ends between the two.
    driver().advance(0.5);
    EXPECT_TRUE(defaults().getGesturesPassword());
    driver().advance(0.1);
    expectSessionEnded();
  }
}

TEST_F(OpenLockViewControllerTest, UnreachableNetworkSaysSoAndEndsTheSessionLater) {
  holdValidToken();
  auto screen = open();
  // The network goes down only after the screen is up, so it is the re-login that meets the
  // failure.
  net::Reachability::shared().forceState(false);
  unlock(screen);
  driver().runUntilIdle();
  EXPECT_EQ(lastMessage(), "无可用网络");
  // Running until idle does not use up the failure delay: the message is already out, but the
  // pattern goes only after the clock is advanced by kFailureDelay.
  EXPECT_TRUE(defaults().getGesturesPassword());
  driver().advance(OpenLockViewController::kFailureDelay);
  expectSessionEnded();
}

TEST_F(OpenLockViewControllerTest, TransportFailureEndsTheSessionAtOnceWithoutAMessage) {
  // A dropped connection is handled apart from a refusal: the session ends too, but no message may
  // appear in the history.
  server_->enqueue("1001", {.dropConnection = true});
  auto screen = open();
  unlock(screen);
  ASSERT_TRUE(waitForRequests("1001"));
  ASSERT_TRUE(runUntil([&] { return !defaults().getGesturesPassword(); }));
  EXPECT_TRUE(ui::MessageHUD::history().empty());
  expectSessionEnded();
}

TEST_F(OpenLockViewControllerTest, OpeningThePasswordLoginDuringTheReLoginKeepsTheSession) {
  holdValidToken();
  // The answer is held back for two seconds so that the login screen opens while the request is
  // still pending. Leaving the lock this way must not be taken for a failed re-login, which would
  // wipe the pattern and the account.
  server_->enqueue("1001", {.delaySeconds = 2.0});
  auto screen = open();
  unlock(screen);
  // The re-login is on the wire, waiting for its slow answer.
  ASSERT_TRUE(driver().tap(OpenLockViewController::kForgetTitle));
  driver().runUntilIdle();
  EXPECT_TRUE(driver().topControllerAs<LoginViewController>());
  EXPECT_EQ(defaults().getGesturesPassword(), "0,1,2,5,8");
  EXPECT_EQ(defaults().getDefaultAccount(), kPhone);
}

TEST_F(OpenLockViewControllerTest, SkipLoginEndsTheSession) {
  logIn("10086");
  open();
  ASSERT_TRUE(driver().tap(OpenLockViewController::kSkipTitle));
  driver().runUntilIdle();
  expectSessionEnded();
  EXPECT_EQ(requestCount("1001"), 0u);
}

TEST_F(OpenLockViewControllerTest, SkipWhileTheAvatarMovesEndsTheSessionOnce) {
  auto screen = open();
  drawPattern(screen->lockView(), kPattern);
  ASSERT_TRUE(driver().tap(OpenLockViewController::kSkipTitle));
  driver().runUntilIdle();
  // Kept to compare by identity, since ending the session a second time would put another frame in
  // its place.
  const auto frame = window_->rootViewController();
  expectSessionEnded();
  // The avatar's way to the middle ends after the session did: no re-login, no second frame.
  driver().advance(OpenLockViewController::kUnlockAnimation);
  driver().runUntilIdle();
  EXPECT_EQ(window_->rootViewController(), frame);
  EXPECT_EQ(updates_seen_.size(), 1u);
  EXPECT_EQ(requestCount("1001"), 0u);
}

TEST_F(OpenLockViewControllerTest, ClosingTheLoginOpenedFromTheLockEndsTheSession) {
  logIn("10086");
  open();
  ASSERT_TRUE(driver().tap(OpenLockViewController::kForgetTitle));
  driver().runUntilIdle();
  ASSERT_TRUE(driver().topControllerAs<LoginViewController>());
  // The login has a navigation controller of its own, presented by the lock's stack, so its back
  // item has to be looked up there.
  auto stack =
      std::dynamic_pointer_cast<ui::NavigationController>(presentedStack()->presentedViewController());
  ASSERT_TRUE(stack);
  EXPECT_TRUE(driver().tap(stack->navigationBar()->leftItemViews().front()));
  driver().runUntilIdle();
  expectSessionEnded();
  // The lock's own frame, not the home tab of an ordinary close.
  EXPECT_TRUE(framesInstalled_.empty());
}

TEST_F(OpenLockViewControllerTest, PasswordLoginOverTheLockClosesItWithFreshTries) {
  auto screen = open();
  // Uses up all tries, because the alert that leads to the password login appears only then.
  for (int i = 0; i < GestureLockAttempts::kAllowed; ++i) drawPattern(screen->lockView(), kWrong);
  ASSERT_TRUE(driver().tapAlertButton("确定"));
  driver().runUntilIdle();
  auto login = driver().topControllerAs<LoginViewController>();
  ASSERT_TRUE(login);
  // The remembered login fills the fields.
  EXPECT_EQ(login->passWindow()->text(), kPassword);
  ASSERT_TRUE(driver().tap(LoginViewController::kLoginTitle));
  ASSERT_TRUE(waitForRequests("1001"));
  ASSERT_TRUE(runUntil([&] { return presenter_->presentedViewController() == nullptr; }));
  // Unlike the silent re-login after a pattern, this login does start a session. It also clears
  // the used tries and leaves the stored pattern alone.
  EXPECT_TRUE(ZHttpService::isLogin());
  EXPECT_EQ(GestureLockAttempts::count(), 0);
  EXPECT_EQ(defaults().getGesturesPassword(), "0,1,2,5,8");
}

TEST_F(OpenLockViewControllerTest, UnlockMoreThanAnHourAfterTheLoginLeavesTheUserLoggedOut) {
  logIn("10086");
  // One second past an hour, 3600 + 1, is enough for the login to count as expired.
  clock().set(clock().now() + 3601);
  auto screen = open();
  unlock(screen);
  ASSERT_TRUE(waitForRequests("1001"));
  ASSERT_TRUE(runUntil([&] { return presenter_->presentedViewController() == nullptr; }));
  // The login flag is still set, yet isNotLogin() answers true: unlocking does not renew the time
  // of the earlier login.
  EXPECT_TRUE(ZHttpService::instance().isLoginStatus());
  EXPECT_TRUE(ZHttpService::isNotLogin());
}

TEST_F(OpenLockViewControllerTest, UnlockScreenMatchesItsGolden) {
  // With the address emptied, the picture does not depend on the stored avatar.
  defaults().setDefaultHeaderImageUrl("");
  auto screen = open();
  drawPattern(screen->lockView(), kWrong);
  // The recorded animations are run to their end and the clock is moved on, so the snapshot shows
  // the screen at rest with its warning.
  screen->view()->runRecordedAnimationsToEnd();
  driver().advance(1);
  const auto actual = driver().snapshot("user_unlock.png");
  ASSERT_FALSE(actual.empty());
  EXPECT_TRUE(testing::ImageCompare::matches(actual, std::string(QINGLAN_GOLDEN_DIR) + "/unlock.png"));
}

// Adds nothing to the fixture. GoogleTest takes the suite name from the class, so the twin's test
// gets its own name with the same set-up.
class GestureLockViewControllerTest : public OpenLockViewControllerTest {};

// The twin ends a successful unlock with a new navigation controller at the window's root, so the
// wait watches the root instead of the presenter. The plain password outlives the unlock but not
// the skip.
TEST_F(GestureLockViewControllerTest, TwinStartsAFreshFrameAndItsSkipAlsoForgetsThePlainPassword) {
  auto screen = open<GestureLockViewController>();
  unlock(screen);
  ASSERT_TRUE(waitForRequests("1001"));
  ASSERT_TRUE(runUntil([&] {
    return std::dynamic_pointer_cast<ui::NavigationController>(window_->rootViewController()) != nullptr;
  }));
  EXPECT_EQ(UserInfoHolder::userInfo()->userName(), "青岚用户8866");
  EXPECT_EQ(defaults().getDefaultUserNoPassword(), kPassword);

  // The second half starts from a full remembered login again, so the empty values checked at the
  // end come from the skip.
  storeRememberedLogin();
  open<GestureLockViewController>();
  ASSERT_TRUE(driver().tap(OpenLockViewController::kSkipTitle));
  driver().runUntilIdle();
  expectSessionEnded();
  EXPECT_EQ(defaults().getDefaultUserNoPassword(), "");
}

}  // namespace
