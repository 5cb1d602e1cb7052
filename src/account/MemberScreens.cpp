#include "account/MemberScreens.h"

#include "account/CreditGradeVCtr.h"
#include "account/JoinVipViewController.h"
#include "account/TuiJianViewController.h"
#include "shell/ScreenFactory.h"

void registerMemberScreens() {
  ScreenFactory::setMaker(ScreenFactory::Screen::creditGrade, [] { return CreditGradeVCtr::create(); });
  ScreenFactory::setMaker(ScreenFactory::Screen::referral, [] { return TuiJianViewController::create(); });
  ScreenFactory::setMaker(ScreenFactory::Screen::vipMembership,
                          [] { return JoinVipViewController::create(); });
}
