/*
 * Registers with ScreenFactory the makers of the account and avatar screens; each calls its
 * controller's create() when it runs.
 */
#include "account/AccountScreens.h"

#include "account/ChangeIconViewController.h"
#include "account/ProfileViewController.h"
#include "shell/ScreenFactory.h"

void registerAccountScreens() {
  ScreenFactory::setMaker(ScreenFactory::Screen::account, [] { return ProfileViewController::create(); });
  ScreenFactory::setMaker(ScreenFactory::Screen::avatar, [] { return ChangeIconViewController::create(); });
}
