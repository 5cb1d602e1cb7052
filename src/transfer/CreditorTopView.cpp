/*
 * Builds the claim panel, fills it from an AssignmentModel and runs its countdown. The constructor
 * creates the views with fixed captions, layoutSubviews places them one below the other from
 * measured text sizes, and setModel writes the claim's values and starts a one-second timer if
 * time is left. Ticks pass through calcuRemainTime to showEnded, which reports the end through
 * onEnded_. The flags filled_ and ended_ steer the rest: without filled_ the repayment line gets
 * no place, and didMoveToWindow leaves the timer alone unless the panel is filled and not ended.
 */
#include "transfer/CreditorTopView.h"

#include "core/widgets/ComputationTime.h"
#include "core/widgets/UIViewExtension.h"
#include "invest/InvestCommon.h"
#include "invest/PanelText.h"
#include "platform/base/Text.h"
#include "platform/base/value.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/Font.h"
#include "transfer/AssignmentModel.h"

namespace {

const ui::Color kGrey = ui::Color::rgb255(170, 169, 169);
const ui::Color kRed = ui::Color::rgb255(191, 46, 46);

using PanelText::measure;

}  // namespace

std::shared_ptr<CreditorTopView> CreditorTopView::initWithFrame(ui::Rect frame) {
  return std::make_shared<CreditorTopView>(frame);
}

CreditorTopView::CreditorTopView(ui::Rect frame) : ui::View(frame) {
  using ui::TextAlignment;
  yieldForYearLable_ = PanelText::label("年化收益率", 14, TextAlignment::center, kGrey);
  capitalLable_ = PanelText::label("待收本金:", 14, TextAlignment::left, kGrey);
  priceLable_ = PanelText::label("抢拍价格:", 14, TextAlignment::left, kGrey);
  interestLable_ = PanelText::label("待收利息:", 14, TextAlignment::left, kGrey);
  surplusTimeLable_ = PanelText::label("剩余时间:", 14, TextAlignment::left, kGrey);
  // A space instead of an empty text gives layoutSubviews something to measure at size 75 before
  // the claim is in.
  yearForYieldLable_ = PanelText::label(" ", 75, TextAlignment::center, kRed);
  timeLable_ = PanelText::label("理财期限:", 14, TextAlignment::center, kGrey);
  principalLable_ = PanelText::label("", 14, TextAlignment::left, std::nullopt);
  moneyLable_ = PanelText::label("", 14, TextAlignment::left, std::nullopt);
  interestsLable_ = PanelText::label("", 14, TextAlignment::left, std::nullopt);
  timeSurplusLable_ = PanelText::label("", 14, TextAlignment::left, std::nullopt);
  verticalBarLable_ = ui::Label::create();
  verticalBarLable_->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
  paymentImage_ = ui::ImageView::create(ui::Image::named("还款方式"));
  assigenmentImage_ = ui::ImageView::create(ui::Image::named("本息保障"));
  assigenmentLable_ = PanelText::label("本息保障", 12, TextAlignment::left, kGrey);
  paymentLable_ = PanelText::label("一次性还款", 12, TextAlignment::left, kGrey);
  // The repayment method has no place until the claim is in.
  paymentImage_->setFrame(ui::Rect());
  for (const std::shared_ptr<ui::View>& part : std::initializer_list<std::shared_ptr<ui::View>>{
           yieldForYearLable_, capitalLable_, priceLable_, interestLable_, surplusTimeLable_,
           yearForYieldLable_, timeLable_, principalLable_, moneyLable_, interestsLable_, timeSurplusLable_,
           verticalBarLable_, paymentImage_, assigenmentImage_, assigenmentLable_, paymentLable_}) {
    addSubview(part);
  }
}

// Frames hang on those set before them, so the order of the steps matters. With a caption height
// of 17 and a rate height of 90, the rate caption spans 20 to 37, the rate 37 to 127, the date 127
// to 144, and the two columns start at 164.
void CreditorTopView::layoutSubviews() {
  ui::View::layoutSubviews();
  const double w = bounds().width();
  // This one measurement also sizes the four column captions, so changing the text of the rate
  // caption resizes them too.
  const ui::Size caption = measure(yieldForYearLable_->text(), 14, w);
  const double rateHeight = measure(yearForYieldLable_->text(), 75, w).height;
  const ui::Size mark = measure(assigenmentLable_->text(), 12, w);

  yieldForYearLable_->setFrame(ui::Rect(0, 20, w, caption.height));
  yearForYieldLable_->setFrame(ui::Rect(0, yieldForYearLable_->frame().maxY(), w, rateHeight));
  timeLable_->setFrame(ui::Rect(0, yearForYieldLable_->frame().maxY(), w, caption.height));
  const double columnsTop = timeLable_->frame().maxY() + 20;
  capitalLable_->setFrame(ui::Rect(45, columnsTop, caption.width, caption.height));
  priceLable_->setFrame(ui::Rect(w / 2 + 45, columnsTop, caption.width, caption.height));
  principalLable_->setFrame(
      ui::Rect(capitalLable_->frame().minX(), capitalLable_->frame().maxY() + 7, w - 26, caption.height));
  moneyLable_->setFrame(
      ui::Rect(priceLable_->frame().minX(), priceLable_->frame().maxY() + 7, w - 26, caption.height));
  interestLable_->setFrame(ui::Rect(capitalLable_->frame().minX(), principalLable_->frame().maxY() + 15,
                                    caption.width, caption.height));
  surplusTimeLable_->setFrame(
      ui::Rect(priceLable_->frame().minX(), moneyLable_->frame().maxY() + 15, caption.width, caption.height));
  interestsLable_->setFrame(ui::Rect(capitalLable_->frame().minX(), interestLable_->frame().maxY() + 7,
                                     w / 2 - 42, caption.height));
  timeSurplusLable_->setFrame(ui::Rect(priceLable_->frame().minX(), surplusTimeLable_->frame().maxY() + 7,
                                       w / 2 - 42, caption.height));
  // A column is four lines with gaps of 7, 15 and 7, so 4 * height + 29 tall. The bar leaves out 5
  // at the top and 5 at the bottom, hence the 19: with a height of 17 the column is 97 tall and
  // the bar 87.
  verticalBarLable_->setFrame(
      ui::Rect(w / 2 - 1, capitalLable_->frame().minY() + 5, 1, 4 * caption.height + 19));
  const double barCentre = UIViewExtension::centerX(*verticalBarLable_);
  assigenmentLable_->setFrame(
      ui::Rect(barCentre + 35, timeSurplusLable_->frame().maxY() + 20, mark.width, mark.height));
  assigenmentImage_->setFrame(ui::Rect(barCentre + 10, 0, 20, 20));
  UIViewExtension::setCenterY(*assigenmentImage_, UIViewExtension::centerY(*assigenmentLable_));
  // Comes last because the repayment line is placed from the frames of the bar and the assurance
  // label set above.
  if (filled_) placePaymentLine();
}

void CreditorTopView::setModel(const AssignmentModel& model) {
  // The large font goes over the whole text first, then the last character gets the small one: in
  // "12.5%" the range {4, 1} shrinks just the percent sign.
  ui::AttributedString rate(model.apr() + "%");
  rate.addFont(ui::Font::systemFontOfSize(75), ui::Range{0, rate.length()});
  rate.addFont(ui::Font::systemFontOfSize(14), ui::Range{rate.length() - 1, 1});
  yearForYieldLable_->setAttributedText(rate);

  principalLable_->setText(model.principal() + "元");
  interestsLable_->setText(model.interest() + "元");
  moneyLable_->setText(model.transferPriceStr() + "元");

  // A second call may bring a claim that has already ended and starts no timer, so the earlier
  // countdown has to be stopped here.
  timer_.invalidate();
  filled_ = true;
  endTime_ = model.endTimeStr();
  time_ = ComputationTime::ComputationTimeWithStopString(endTime_);
  // An end time without a positive number counts as ended, as does one with less than a second
  // left. onEnded_ is not called on this path, so a caller has to ask hasEnded() after filling.
  ended_ = base::intValue(Json(endTime_)) < 1 || time_ < 1;
  if (ended_) {
    timeSurplusLable_->setText(InvestCommon::kEnded);
  } else {
    startTimer();
  }

  // The caption takes positions 0 to 3, three spaces 4 to 6, and the date starts at 7. Black
  // begins at 6, on the last space, where the colour does not show.
  ui::AttributedString date("还款日:   " + model.repaymentTimeStr());
  date.addColor(kGrey, ui::Range{0, 4});
  if (date.length() > 6) date.addColor(ui::Color::blackColor(), ui::Range{6, date.length() - 6});
  timeLable_->setAttributedText(date);

  const std::string method = model.repaymentName();
  // Names of up to five characters stay whole, longer ones keep their first four.
  paymentLable_->setText(base::nsLength(method) < 6 ? method : base::nsSubstring(method, 0, 4));
  setNeedsLayout();
  layoutIfNeeded();
}

// Works from right to left: the text ends 20 before the bar and the icon starts 25 before the
// text. With the bar at 159 and a text 60 wide, the text starts at 79 and the icon spans 54 to 74.
void CreditorTopView::placePaymentLine() {
  const ui::Size size = measure(paymentLable_->text(), 12, bounds().width());
  const ui::Rect mark = assigenmentLable_->frame();
  paymentLable_->setFrame(
      ui::Rect(verticalBarLable_->frame().minX() - 20 - size.width, mark.minY(), size.width, size.height));
  paymentImage_->setFrame(ui::Rect(paymentLable_->frame().minX() - 25, mark.minY(), 20, 20));
  UIViewExtension::setCenterY(*paymentImage_, UIViewExtension::centerY(*assigenmentLable_));
}

// Counts down before testing: from 2 the tick shows 1, and the next one reaches 0 and ends the
// countdown.
void CreditorTopView::calcuRemainTime() {
  time_ -= 1;
  if (time_ < 1) {
    showEnded();
    return;
  }
  timeSurplusLable_->setText(InvestCommon::countdownText(time_));
}

void CreditorTopView::showEnded() {
  // Nothing is left to count: the timer goes and the screen hears of it once.
  timer_.invalidate();
  timeSurplusLable_->setText(InvestCommon::kEnded);
  // The old state is read before ended_ is set, so a repeated call does not report again. ended_
  // must be true before the callback runs, because the listener asks hasEnded().
  const bool wasRunning = !ended_;
  ended_ = true;
  if (wasRunning && onEnded_) {
    // Keeps the panel alive through the callback, even if the listener lets go of it.
    auto protector = shared_from_this();
    onEnded_();
  }
}

// The timer holds the panel weakly, so a running countdown does not prolong its life. The first
// tick, and with it the first countdown text, comes a second after the start.
void CreditorTopView::startTimer() {
  std::weak_ptr<ui::View> weak = weak_from_this();
  timer_ = base::RunLoop::main().schedule(1.0, true, [weak] {
    if (auto self = std::static_pointer_cast<CreditorTopView>(weak.lock())) self->calcuRemainTime();
  });
}

void CreditorTopView::didMoveToWindow() {
  if (!filled_ || ended_) return;
  if (!isInWindow()) {
    timer_.invalidate();
  } else if (!timer_.isValid()) {
    // Ticks were missed while the timer stood still, so the time is computed from the end time
    // again. If it ran out meanwhile, showEnded still reports it, since ended_ is false here.
    time_ = ComputationTime::ComputationTimeWithStopString(endTime_);
    if (time_ < 1) {
      showEnded();
    } else {
      startTimer();
    }
  }
}
