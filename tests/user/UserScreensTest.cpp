#include "user/UserScreens.h"

#include <gtest/gtest.h>

#include "shell/ScreenFactory.h"
#include "support/ShellFixture.h"
#include "user/LoginViewController.h"
#include "user/OpenLockViewController.h"
#include "user/RegistrationViewController.h"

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

}  // namespace
