/*
 * Shows one product's open amount, remaining time and marks. The constructor builds the parts,
 * layoutSubviews gives them frames and fixed captions, and setModel writes the values that depend
 * on the product. The time label is separate: stopModel decides between a running countdown and
 * the ended text, and didMoveToWindow tells the countdown when the panel enters or leaves the
 * screen. A caller therefore needs both setModel and stopModel to fill the panel.
 */
#include "invest/FinancialDetailView.h"

#include "core/widgets/ComputationTime.h"
#include "invest/FinancialDetailModel.h"
#include "invest/InvestCommon.h"
#include "invest/PanelText.h"
#include "platform/base/value.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"

using InvestCommon::scaledRect;

namespace {

const ui::Color kGrey = ui::Color::rgb255(110, 110, 110);
const ui::Color kLine = ui::Color::rgb255(220, 220, 220);

}  // namespace

using PanelText::place;

std::shared_ptr<FinancialDetailView> FinancialDetailView::create() {
  return std::make_shared<FinancialDetailView>();
}

FinancialDetailView::FinancialDetailView() {
  viewDetail_ = ui::View::create();
  AmountCanBeCast_ = ui::Label::create();
  money_ = ui::Label::create();
  TheRemainingTime_ = ui::Label::create();
  timeLabel_ = ui::Label::create();
  lineView_ = ui::View::create();
  lineViews_ = ui::View::create();
  reimbursementImage_ = ui::ImageView::create();
  reimbursementLabel_ = ui::Label::create();
  securityImage_ = ui::ImageView::create();
  securityLabel_ = ui::Label::create();
  TheTransferImage_ = ui::ImageView::create();
  TheTransfeLabel_ = ui::Label::create();
  // All parts sit in viewDetail_, so their frames in layoutSubviews are relative to it and not to
  // the panel itself.
  for (const std::shared_ptr<ui::View>& part : std::initializer_list<std::shared_ptr<ui::View>>{
           AmountCanBeCast_, lineViews_, lineView_, money_, TheTransfeLabel_, TheRemainingTime_, timeLabel_,
           reimbursementLabel_, securityLabel_, reimbursementImage_, TheTransferImage_, securityImage_}) {
    viewDetail_->addSubview(part);
  }
  addSubview(viewDetail_);
}

// May run many times, so it sets only frames, colours and texts that are the same for each
// product. Values from setModel and the countdown are left alone and survive a new layout pass.
void FinancialDetailView::layoutSubviews() {
  ui::View::layoutSubviews();
  viewDetail_->setFrame(scaledRect(0, 0, 320, 169));
  place(*AmountCanBeCast_, scaledRect(15, 19, 100, 10), kGrey);
  AmountCanBeCast_->setText("可投金额");
  place(*money_, scaledRect(25, 36, 100, 10), ui::Color::redColor());
  place(*TheRemainingTime_, scaledRect(175, 18, 100, 10), kGrey);
  TheRemainingTime_->setText("剩余时间");
  place(*timeLabel_, scaledRect(185, 36, 150, 10), ui::Color::redColor());
  lineView_->setFrame(scaledRect(160, 18, 1, 30));
  lineView_->setBackgroundColor(kLine);
  lineViews_->setFrame(scaledRect(15, 69, 290, 1));
  lineViews_->setBackgroundColor(kLine);
  TheTransferImage_->setFrame(scaledRect(15, 89, 21, 21));
  TheTransfeLabel_->setFrame(scaledRect(45, 93, 100, 13));
  securityImage_->setFrame(scaledRect(175, 89, 21, 21));
  securityImage_->setImage(ui::Image::named("safeguard"));
  securityLabel_->setFrame(scaledRect(205, 93, 100, 13));
  securityLabel_->setText("本息保障");
  reimbursementImage_->setFrame(scaledRect(15, 122, 21, 21));
  reimbursementImage_->setImage(ui::Image::named("refund"));
  reimbursementLabel_->setFrame(scaledRect(45, 128, 250, 13));
  setUserInteractionEnabled(true);
}

void FinancialDetailView::setModel(const FinancialDetailModel& model) {
  money_->setText(model.investmentAmountStr());
  // Read as one pair with its unit, which the picture leaves out; the caption above is not read apart.
  money_->readWithCaption("可投金额", "元");
  AmountCanBeCast_->setIsAccessibilityElement(false);
  reimbursementLabel_->setText(model.paymentMode());
  switch (base::intValue(model.isDebt())) {
    case 0:
      TheTransfeLabel_->setText("不可转让");
      TheTransferImage_->setImage(ui::Image::named("unalienable"));
      break;
    case 1:
      TheTransfeLabel_->setText("可转让");
      TheTransferImage_->setImage(ui::Image::named("kaisuo"));
      break;
    // Any value other than 0 or 1 leaves the transfer mark as it was, which on a new panel means
    // no text and no picture.
    default:
      break;
  }
}

void FinancialDetailView::stopModel(const FinancialDetailModel& model) {
  const std::string endTime = model.investExpireTimeStr();
  // Both conditions must hold: an amount of 0 with an hour left shows the ended text, and so does
  // an open amount whose deadline has passed. The deadline is not worked out when the amount
  // already fails.
  if (base::intValue(Json(model.investmentAmountStr())) > 0 &&
      ComputationTime::ComputationTimeWithStopString(endTime) > 0) {
    // The panel may be filled before it is placed in a window; isInWindow() then passes false, and
    // didMoveToWindow reports the change later.
    countdown_.start(endTime, timeLabel_, InvestCommon::kEnded, isInWindow());
    return;
  }
  // Stopped before the text is written, so a countdown started by an earlier call does not write
  // over it.
  countdown_.stop();
  timeLabel_->setText(InvestCommon::kEnded);
}

void FinancialDetailView::didMoveToWindow() {
  countdown_.setOnScreen(isInWindow());
}
