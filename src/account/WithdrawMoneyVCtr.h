#pragma once

#include <memory>
#include <optional>
#include <string>

#include "account/MoneyFormViewController.h"
#include "platform/base/Json.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"

// The withdrawal form "取现": an amount of whole yuan, more than nothing and no more than the available
// balance, opens the escrow partner's withdrawal page with the amount and the fixed choice "1"
// enciphered into its address. Under the button the bundled notes ("content.json": text, inline images
// and links) and a link to the withdrawal rules.
class WithdrawMoneyVCtr : public MoneyFormViewController {
 public:
  static constexpr const char* kWithdrawalPath = "/front/account/submitWithdrawalApp";
  static constexpr const char* kRulesPath = "/app/withdrawalRulesApp";
  static constexpr const char* kNotesName = "content";
  // The escrow partner's choice sent with every withdrawal, enciphered like the amount.
  static constexpr const char* kIpsSelect = "1";

  WithdrawMoneyVCtr();
  static std::shared_ptr<WithdrawMoneyVCtr> create() { return make<WithdrawMoneyVCtr>(); }

  void withdrawBtn() override;
  void rulesClick();
  void limitMoney();
  // Appends the notes file's runs to the notes label when it has any.
  void parseJsonFileWithPath(const std::string& path);

  // The runs of a notes array, in order; runs of an unknown type are left out. Nothing when no run is
  // left.
  static std::optional<ui::AttributedString> notesOfJson(const Json& notes);
  // The colour of a notes colour name; nothing for a name the notes do not know.
  static std::optional<ui::Color> colorNamed(const std::string& name);
  // A whole amount above zero that the balance covers.
  static bool isWithdrawable(const std::string& amount, const std::string& balance);

  const std::shared_ptr<ui::Label>& label() const { return label_; }
  const std::shared_ptr<ui::Label>& availableLabel() const { return availableLabel_; }
  const std::shared_ptr<ui::Button>& rulesButton() const { return rulesButton_; }

 protected:
  double layoutBalance(double top) override;
  void layoutBelowButton(double top) override;

 private:
  std::shared_ptr<ui::Label> availableLabel_;
  std::shared_ptr<ui::Label> label_;
  std::shared_ptr<ui::Button> rulesButton_;
};
