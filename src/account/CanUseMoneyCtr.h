#pragma once

#include <memory>
#include <string>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"

// The available-balance page "可用余额": the balance handed over by its creator, shown as it is, in a
// block of three rows; the balance row opens the income and expense records. It sends nothing and reads
// nothing from the device.
class CanUseMoneyCtr : public ui::ViewController {
 public:
  static constexpr int kBalanceTag = 100;

  static std::shared_ptr<CanUseMoneyCtr> create() { return make<CanUseMoneyCtr>(); }

  void setMoneyCount(const std::string& moneyCount) { moneyCount_ = moneyCount; }
  const std::string& moneyCount() const { return moneyCount_; }

  void viewDidLoad() override;
  void jumpAction(ui::Button& sender);
  void butClick();

  const std::shared_ptr<ui::Label>& amountLabel() const { return amountLabel_; }

 private:
  void initNavigationBar();
  void initContentView();

  std::string moneyCount_;
  std::shared_ptr<ui::Label> amountLabel_;
};
