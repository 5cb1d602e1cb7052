#include "account/MemberScreens.h"

#include "account/JoinVipViewController.h"
#include "shell/ScreenFactory.h"

void registerMemberScreens() {
  ScreenFactory::setMaker(ScreenFactory::Screen::vipMembership,
                          [] { return JoinVipViewController::create(); });
}
