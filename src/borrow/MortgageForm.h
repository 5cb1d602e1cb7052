#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "borrow/LoanApplicationForm.h"
#include "platform/ui/views/Control.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/TextField.h"

// What the two mortgage forms share: the white scroll view of rows, the background control that ends
// editing, the value field in 万 and the submit bar.
class MortgageForm : public LoanApplicationForm {
 public:
  void viewDidLoad() override;

  virtual void controlAction();
  virtual void cancelLogin() = 0;
  void backClick() { popForm(); }

  const std::shared_ptr<ui::ScrollView>& scView() const { return scView_; }
  const std::shared_ptr<ui::TextField>& MortgageText() const { return MortgageText_; }
  const std::shared_ptr<ui::TextField>& account() const { return account_; }

 protected:
  static constexpr double kInputX = 120;
  static constexpr double kInputHeight = 30;
  static constexpr double kInputGap = 15;

  virtual std::string formTitle() const = 0;
  virtual void initContentView() = 0;

  // The row labels at x 15, 44 points apart, in `width`-wide labels.
  void addRowLabels(std::initializer_list<const char*> labels, double width);
  // A text field of the input column at `y`, `narrower` points less wide than the column.
  std::shared_ptr<ui::TextField> addInput(double y, const std::string& placeholder, double narrower = 0);
  // The value field in 万 at `y`, with its unit.
  void addAccountInput(double y, const std::string& placeholder);
  void addSubmitBar();
  void makeScrollView(double height);

  std::shared_ptr<ui::Control> background_;
  std::shared_ptr<ui::ScrollView> scView_;
  std::shared_ptr<ui::TextField> MortgageText_;
  std::shared_ptr<ui::TextField> account_;
};
