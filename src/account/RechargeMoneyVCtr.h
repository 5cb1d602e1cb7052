#pragma once

#include <memory>
#include <string>

#include "account/MoneyFormViewController.h"
#include "platform/ui/Label.h"

// The recharge form "充值": an amount of at least 50 yuan opens the escrow partner's recharge page with
// the amount enciphered into its address; the page's result closes the page and the form together. The
// bar's right item opens the banks' limits.
class RechargeMoneyVCtr : public MoneyFormViewController {
 public:
  static constexpr const char* kRechargePath = "/front/account/submitRechargeApp?moneyEn=";
  static constexpr const char* kBankLimitPath = "/app/bankLimit";
  static constexpr long kMinimum = 50;

  RechargeMoneyVCtr();
  static std::shared_ptr<RechargeMoneyVCtr> create() { return make<RechargeMoneyVCtr>(); }

  void limitMoney();
  void withdrawBtn() override;

  const std::shared_ptr<ui::Label>& availableLabel() const { return availableLabel_; }

  // A text of digits whose value is at least `minimum` (leading zeros allowed, any length).
  static bool isAtLeast(const std::string& digits, long minimum);

 protected:
  void initNavigationBar() override;
  double layoutBalance(double top) override;

 private:
  std::shared_ptr<ui::Label> availableLabel_;
};
