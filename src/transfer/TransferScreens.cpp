#include "transfer/TransferScreens.h"

#include "invest/MyFinancialRecordVCtr.h"
#include "shell/ScreenFactory.h"
#include "transfer/A3ThreeViewController.h"
#include "transfer/ClaimRecordPages.h"

void registerTransferScreens() {
  ScreenFactory::setMaker(ScreenFactory::Screen::transferMarket,
                          [] { return A3ThreeViewController::create(); });
  // The investment records hold the claim lists of this layer beside their own.
  ScreenFactory::setMaker(ScreenFactory::Screen::repaymentRecords, [] {
    return MyFinancialRecordVCtr::create({TranslateYouVCtr::create(), TranslateMeVCtr::create()});
  });
}
