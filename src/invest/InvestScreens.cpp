/*
 * Registers makers without arguments for two screens, each building its controller when called
 * rather than at registration.
 */
#include "invest/InvestScreens.h"

#include "invest/DiscoverViewController.h"
#include "invest/HomeViewController.h"
#include "shell/ScreenFactory.h"

void registerInvestScreens() {
  ScreenFactory::setMaker(ScreenFactory::Screen::home, [] { return HomeViewController::create(); });
  ScreenFactory::setMaker(ScreenFactory::Screen::investMarket,
                          [] { return DiscoverViewController::create(); });
}
