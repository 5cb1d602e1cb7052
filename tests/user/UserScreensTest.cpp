/*
 * Checks the screens that registerUserScreens() adds to ScreenFactory, first by making them
 * directly and then inside a launched application. The direct tests look at the type made and at
 * how arguments reach the registration screen. The application test stores a login and a gesture,
 * sends the application to the background and follows the unlock through to a new login.
 * Registration comes first in each test, before the factory is asked for a screen.
 */
#include "user/UserScreens.h"

#include <gtest/gtest.h>

#include "core/session/AppDefaultUtil.h"
#include "platform/services/PushService.h"
#include "platform/services/ShareService.h"
#include "platform/ui/controllers/Application.h"
#include "shell/AppDelegate.h"
#include "shell/GuideViewController.h"
#include "shell/ScreenFactory.h"
#include "shell/ShellRouting.h"
#include "support/ShellFixture.h"
#include "user/LoginViewController.h"
#include "user/OpenLockViewController.h"
#include "user/RegistrationViewController.h"
#include "user/UserScreenFixture.h"

namespace {

using Screen = ScreenFactory::Screen;
using UserScreensTest = support::ShellFixture;

TEST_F(UserScreensTest, TheFrameGetsTheLoginRegistrationAndUnlockScreens) {
  registerUserScreens();
  EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(ScreenFactory::make(Screen::login)));
  EXPECT_TRUE(std::dynamic_pointer_cast<OpenLockViewController>(ScreenFactory::make(Screen::unlock)));
  auto plain =
      std::dynamic_pointer_cast<RegistrationViewController>(ScreenFactory::make(Screen::registration));
  ASSERT_TRUE(plain);
  // Without arguments the registration screen has no referrer and dddd stays 0.
  EXPECT_EQ(plain->dddd(), 0);
  EXPECT_FALSE(plain->stringID());
  // Each call makes a new screen.
  EXPECT_NE(ScreenFactory::make(Screen::login), ScreenFactory::make(Screen::login));
}

TEST_F(UserScreensTest, AReferralLinkOpensRegistrationWithTheLockedReferrer) {
  registerUserScreens();
  struct Case {
    Json arguments;
    int dddd;
    std::optional<std::string> referrer;
  };
  // Both arguments may come as a number or as text: "1" is read as 1, and the number 8866 becomes
  // the text "8866".
  const Case cases[] = {
      {Json{{"dddd", 1}, {"stringID", "8866"}}, 1, "8866"},
      {Json{{"dddd", "1"}, {"stringID", 8866}}, 1, "8866"},
      {Json{{"dddd", 1}, {"stringID", ""}}, 1, std::nullopt},
      {Json::object(), 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.dump());
    auto screen = std::dynamic_pointer_cast<RegistrationViewController>(
        ScreenFactory::make(Screen::registration, c.arguments));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->dddd(), c.dddd);
    EXPECT_EQ(screen->stringID(), c.referrer);
  }
}

class UserScreensInTheApplicationTest : public support::UserScreenFixture {
 protected:
  // The static hooks are cleared before the delegate is released, so none is left to call into it.
  // The shared services are reset next, and the base fixture goes last because it takes down the
  // window.
  void TearDown() override {
    ShellRouting::gotoInvestView = nullptr;
    GuideViewController::onFinish = nullptr;
    delegate_.reset();
    services::PushService::shared().reset();
    services::ShareService::shared().reset();
    UserScreenFixture::TearDown();
  }
  std::shared_ptr<AppDelegate> delegate_;
};

TEST_F(UserScreensInTheApplicationTest, GoingToTheBackgroundPutsUpTheUnlockScreenThatLogsInAgain) {
  registerUserScreens();
  auto& defaults = AppDefaultUtil::sharedInstance();
  // The stored login and gesture must be in place before the launch. The gesture is a list of node
  // indexes, and the same four are drawn further down.
  defaults.setFirstLancher(true);
  defaults.setDefaultAccount("13800000000");
  defaults.setDefaultUserPassword(cipherOf("qinglan123"));
  defaults.setGesturesPasswordWithAccountGesturesPassword("13800000000", "0,4,8,7");
  delegate_ = std::make_shared<AppDelegate>();
  ASSERT_TRUE(ui::Application::shared().launchWithOptions(delegate_, Json::object()));
  driver().runUntilIdle();

  ui::Application::shared().enterBackground();
  ui::Application::shared().becomeActive();
  driver().runUntilIdle();
  auto lock = driver().topControllerAs<OpenLockViewController>();
  ASSERT_TRUE(lock);
  // The delegate has to keep track of the very screen on top, not another instance.
  EXPECT_EQ(delegate_->openLockView(), lock);

  drawPattern(lock->lockView(), {0, 4, 8, 7});
  // The login request is expected only once the unlock animation has run, so the manual clock is
  // moved past it.
  driver().advance(OpenLockViewController::kUnlockAnimation);
  ASSERT_TRUE(waitForRequests("1001"));
  // The lock screen leaves after the login is answered, so this polls for it to go before reading
  // the user.
  ASSERT_TRUE(runUntil([&] { return !driver().topControllerAs<OpenLockViewController>(); }));
  EXPECT_EQ(delegate_->userInfo()->userName(), "青岚用户8866");
}

}  // namespace
