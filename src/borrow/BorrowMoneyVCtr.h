#pragma once

#include <memory>
#include <optional>
#include <string>

#include "borrow/LoanApplicationForm.h"
#include "platform/ui/controllers/ActionSheet.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TextField.h"

// Step 2 of the loan application: the purpose, the amount in 万, the term in months and the kind of
// guarantee, which opens the matching step-3 form with everything collected so far. It sends nothing.
class BorrowMoneyVCtr : public ui::ViewController,
                        public ui::ActionSheetDelegate,
                        public DigitsOnlyFieldDelegate {
 public:
  static constexpr const char* kTitle = "借款信息";
  static constexpr const char* kNoUsage = "请输入借款用途";
  static constexpr const char* kNoAmount = "请输入借款金额";
  static constexpr const char* kNoDeadline = "请输入借款期限";
  static constexpr const char* kNoGuarantee = "请输入担保方式";
  // What each number field says of a text it cannot hand on: empty, not a whole number, nought, written
  // with a leading nought, longer than nine digits.
  struct NumberTexts {
    const char* none;
    const char* notWhole;
    const char* zero;
    const char* leadingZero;
    const char* tooLong;
  };
  static constexpr NumberTexts kAmountTexts{kNoAmount, "借款金额须为整数", "借款金额须大于0",
                                            "借款金额不能以0开头", "借款金额最多9位数"};
  static constexpr NumberTexts kTermTexts{kNoDeadline, "借款期限须为整数", "借款期限须大于0",
                                          "借款期限不能以0开头", "借款期限最多9位数"};
  static constexpr const char* kUsages[] = {"生意周转", "扩大生产", "企业备货",
                                            "起步创业", "个人消费", "短期生活周转"};
  static constexpr const char* kGuarantees[] = {"保证担保", "财产抵押", "动产或权利质押"};

  static std::shared_ptr<BorrowMoneyVCtr> create();

  // Step 1's part of the hand-over.
  void setHandOver(LoanHandOver handOver) { handOver_ = std::move(handOver); }
  const LoanHandOver& handOver() const { return handOver_; }

  void viewDidLoad() override;

  void buttonChoose();
  void buttonChoose2();
  void submitAccountInfo();
  void didSelectViewControler(const std::shared_ptr<LoanApplicationForm>& form);
  void backClick();
  void controlAction();

  void actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;

  const std::optional<std::string>& usageId() const { return usageId_; }
  const std::optional<std::string>& usageId1() const { return usageId1_; }
  const std::shared_ptr<ui::TextField>& account() const { return account_; }
  const std::shared_ptr<ui::TextField>& borrowDeadline() const { return borrowDeadline_; }

  // The amount and the term are handed on only as whole numbers above zero written without leading
  // zeros, of at most nine digits: what is wrong with `text` in the field's own words, or null.
  static const char* refusalOfNumber(const std::string& text, const NumberTexts& texts);

 private:
  std::shared_ptr<ui::TextField> numberRow(const std::shared_ptr<ui::View>& panel, double y,
                                           const char* caption, const char* unit, const char* placeholder);
  // A row that opens a pick list: the label that shows the choice, and the button over the row, which the
  // reader reads as the caption with the choice as its value.
  std::shared_ptr<ui::Label> choiceRow(double y, const char* caption, void (BorrowMoneyVCtr::*action)(),
                                       std::shared_ptr<ui::Button>& button);
  static void showChoice(ui::Label& chosen, ui::Button& button, const char* text);
  std::shared_ptr<ui::ActionSheet> showSheet(const char* title, std::initializer_list<const char*> options);
  void openGuaranteeForm();
  // The purpose, the amount and the term, then the guarantee when asked: the first failure is shown.
  bool passesStepChecks(bool withGuarantee) const;

  LoanHandOver handOver_;
  std::optional<std::string> usageId_;
  std::optional<std::string> usageId1_;
  std::shared_ptr<ui::TextField> account_;
  std::shared_ptr<ui::TextField> borrowDeadline_;
  std::shared_ptr<ui::Label> borrowUsage1_;
  std::shared_ptr<ui::Label> guaranteeChoose_;
  std::shared_ptr<ui::Button> usageButton_;
  std::shared_ptr<ui::Button> guaranteeButton_;
  std::shared_ptr<ui::ActionSheet> usageSheet_;
  std::shared_ptr<ui::ActionSheet> guaranteeSheet_;
};
