/*
 * Tests how an unlock pattern is set up, changed and guarded by a password check. The first group
 * draws node sequences on the lock view and follows them through passwordArr(), the prompt and the
 * stored pattern. The second group remembers a login and a pattern in SetUp(), passes the password
 * screen with check() and draws on the change screen that it opens. A pattern is stored as its
 * node numbers joined by commas, and only after two equal drawings in a row.
 */
#include "user/GestureSetViewController.h"

#include <gtest/gtest.h>

#include "core/session/UserInfo.h"
#include "platform/base/NotificationCenter.h"
#include "shell/RootTabBarViewController.h"
#include "user/ChangeGesturesPasswordViewController.h"
#include "user/FristGestureLockViewController.h"
#include "user/GestureLockAttempts.h"
#include "user/OpenLockViewController.h"
#include "user/OtherFristLockViewController.h"
#include "user/UserScreenFixture.h"
#include "user/VerifyPasswordViewController.h"

namespace {

// Both are long enough to be accepted. kB has exactly the minimum of 4 nodes and differs from kA,
// so it also serves as the wrong confirmation.
const std::vector<int> kA = {0, 3, 6, 7, 8};
const std::vector<int> kB = {2, 4, 6, 7};

class GestureSetViewControllerTest : public support::UserScreenFixture {
 protected:
  std::string prompt(const std::shared_ptr<GestureSetViewController>& screen) {
    return screen->againLabel()->text();
  }
  // Read from the label's layer: the prompt counts as shaking while the animation is attached
  // there.
  bool shaking(const std::shared_ptr<GestureSetViewController>& screen) {
    return screen->againLabel()->layer().animationForKey("") != nullptr;
  }
};

TEST_F(GestureSetViewControllerTest, TwoEqualDrawingsOfFourNodesOrMoreAreStored) {
  // Starts above zero so that the reset to 0 after storing can be seen.
  GestureLockAttempts::setCount(3);
  auto screen = present(FristGestureLockViewController::create());
  EXPECT_EQ(screen->title(), "设置手势密码");
  EXPECT_TRUE(driver().showsText("手势密码将在您开启程序时启动"));

  // Three nodes are too few; the earlier drawing, had there been one, would stay.
  drawPattern(screen->lockView(), {0, 1, 2});
  EXPECT_EQ(prompt(screen), "至少连接4个点，请重新输入!");
  EXPECT_TRUE(shaking(screen));
  EXPECT_TRUE(screen->passwordArr().empty());

  // The first accepted drawing becomes the one entry of passwordArr() and waits there for its
  // confirmation.
  drawPattern(screen->lockView(), kA);
  EXPECT_EQ(prompt(screen), "请再输入一次密码确认！");
  // Too short a confirmation is refused without losing the first drawing: one entry remains and
  // nothing is stored, so the next kA completes the pair.
  drawPattern(screen->lockView(), {4, 5});
  EXPECT_EQ(prompt(screen), "至少连接4个点，请重新输入!");
  EXPECT_EQ(screen->passwordArr().size(), 1u);
  EXPECT_FALSE(defaults().getGesturesPassword());

  drawPattern(screen->lockView(), kA);
  EXPECT_EQ(defaults().getGesturesPassword(), "0,3,6,7,8");
  EXPECT_EQ(GestureLockAttempts::count(), 0);
  // The pattern lives in the credential store only.
  for (const auto& key : store::SettingsStore::standard().keys())
    EXPECT_NE(store::SettingsStore::standard().string(key).value_or(""), "0,3,6,7,8") << key;
  // Storing the pattern also closes the presented screen.
  EXPECT_EQ(presenter_->presentedViewController(), nullptr);
}

TEST_F(GestureSetViewControllerTest, DifferentConfirmationStartsOver) {
  auto screen = present(FristGestureLockViewController::create());
  drawPattern(screen->lockView(), kA);
  // A mismatch discards both drawings. kB does not become the new first one, so it has to be drawn
  // twice more below before it is stored.
  drawPattern(screen->lockView(), kB);
  EXPECT_EQ(prompt(screen), "请重新设置手势密码！");
  EXPECT_TRUE(shaking(screen));
  EXPECT_TRUE(screen->passwordArr().empty());
  EXPECT_FALSE(defaults().getGesturesPassword());

  drawPattern(screen->lockView(), kB);
  EXPECT_EQ(prompt(screen), "请再输入一次密码确认！");
  drawPattern(screen->lockView(), kB);
  EXPECT_EQ(defaults().getGesturesPassword(), "2,4,6,7");
}

TEST_F(GestureSetViewControllerTest, SetUpScreensOfferNoWayBack) {
  auto screen = present(FristGestureLockViewController::create());
  auto item = screen->navigationItem()->leftBarButtonItem();
  // The left item exists but has neither title nor action, so a tap on that place leads nowhere.
  ASSERT_TRUE(item);
  EXPECT_EQ(item->title(), "");
  EXPECT_FALSE(item->hasAction());
}

TEST_F(GestureSetViewControllerTest, OtherSetUpStartsAFreshFrameWithoutABar) {
  // Counted by reference from the observer: two drawings are made, but the update must be
  // announced once only.
  int updates = 0;
  auto observer = base::NotificationCenter::defaultCenter().observe(
      OpenLockViewController::kUpdateNotification, [&](const base::Notification&) { ++updates; });
  auto screen = present(OtherFristLockViewController::create());
  drawPattern(screen->lockView(), kA);
  drawPattern(screen->lockView(), kA);
  // This variant replaces the window's root instead of just closing: the new root is a navigation
  // controller with the tab bar controller at its bottom.
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(window_->rootViewController());
  ASSERT_TRUE(navigation);
  EXPECT_TRUE(navigation->isNavigationBarHidden());
  EXPECT_TRUE(std::dynamic_pointer_cast<RootTabBarViewController>(navigation->viewControllers().front()));
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(defaults().getGesturesPassword(), "0,3,6,7,8");
}

class VerifyPasswordViewControllerTest : public support::UserScreenFixture {
 protected:
  void SetUp() override {
    UserScreenFixture::SetUp();
    defaults().setDefaultAccount("13800000000");
    // The enciphered form is remembered while check() types the plain one, so the screen has to
    // bring the two together before comparing.
    defaults().setDefaultUserPassword(cipherOf("qinglan123"));
    // An earlier pattern, by which the tests tell a replaced pattern from a kept one.
    defaults().setGesturesPasswordWithAccountGesturesPassword("13800000000", "0,1,2,5,8");
  }

  std::shared_ptr<VerifyPasswordViewController> open() {
    return present(VerifyPasswordViewController::create());
  }

  // An empty argument leaves its field untouched. A failed assertion returns from this helper
  // only, so callers still check the outcome themselves.
  void check(const std::shared_ptr<VerifyPasswordViewController>& screen, const std::string& account,
             const std::string& password) {
    if (!account.empty()) {
      ASSERT_TRUE(driver().type(screen->nameWindow(), account));
    }
    if (!password.empty()) {
      ASSERT_TRUE(driver().type(screen->passWindow(), password));
    }
    driver().dismissKeyboard();
    ASSERT_TRUE(driver().tap(VerifyPasswordViewController::kSignTitle));
    driver().runUntilIdle();
  }
};

TEST_F(VerifyPasswordViewControllerTest, OnlyTheRememberedLoginOpensThePatternChange) {
  struct Case {
    const char* account;
    const char* password;
  };
  // The password lacks its last character, the account has a trailing space, the account differs
  // in its last digit, or both are empty. The comparison is exact, and the account is not trimmed.
  const Case refused[] = {
      {"13800000000", "qinglan12"}, {"13800000000 ", "qinglan123"}, {"13800000001", "qinglan123"}, {"", ""}};
  for (const auto& c : refused) {
    SCOPED_TRACE(std::string(c.account) + "/" + c.password);
    // Clears the messages of the round before, so that lastMessage() can only report this one.
    ui::MessageHUD::reset();
    auto screen = open();
    check(screen, c.account, c.password);
    EXPECT_EQ(lastMessage(), "用户名或密码错误");
    EXPECT_EQ(presentedStack()->viewControllers().size(), 1u);
    presenter_->dismissViewController(false);
  }

  auto screen = open();
  check(screen, "13800000000", "qinglan123");
  EXPECT_TRUE(
      std::dynamic_pointer_cast<ChangeGesturesPasswordViewController>(presentedStack()->topViewController()));
  // The check is made on the device against the remembered login; the server is not asked at all.
  EXPECT_EQ(server_->requests().size(), 0u);
}

TEST_F(VerifyPasswordViewControllerTest, NothingRememberedLetsNobodyThrough) {
  // With nothing remembered, empty fields could pass for a match if a missing value were read as
  // empty text. The login must be refused all the same.
  defaults().setDefaultAccount(std::nullopt);
  defaults().setDefaultUserPassword(std::nullopt);
  auto screen = open();
  check(screen, "", "");
  EXPECT_EQ(lastMessage(), "用户名或密码错误");
}

TEST_F(VerifyPasswordViewControllerTest, SwitchOffShowsThePassword) {
  auto screen = open();
  ASSERT_TRUE(driver().type(screen->passWindow(), "abc123"));
  // The field starts in secure entry, so what it displays differs from what was typed; the switch
  // changes the display only.
  EXPECT_NE(screen->passWindow()->displayedText(), "abc123");
  ASSERT_TRUE(driver().tap(screen->rightSwitch()));
  EXPECT_FALSE(screen->passWindow()->isSecureTextEntry());
  EXPECT_EQ(screen->passWindow()->displayedText(), "abc123");
}

TEST_F(VerifyPasswordViewControllerTest, ChangedPatternIsConfirmedAndTheWholeStackCloses) {
  auto screen = open();
  check(screen, "13800000000", "qinglan123");
  auto change =
      std::dynamic_pointer_cast<ChangeGesturesPasswordViewController>(presentedStack()->topViewController());
  ASSERT_TRUE(change);
  EXPECT_EQ(change->title(), "修改手势密码");
  EXPECT_FALSE(driver().showsText("手势密码将在您开启程序时启动"));
  drawPattern(change->lockView(), kB);
  drawPattern(change->lockView(), kB);
  EXPECT_EQ(defaults().getGesturesPassword(), "2,4,6,7");
  // The new pattern is already stored when the alert appears. Its button then closes the whole
  // presented stack, the password screen included.
  const auto alerts = driver().alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].message, "手势密码修改成功");
  ASSERT_TRUE(driver().tapAlertButton("确定"));
  driver().runUntilIdle();
  EXPECT_EQ(presenter_->presentedViewController(), nullptr);
}

TEST_F(VerifyPasswordViewControllerTest, LeavingTheChangeKeepsTheOldPattern) {
  auto screen = open();
  check(screen, "13800000000", "qinglan123");
  auto change = presentedStack()->topViewController();
  auto lock = std::dynamic_pointer_cast<ChangeGesturesPasswordViewController>(change);
  ASSERT_TRUE(lock);
  // One drawing is not yet a confirmed pattern, so going back now must leave the stored one as it
  // was.
  drawPattern(lock->lockView(), kB);
  tapBackItem();
  // The pop counts as finished only after the transition's time has passed on the test clock.
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_EQ(presentedStack()->topViewController(), screen);
  EXPECT_EQ(defaults().getGesturesPassword(), "0,1,2,5,8");
}

}  // namespace
