/*
 * Registers with the screen factory how each member page is made, so that callers can open one by
 * its identifier without knowing its class. The makers run only when a page is asked for, so
 * registering builds no screen.
 */
#include "account/MemberScreens.h"

#include "account/CheckBiodataVCtr.h"
#include "account/CreditGradeVCtr.h"
#include "account/JoinVipViewController.h"
#include "account/QuendalMoneyVCtr.h"
#include "account/TuiJianViewController.h"
#include "platform/base/value.h"
#include "shell/ScreenFactory.h"

void registerMemberScreens() {
  ScreenFactory::setMaker(ScreenFactory::Screen::coin, [] { return QuendalMoneyVCtr::create(); });
  ScreenFactory::setMaker(ScreenFactory::Screen::auditItems, [] { return CheckBiodataVCtr::create(); });
  // The same list page can also be opened with arguments; its title and OPT are set before the
  // list is handed to the caller.
  ScreenFactory::setArgumentMaker(ScreenFactory::Screen::auditItems, [](const Json& arguments) {
    auto list = CheckBiodataVCtr::create();
    list->setTitleName(base::textOf(arguments, "titleName"));
    list->setOPT(base::textOf(arguments, "OPT"));
    return list;
  });
  ScreenFactory::setMaker(ScreenFactory::Screen::creditGrade, [] { return CreditGradeVCtr::create(); });
  ScreenFactory::setMaker(ScreenFactory::Screen::referral, [] { return TuiJianViewController::create(); });
  ScreenFactory::setMaker(ScreenFactory::Screen::vipMembership,
                          [] { return JoinVipViewController::create(); });
}
