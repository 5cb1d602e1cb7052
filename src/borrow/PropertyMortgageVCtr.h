#pragma once

#include <memory>
#include <string>

#include "borrow/MortgageForm.h"
#include "platform/ui/views/SegmentedControl.h"

// The property-mortgage form of the loan application: what the property is, its state, its address and
// its value in 万.
class PropertyMortgageVCtr : public MortgageForm {
 public:
  static constexpr const char* kTitle = "财产抵押";

  static std::shared_ptr<PropertyMortgageVCtr> create();

  void cancelLogin() override;

  const std::shared_ptr<ui::SegmentedControl>& mortgageState() const { return mortgageState_; }
  const std::shared_ptr<ui::TextField>& address() const { return address_; }

 protected:
  std::string formTitle() const override { return kTitle; }
  void initContentView() override;

 private:
  std::shared_ptr<ui::SegmentedControl> mortgageState_;
  std::shared_ptr<ui::TextField> address_;
};
