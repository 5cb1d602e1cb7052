/*
 * Keeps two process-wide tables of makers, both indexed by the numeric value of `Screen`, and
 * builds controllers from them on request. A request with arguments tries the argument table
 * first, then the plain table, and ends at a blank white controller titled by `nameOf`. An empty
 * slot and a maker that returns null are treated alike, so each step simply falls through to the
 * next. Registration can happen in any order, and it affects only the controllers made after it.
 */
#include "shell/ScreenFactory.h"

#include <array>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/graphics/Color.h"

namespace {

// The size comes from the last enumerator, so `unlock` has to stay last in the enum. It now has
// the value 33, which gives 34 slots; a screen added after it would index past the end of both
// tables.
constexpr std::size_t kScreenCount = static_cast<std::size_t>(ScreenFactory::Screen::unlock) + 1;

// A static inside the function is built on the first call, so a maker registered during another
// file's static initialisation still finds the table ready. Each slot starts as an empty
// std::function, which tests false.
std::array<ScreenFactory::Maker, kScreenCount>& makers() {
  static std::array<ScreenFactory::Maker, kScreenCount> registered;
  return registered;
}

std::array<ScreenFactory::ArgumentMaker, kScreenCount>& argumentMakers() {
  static std::array<ScreenFactory::ArgumentMaker, kScreenCount> registered;
  return registered;
}

}  // namespace

void ScreenFactory::setMaker(Screen screen, Maker maker) {
  makers()[static_cast<std::size_t>(screen)] = std::move(maker);
}

std::shared_ptr<ui::ViewController> ScreenFactory::make(Screen screen) {
  if (const auto& maker = makers()[static_cast<std::size_t>(screen)]) {
    // A maker may decline by returning null, and the caller then gets the default screen instead
    // of a null pointer.
    if (auto controller = maker()) return controller;
  }
  auto controller = ui::ViewController::create();
  controller->setTitle(nameOf(screen));
  controller->view()->setBackgroundColor(ui::Color::whiteColor());
  return controller;
}

void ScreenFactory::setArgumentMaker(Screen screen, ArgumentMaker maker) {
  argumentMakers()[static_cast<std::size_t>(screen)] = std::move(maker);
}

// When this falls back to the plain `make`, the arguments are dropped: a screen registered only
// through `setMaker` opens without its id or code.
std::shared_ptr<ui::ViewController> ScreenFactory::make(Screen screen, const Json& arguments) {
  if (const auto& maker = argumentMakers()[static_cast<std::size_t>(screen)]) {
    if (auto controller = maker(arguments)) return controller;
  }
  return make(screen);
}

std::string ScreenFactory::nameOf(Screen screen) {
  // There is no default label, so a compiler that checks switches over enums can point out a
  // screen added without a name. The return after the switch gives an empty string for a value
  // outside the enum.
  switch (screen) {
    case Screen::home:
      return "HomeViewController";
    case Screen::investMarket:
      return "DiscoverViewController";
    case Screen::account:
      return "ProfileViewController";
    case Screen::referral:
      return "TuiJianViewController";
    case Screen::taskList:
      return "MyTaskVCtr";
    case Screen::loanApplication:
      return "UserMessageVCtr";
    case Screen::login:
      return "LoginViewController";
    case Screen::escrowAccount:
      return "WebBankViewController";
    case Screen::financialDetail:
      return "FinancialDetailsViewController";
    case Screen::pushedFinancialDetail:
      return "FinancialDetailViewController";
    case Screen::repaymentRecords:
      return "MyFinancialRecordVCtr";
    case Screen::redemptionCode:
      return "ErWeiMaVCtr";
    case Screen::registration:
      return "RegistrationViewController";
    case Screen::transferMarket:
      return "A3ThreeViewController";
    case Screen::transferDetail:
      return "CreditorViewController";
    case Screen::recharge:
      return "RechargeMoneyVCtr";
    case Screen::claimTransferForm:
      return "FinancialTransferVCtr";
    case Screen::olderTransferDetail:
      return "TheTransferViewController";
    case Screen::loanInformation:
      return "markDetailViewController";
    case Screen::recordsByKind:
      return "LookAllRecordVCtr";
    case Screen::newsList:
      return "NewsViewController";
    case Screen::helpCentre:
      return "HelpAndFeedbackCtr";
    case Screen::coin:
      return "QuendalMoneyVCtr";
    case Screen::vipMembership:
      return "JoinVipViewController";
    case Screen::creditGrade:
      return "CreditGradeVCtr";
    case Screen::auditItems:
      return "CheckBiodataVCtr";
    case Screen::messageBox:
      return "SystemMessageViewController";
    case Screen::welfare:
      return "WelfareVCtr";
    case Screen::avatar:
      return "ChangeIconViewController";
    case Screen::unlock:
      return "OpenLockViewController";
    case Screen::withdrawal:
      return "WithdrawMoneyVCtr";
    case Screen::availableBalance:
      return "CanUseMoneyCtr";
    case Screen::fundFlow:
      return "MyMoneyGoVCtr";
    case Screen::incomeRecords:
      return "IncomeAndPayCtr";
  }
  return {};
}

void ScreenFactory::resetForTesting() {
  for (auto& maker : makers()) maker = nullptr;
  for (auto& maker : argumentMakers()) maker = nullptr;
}
