/*
 * Lays out the pledge form on top of what MortgageForm provides, then checks and sends it. The two
 * single-line inputs and the scroll view come from the base, while the description box is added
 * and managed here.
 */
#include "borrow/ChattelMortgageVCtr.h"

#include "platform/ui/controllers/MessageHUD.h"

std::shared_ptr<ChattelMortgageVCtr> ChattelMortgageVCtr::create() {
  return ui::ViewController::make<ChattelMortgageVCtr>();
}

void ChattelMortgageVCtr::initContentView() {
  // Skips two input rows with their gaps, so the box starts where a third input would.
  constexpr double kDescribeY = kInputGap + 2 * (kInputHeight + kInputGap);
  constexpr double kDescribeHeight = 180;
  makeScrollView(kDescribeY + kDescribeHeight + 15);
  addRowLabels({"质押物", "质押物价值", "质押物描述"}, 100);
  MortgageText_ = addInput(kInputGap, "请输入抵押物名称");
  addAccountInput(kInputGap + kInputHeight + kInputGap, "请输入金额");
  describeText_ =
      HMTextView::create(ui::Rect(kInputX, kDescribeY, view()->bounds().width() - 135, kDescribeHeight));
  describeText_->setPlacehoder("请详细描述质押物的情况");
  describeText_->layer().setBorderWidth(1);
  describeText_->layer().setBorderColor(ui::Color::rgb255(0xB4, 0xB4, 0xB4));
  describeText_->setDelegate(std::weak_ptr<ui::TextViewDelegate>(sharedFromThisAs<ChattelMortgageVCtr>()));
  scView_->addSubview(describeText_);
  addSubmitBar();
}

// The base call does not know the description box, so its keyboard is put away here.
void ChattelMortgageVCtr::controlAction() {
  MortgageForm::controlAction();
  describeText_->resignFirstResponder();
}

// Despite its name this submits the form. The "2" equals this form's code in the step-2 guarantee
// list.
void ChattelMortgageVCtr::cancelLogin() {
  if (!mayStartSubmission()) return;
  if (!passesChecks({{MortgageText_->text().empty(), "请输入抵押物名称"},
                     {account_->text().empty(), "请输入金额"},
                     {describeText_->text().empty(), "请详细描述质押物的情况"}}))
    return;
  Params parameters = commonParameters("2");
  parameters["z_article"] = MortgageText_->text();
  parameters["z_price"] = account_->text();
  parameters["z_article_describe"] = describeText_->text();
  sendApplication(parameters);
}
