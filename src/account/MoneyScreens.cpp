/*
 * Tells ScreenFactory how to build the money screens, so that other screens can open them by a
 * Screen value without including their classes. Each maker creates a new page when it runs, not at
 * registration.
 */
#include "account/MoneyScreens.h"

#include "account/CanUseMoneyCtr.h"
#include "account/IncomeAndPayCtr.h"
#include "account/MyMoneyGoVCtr.h"
#include "account/RechargeMoneyVCtr.h"
#include "account/WebBankViewController.h"
#include "account/WithdrawMoneyVCtr.h"
#include "platform/base/value.h"
#include "shell/ScreenFactory.h"

void registerMoneyScreens() {
  ScreenFactory::setMaker(ScreenFactory::Screen::recharge, [] { return RechargeMoneyVCtr::create(); });
  ScreenFactory::setMaker(ScreenFactory::Screen::escrowAccount,
                          [] { return WebBankViewController::create(); });
  ScreenFactory::setMaker(ScreenFactory::Screen::withdrawal, [] { return WithdrawMoneyVCtr::create(); });
  // This page needs a figure from its opener: "moneyCount" is taken from the arguments and set
  // before the page is handed out.
  ScreenFactory::setArgumentMaker(ScreenFactory::Screen::availableBalance, [](const Json& arguments) {
    auto page = CanUseMoneyCtr::create();
    page->setMoneyCount(base::textOf(arguments, "moneyCount"));
    return std::static_pointer_cast<ui::ViewController>(page);
  });
  ScreenFactory::setMaker(ScreenFactory::Screen::fundFlow, [] { return MyMoneyGoVCtr::create(); });
  ScreenFactory::setMaker(ScreenFactory::Screen::incomeRecords, [] { return IncomeAndPayCtr::create(); });
}
