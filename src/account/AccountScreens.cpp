#include "account/AccountScreens.h"

#include "account/ProfileViewController.h"
#include "shell/ScreenFactory.h"

void registerAccountScreens() {
  ScreenFactory::setMaker(ScreenFactory::Screen::account, [] { return ProfileViewController::create(); });
}
