/*
 * Gives the screen factory the functions that create the login, registration and unlock screens,
 * each call making a new screen.
 */
#include "user/UserScreens.h"

#include "platform/base/value.h"
#include "shell/ScreenFactory.h"
#include "user/LoginViewController.h"
#include "user/OpenLockViewController.h"
#include "user/RegistrationViewController.h"

void registerUserScreens() {
  using Screen = ScreenFactory::Screen;
  ScreenFactory::setMaker(Screen::login, [] { return LoginViewController::create(); });
  ScreenFactory::setMaker(Screen::registration, [] { return RegistrationViewController::create(); });
  // This maker serves registration opened with arguments, next to the plain one above. Both values
  // are set before the screen is handed over.
  ScreenFactory::setArgumentMaker(Screen::registration, [](const Json& arguments) {
    auto screen = RegistrationViewController::create();
    screen->setDddd(base::intValue(arguments, "dddd"));
    // A referral link without a code leaves the field free.
    const std::string referrer = base::textOf(arguments, "stringID");
    if (!referrer.empty()) screen->setStringID(referrer);
    return screen;
  });
  ScreenFactory::setMaker(Screen::unlock, [] { return OpenLockViewController::create(); });
}
