#include "account/MoneyScreens.h"

#include "account/RechargeMoneyVCtr.h"
#include "shell/ScreenFactory.h"

void registerMoneyScreens() {
  ScreenFactory::setMaker(ScreenFactory::Screen::recharge, [] { return RechargeMoneyVCtr::create(); });
}
