#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/Json.h"

namespace ui {
class ViewController;
}

// Where the frame gets the screens it shows but does not own: the three tab roots and the screens its
// shortcuts open. The screens themselves live in their own subsystems and are built after the frame, so
// the application registers a maker for each when it starts (`setMaker`). Until a maker is registered,
// `make` gives a plain white controller titled with the screen's class name (`nameOf`), which keeps the
// frame usable, and testable, on its own.
class ScreenFactory {
 public:
  enum class Screen {
    home,                   // HomeViewController, the first tab
    investMarket,           // DiscoverViewController, the second tab
    account,                // ProfileViewController, the third tab
    referral,               // TuiJianViewController
    taskList,               // MyTaskVCtr
    loanApplication,        // UserMessageVCtr
    login,                  // LoginViewController
    escrowAccount,          // WebBankViewController, the escrow-account opening page
    financialDetail,        // FinancialDetailsViewController; arguments: "id", the product (bid) id
    pushedFinancialDetail,  // FinancialDetailViewController, the one push messages and older lists open;
                            // arguments: "id", the product (bid) id
    repaymentRecords,       // MyFinancialRecordVCtr
    redemptionCode,         // ErWeiMaVCtr; arguments: "tubId", "userId", "typeId"
    registration,           // RegistrationViewController; arguments: "dddd", "stringID" (the locked referrer)
    transferMarket,         // A3ThreeViewController, the transfer side of the investment market
    transferDetail,         // CreditorViewController; arguments: "id", the transfer's id
    recharge,               // RechargeMoneyVCtr
    claimTransferForm,      // FinancialTransferVCtr; arguments: "id", the investment offered for transfer
    olderTransferDetail,    // TheTransferViewController; arguments: "id", the transfer's id
    loanInformation,        // markDetailViewController; arguments: "id", the product (bid) id
    recordsByKind,          // LookAllRecordVCtr; arguments: "OPT", the kind code, and "index", its menu row
    newsList,               // NewsViewController, the "新闻动态" row of the account menu
    helpCentre,             // HelpAndFeedbackCtr, the "帮助与反馈" row of the account menu
    coin,                   // QuendalMoneyVCtr, the "青岚币" row of the account menu
    vipMembership,          // JoinVipViewController
    creditGrade,            // CreditGradeVCtr
    auditItems,             // CheckBiodataVCtr; arguments: "titleName", its title, and "OPT", the kept code
    withdrawal,             // WithdrawMoneyVCtr
    availableBalance,       // CanUseMoneyCtr; arguments: "moneyCount", the balance to show
    fundFlow,               // MyMoneyGoVCtr
    incomeRecords,          // IncomeAndPayCtr
    messageBox,             // SystemMessageViewController
    welfare,                // WelfareVCtr
    avatar,                 // ChangeIconViewController, the avatar page
    unlock,  // OpenLockViewController, the gesture lock put up when the application leaves the foreground
  };
  using Maker = std::function<std::shared_ptr<ui::ViewController>()>;
  // For screens opened with values (a product id, a referrer code), given as a JSON object.
  using ArgumentMaker = std::function<std::shared_ptr<ui::ViewController>(const Json& arguments)>;

  // An empty maker brings the default back.
  static void setMaker(Screen screen, Maker maker);
  // A fresh controller on every call.
  static std::shared_ptr<ui::ViewController> make(Screen screen);
  // An argument maker wins over a plain one; without either, the default above.
  static void setArgumentMaker(Screen screen, ArgumentMaker maker);
  static std::shared_ptr<ui::ViewController> make(Screen screen, const Json& arguments);
  static std::string nameOf(Screen screen);
  // Back to the defaults for every screen (between tests).
  static void resetForTesting();
};
