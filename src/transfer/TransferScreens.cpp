/*
 * Registers makers for five screens with the screen factory, so that a screen can be opened by its
 * enum value without the caller knowing its class. Registration creates no screen: each lambda
 * builds a new one when it is run. The makers that take arguments set the ids on the controller
 * before handing it over. Registration has to come before the first request for one of these
 * screens.
 */
#include "transfer/TransferScreens.h"

#include "invest/MyFinancialRecordVCtr.h"
#include "platform/base/value.h"
#include "shell/ScreenFactory.h"
#include "transfer/A3ThreeViewController.h"
#include "transfer/ClaimRecordPages.h"
#include "transfer/CreditorViewController.h"
#include "transfer/FinancialTransferVCtr.h"
#include "transfer/TheTransferViewController.h"

namespace {

// Ids are read as the platform reads numbers, so "501" and 501 open the same claim.
long idOf(const Json& arguments) {
  return static_cast<long>(base::integerValue(arguments, "id"));
}

}  // namespace

void registerTransferScreens() {
  ScreenFactory::setMaker(ScreenFactory::Screen::transferMarket,
                          [] { return A3ThreeViewController::create(); });
  // The investment records hold the claim lists of this layer beside their own.
  ScreenFactory::setMaker(ScreenFactory::Screen::repaymentRecords, [] {
    return MyFinancialRecordVCtr::create({TranslateYouVCtr::create(), TranslateMeVCtr::create()});
  });
  ScreenFactory::setArgumentMaker(ScreenFactory::Screen::transferDetail, [](const Json& arguments) {
    auto detail = CreditorViewController::create();
    detail->setID(idOf(arguments));
    // The borrow id is optional and is handed on as the JSON value it came as, not read as a
    // number. Without the key, or when the arguments are no object, setBorrowID() is not called.
    if (arguments.is_object() && arguments.contains("borrowId")) detail->setBorrowID(arguments["borrowId"]);
    return std::static_pointer_cast<ui::ViewController>(detail);
  });
  ScreenFactory::setArgumentMaker(ScreenFactory::Screen::claimTransferForm, [](const Json& arguments) {
    auto form = FinancialTransferVCtr::create();
    form->setID(idOf(arguments));
    return std::static_pointer_cast<ui::ViewController>(form);
  });
  ScreenFactory::setArgumentMaker(ScreenFactory::Screen::olderTransferDetail, [](const Json& arguments) {
    auto detail = TheTransferViewController::create();
    detail->setID(idOf(arguments));
    return std::static_pointer_cast<ui::ViewController>(detail);
  });
}
