/*
 * Registers makers that turn a JSON argument object into a ready controller. Each maker creates a
 * new controller, sets its arguments before returning it, and captures nothing, so openings share
 * no state through it. Ids go through the same numeric reading and are then narrowed to long.
 */
#include "invest/InvestRoadScreens.h"

#include "invest/FinancialDetailViewController.h"
#include "invest/FinancialDetailsViewController.h"
#include "invest/LookAllRecordVCtr.h"
#include "invest/markDetailViewController.h"
#include "platform/base/value.h"
#include "shell/ScreenFactory.h"

void registerInvestRoadScreens() {
  ScreenFactory::setArgumentMaker(ScreenFactory::Screen::financialDetail, [](const Json& arguments) {
    auto detail = FinancialDetailsViewController::create();
    // The id is read as the platform reads numbers, so "1021" and 1021 open the same product.
    detail->setID(static_cast<long>(base::integerValue(arguments, "id")));
    // The cast gives the lambda the base controller type as its return type, whatever concrete
    // screen it builds.
    return std::static_pointer_cast<ui::ViewController>(detail);
  });
  ScreenFactory::setArgumentMaker(ScreenFactory::Screen::pushedFinancialDetail, [](const Json& arguments) {
    auto detail = FinancialDetailViewController::create();
    detail->setID(static_cast<long>(base::integerValue(arguments, "id")));
    return std::static_pointer_cast<ui::ViewController>(detail);
  });
  // The only maker with two arguments: the kind code is read as text, the menu row as a number.
  ScreenFactory::setArgumentMaker(ScreenFactory::Screen::recordsByKind, [](const Json& arguments) {
    auto records = LookAllRecordVCtr::create();
    records->setOPT(base::textOf(arguments, "OPT"));
    records->setIndex(static_cast<long>(base::integerValue(arguments, "index")));
    return std::static_pointer_cast<ui::ViewController>(records);
  });
  ScreenFactory::setArgumentMaker(ScreenFactory::Screen::loanInformation, [](const Json& arguments) {
    auto information = markDetailViewController::create();
    information->setID(static_cast<long>(base::integerValue(arguments, "id")));
    return std::static_pointer_cast<ui::ViewController>(information);
  });
}
