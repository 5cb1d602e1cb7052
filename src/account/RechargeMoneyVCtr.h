#pragma once

#include <memory>
#include <optional>
#include <string>

#include "account/MoneyFormViewController.h"
#include "platform/ui/views/Label.h"

// The recharge form "充值": an amount of at least 50 yuan and at most a hundred million opens the escrow
// partner's recharge page with the amount enciphered into its address; the page's result closes the page and
// the form together. The bar's right item opens the banks' limits.
class RechargeMoneyVCtr : public MoneyFormViewController {
 public:
  static constexpr const char* kRechargePath = "/front/account/submitRechargeApp?moneyEn=";
  static constexpr const char* kBankLimitPath = "/app/bankLimit";
  static constexpr long kMinimum = 50;
  // Past this the partner's page refuses the amount and closes the form with it.
  static constexpr long kMaximum = 100000000;
  static constexpr const char* kAboveMaximum = "单笔充值金额不能超过1亿元";

  RechargeMoneyVCtr();
  static std::shared_ptr<RechargeMoneyVCtr> create() { return make<RechargeMoneyVCtr>(); }

  void limitMoney();
  void withdrawBtn() override;

  const std::shared_ptr<ui::Label>& availableLabel() const { return availableLabel_; }

  // The value of a text of digits (leading zeros allowed, any length), none for any other text; past
  // eighteen digits it is the largest value, beyond every bound of the form.
  static std::optional<long> valueOfDigits(const std::string& digits);

 protected:
  void initNavigationBar() override;
  double layoutBalance(double top) override;

 private:
  std::shared_ptr<ui::Label> availableLabel_;
};
