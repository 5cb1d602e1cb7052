/*
 * Collects a property as security for the loan and submits it. initContentView stacks the four
 * rows through the base-class helpers; cancelLogin, the action of the submit bar, checks the texts
 * and adds them to the common parameters under the g_article keys.
 */
#include "borrow/PropertyMortgageVCtr.h"

#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/text/Font.h"

std::shared_ptr<PropertyMortgageVCtr> PropertyMortgageVCtr::create() {
  return ui::ViewController::make<PropertyMortgageVCtr>();
}

void PropertyMortgageVCtr::initContentView() {
  makeScrollView(200);
  addRowLabels({"抵押物", "抵押状态", "地址", "抵押价值"}, 80);
  // y runs through 15, 60, 105 and 150, so the last input ends at 180, within the 200-point scroll
  // view.
  double y = kInputGap;
  MortgageText_ = addInput(y, "请输入抵押物名称");
  y += kInputHeight + kInputGap;
  mortgageState_ = ui::SegmentedControl::create({"出租", "自用", "空闲"});
  mortgageState_->setFrame(ui::Rect(kInputX, y, view()->bounds().width() - 135, kInputHeight));
  mortgageState_->setSelectedSegmentIndex(0);
  applyWizardSegmentLook(*mortgageState_);
  scView_->addSubview(mortgageState_);
  y += kInputHeight + kInputGap;

  address_ = addInput(y, "请输入抵押物地址");
  y += kInputHeight + kInputGap;
  addAccountInput(y, "请输入价值金额");
  addSubmitBar();
}

void PropertyMortgageVCtr::cancelLogin() {
  if (!mayStartSubmission()) return;
  if (!passesChecks({{MortgageText_->text().empty(), "请输入抵押物名称"},
                     {address_->text().empty(), "请输入抵押物地址"},
                     {account_->text().empty(), "请输入价值金额"}}))
    return;
  Params parameters = commonParameters("1");
  // The state goes out as the segment index: 0 for 出租, 1 for 自用, 2 for 空闲. Segment 0 is
  // preselected, so the checks above leave it out.
  parameters["g_article_state"] = std::to_string(mortgageState_->selectedSegmentIndex());
  parameters["g_article"] = MortgageText_->text();
  parameters["g_article_address"] = address_->text();
  // The digits go out as typed, in 万: "50" stands for 500,000.
  parameters["g_article_price"] = account_->text();
  sendApplication(parameters);
}
