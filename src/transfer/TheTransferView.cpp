/*
 * Shows the figures of one claim and keeps the text of its remaining time current. setModel()
 * writes the figures, while stopModel() either writes an outcome or starts a one-second timer
 * whose ticks run calcuRemainTime(). Leaving the window drops that timer and coming back starts
 * another from the stored closing time. Ticks and returns to the window both finish in showOver(),
 * where ended_ keeps the end from being reported twice.
 */
#include "transfer/TheTransferView.h"

#include <tuple>

#include "core/widgets/ComputationTime.h"
#include "invest/InvestCommon.h"
#include "invest/PanelText.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "transfer/TheTransferDetailModel.h"

using InvestCommon::scaledRect;

namespace {

const ui::Color kGrey = ui::Color::rgb255(110, 110, 110);
const ui::Color kRed = ui::Color::rgb255(255, 0, 0);
const ui::Color kLine = ui::Color::rgb255(220, 220, 220);

}  // namespace

using PanelText::place;

std::shared_ptr<TheTransferView> TheTransferView::create() {
  return std::make_shared<TheTransferView>();
}

TheTransferView::TheTransferView() {
  viewDetail_ = ui::View::create();
  lineView_ = ui::View::create();
  lineViews_ = ui::View::create();
  AmountCanBeCast_ = ui::Label::create();
  money_ = ui::Label::create();
  TheRemainingTime_ = ui::Label::create();
  time_ = ui::Label::create();
  reimbursementLabel_ = ui::Label::create();
  securityLabel_ = ui::Label::create();
  before_ = ui::Label::create();
  ThePrice_ = ui::Label::create();
  ToBeCollected_ = ui::Label::create();
  interest_ = ui::Label::create();
  reimbursementImage_ = ui::ImageView::create();
  securityImage_ = ui::ImageView::create();
  for (const std::shared_ptr<ui::View>& part : std::initializer_list<std::shared_ptr<ui::View>>{
           AmountCanBeCast_, money_, before_, ThePrice_, lineView_, ToBeCollected_, interest_,
           TheRemainingTime_, time_, lineViews_, securityImage_, securityLabel_, reimbursementImage_,
           reimbursementLabel_}) {
    viewDetail_->addSubview(part);
  }
  addSubview(viewDetail_);
}

void TheTransferView::setModel(const TheTransferDetailModel& model) {
  money_->setText(model.principal);
  ThePrice_->setText(model.transferPriceStr);
  interest_->setText(model.interest);
  // Each figure is read with its caption and its unit, which the picture leaves out; the captions above
  // them are not read apart.
  for (auto [caption, said, figure] :
       {std::tuple{AmountCanBeCast_, "待收本金", money_}, std::tuple{before_, "抢拍价格", ThePrice_},
        std::tuple{ToBeCollected_, "待收利息", interest_}}) {
    caption->setIsAccessibilityElement(false);
    figure->readWithCaption(said, "元");
  }
  reimbursementLabel_->setText(model.repaymentName);
}

// Clears the timer and both flags before looking at the state, so a call with a new model cannot
// inherit the countdown or the end of the last one.
void TheTransferView::stopModel(const TheTransferDetailModel& model) {
  timer_.invalidate();
  counting_ = false;
  ended_ = false;
  endTime_ = model.endTimeStr;
  if (model.status == TheTransferDetailModel::kSold) {
    time_->setText(kSucceeded);
  } else if (model.status < 0) {
    time_->setText(kOver);
  } else if (model.status > 0) {
    Time1_ = ComputationTime::ComputationTimeWithStopString(endTime_);
    if (Time1_ > 0) {
      counting_ = true;
      startTimer();
    } else {
      // The end is only recorded here and onEnded_ is not called, as no countdown ever ran; the
      // owner learns of it by asking hasEnded().
      ended_ = true;
      time_->setText(kOver);
    }
  }
}

// Counts down before showing: with 10 seconds left at the start, the first tick shows 9. With 1
// left, the first tick reaches 0 and goes straight to the end.
void TheTransferView::calcuRemainTime() {
  Time1_ -= 1;
  if (Time1_ < 1) {
    showOver();
    return;
  }
  time_->setText(InvestCommon::countdownText(Time1_));
}

void TheTransferView::showOver() {
  // Nothing is left to count: the timer goes and the screen hears of it once.
  timer_.invalidate();
  time_->setText(kOver);
  // calcuRemainTime() is public and can be called again after the end, so a second arrival stops
  // here and the handler is not run twice.
  if (ended_) return;
  ended_ = true;
  if (onEnded_) {
    // Holds the header until the handler returns, since a handler that replaces the headers could
    // otherwise drop its last owner in the middle of this call.
    auto protector = shared_from_this();
    onEnded_();
  }
}

void TheTransferView::startTimer() {
  // The view owns the timer, so a strong capture would form a cycle and keep both alive; with the
  // weak one, a tick after the view is gone does nothing.
  std::weak_ptr<ui::View> weak = weak_from_this();
  timer_ = base::RunLoop::main().schedule(1.0, true, [weak] {
    if (auto self = std::static_pointer_cast<TheTransferView>(weak.lock())) self->calcuRemainTime();
  });
}

void TheTransferView::didMoveToWindow() {
  // counting_ stays true while the timer is paused, which is how a paused countdown is told from a
  // claim that never had one.
  if (!counting_ || ended_) return;
  if (!isInWindow()) {
    timer_.invalidate();
  } else if (!timer_.isValid()) {
    // Ticks missed off screen were not subtracted from Time1_, so the old value cannot be used. If
    // the closing time passed meanwhile, showOver() reports it now. A timer that is still valid is
    // left to run on.
    Time1_ = ComputationTime::ComputationTimeWithStopString(endTime_);
    if (Time1_ < 1) {
      showOver();
    } else {
      startTimer();
    }
  }
}

// The frames are given on a grid 320 wide and pass through scaledRect. The fixed captions are set
// here, while the figures come from setModel() and the time from the countdown, so a new layout
// pass leaves those texts as they are.
void TheTransferView::layoutSubviews() {
  ui::View::layoutSubviews();
  viewDetail_->setFrame(scaledRect(0, 0, 320, 175));
  place(*AmountCanBeCast_, scaledRect(15, 19, 100, 10), kGrey);
  AmountCanBeCast_->setText("待收本金");
  place(*money_, scaledRect(25, 36, 100, 10), kRed);
  place(*before_, scaledRect(175, 18, 100, 10), kGrey);
  before_->setText("抢拍价格");
  place(*ThePrice_, scaledRect(185, 36, 150, 10), kRed);
  lineView_->setFrame(scaledRect(160, 15, 1, 70));
  lineView_->setBackgroundColor(kLine);
  place(*ToBeCollected_, scaledRect(15, 55, 100, 10), kGrey);
  ToBeCollected_->setText("待收利息");
  place(*interest_, scaledRect(25, 74, 100, 10), kRed);
  place(*TheRemainingTime_, scaledRect(175, 55, 100, 10), kGrey);
  TheRemainingTime_->setText("剩余时间");
  place(*time_, scaledRect(185, 74, 130, 10), kRed);
  lineViews_->setFrame(scaledRect(15, 100, 290, 1));
  lineViews_->setBackgroundColor(kLine);
  securityImage_->setFrame(scaledRect(15, 110, 21, 21));
  securityImage_->setImage(ui::Image::named("safeguard"));
  securityLabel_->setFrame(scaledRect(45, 114, 100, 13));
  securityLabel_->setText("本息保障");
  reimbursementImage_->setFrame(scaledRect(15, 140, 21, 21));
  reimbursementImage_->setImage(ui::Image::named("refund"));
  reimbursementLabel_->setFrame(scaledRect(45, 144, 260, 13));
  setUserInteractionEnabled(true);
}
