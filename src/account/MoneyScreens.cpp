#include "account/MoneyScreens.h"

#include "account/RechargeMoneyVCtr.h"
#include "account/WebBankViewController.h"
#include "account/WithdrawMoneyVCtr.h"
#include "shell/ScreenFactory.h"

void registerMoneyScreens() {
  ScreenFactory::setMaker(ScreenFactory::Screen::recharge, [] { return RechargeMoneyVCtr::create(); });
  ScreenFactory::setMaker(ScreenFactory::Screen::escrowAccount,
                          [] { return WebBankViewController::create(); });
  ScreenFactory::setMaker(ScreenFactory::Screen::withdrawal, [] { return WithdrawMoneyVCtr::create(); });
}
