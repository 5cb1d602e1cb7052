#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/TextField.h"

// What the recharge and the withdrawal forms share: a red bar, a white row with the amount field, the
// available balance of the last user-record refresh under it and a confirm button that opens the
// escrow partner's page with the amount enciphered into its address. Only digits can be typed; the text
// that passes the form's check is the text enciphered and sent.
class MoneyFormViewController : public ui::ViewController, public ui::TextFieldDelegate {
 public:
  static constexpr const char* kWrongAmount = "请输入正确金额";
  // What the reader says after the amount field.
  static constexpr const char* kAmountUnitHint = "单位：元";

  struct Look {
    const char* title;
    const char* caption;
    const char* placeholder;
    const char* confirmTitle;
  };

  // The amount as last typed, from the moment the field first ends editing.
  const std::optional<std::string>& moneyCount() const { return moneyCount_; }
  const std::shared_ptr<ui::View>& backView() const { return backView_; }
  const std::shared_ptr<ui::TextField>& acount() const { return acount_; }
  const std::shared_ptr<ui::Button>& confirmButton() const { return confirmButton_; }

  void viewDidLoad() override;
  void butClick();
  void ControlAction();
  void textFieldDidEndEditing(const std::shared_ptr<ui::TextField>& textField) override;
  bool textFieldShouldReturn(const std::shared_ptr<ui::TextField>& textField) override;

  // Nothing but the decimal digits 0 to 9, at least one.
  static bool isDigitsOnly(const std::string& text);
  // The available balance stored by the last user-record refresh, as the server wrote it.
  static std::string storedBalance();

 protected:
  explicit MoneyFormViewController(Look look) : look_(look) {}

  virtual void initNavigationBar();
  // Lays out what lies between the input row and the button from `top`; returns where the button goes.
  virtual double layoutBalance(double top) = 0;
  // What lies below the button, from `top`.
  virtual void layoutBelowButton(double top) { (void)top; }
  virtual void withdrawBtn() = 0;

  // Ends editing so that `moneyCount` is the text in the field now.
  std::string takeAmount();
  // Pushes the escrow partner's page (or an information page) titled with the form's title. A second
  // tap while a page is already on top opens nothing.
  void pushPage(const std::string& address);
  const Look& look() const { return look_; }

 private:
  void initContentView();

  Look look_;
  std::optional<std::string> moneyCount_;
  std::shared_ptr<ui::View> backView_;
  std::shared_ptr<ui::TextField> acount_;
  std::shared_ptr<ui::Button> confirmButton_;
};
