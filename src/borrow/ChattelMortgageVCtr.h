#pragma once

#include <memory>
#include <string>

#include "borrow/MortgageForm.h"
#include "core/widgets/HMTextView.h"

// The chattel form of the loan application: the pledged movable property or right, its value in 万 and
// a description.
class ChattelMortgageVCtr : public MortgageForm {
 public:
  static constexpr const char* kTitle = "动产抵押";

  static std::shared_ptr<ChattelMortgageVCtr> create();

  void cancelLogin() override;
  void controlAction() override;

  const std::shared_ptr<HMTextView>& describeText() const { return describeText_; }

 protected:
  std::string formTitle() const override { return kTitle; }
  void initContentView() override;

 private:
  std::shared_ptr<HMTextView> describeText_;
};
