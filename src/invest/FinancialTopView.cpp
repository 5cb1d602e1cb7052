/*
 * Builds and fills a product panel in separate steps. The constructor creates the parts,
 * layoutSubviews stacks the rate, the term and the two remaining-value columns from the current
 * width, and setFinancialModel writes the values and places the badge row. The badge row hangs
 * from a frame set by layoutSubviews, so a layout pass at the final size has to come before the
 * model. The countdown shares time_, expireTime_ and countdownRuns_ between setFinancialModel, the
 * timer tick and didMoveToWindow.
 */
#include "invest/FinancialTopView.h"

#include "core/widgets/ComputationTime.h"
#include "core/widgets/UIViewExtension.h"
#include "invest/FinancialModel.h"
#include "invest/InvestCommon.h"
#include "invest/PanelText.h"
#include "platform/base/Text.h"
#include "platform/base/value.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMeasure.h"

namespace {

const ui::Color kCaptionGrey = ui::Color::rgb255(170, 169, 169);

using PanelText::measure;

}  // namespace

std::shared_ptr<FinancialTopView> FinancialTopView::initWithFrame(ui::Rect frame) {
  return std::make_shared<FinancialTopView>(frame);
}

FinancialTopView::FinancialTopView(ui::Rect frame) : ui::View(frame) {
  using ui::TextAlignment;
  yieldForYearLable_ = PanelText::label("年化收益率", 14, TextAlignment::center, kCaptionGrey);
  surplusMoneyLable_ = PanelText::label("剩余金额:", 14, TextAlignment::left, kCaptionGrey);
  surplusTimeLable_ = PanelText::label("剩余时间:", 14, TextAlignment::left, kCaptionGrey);
  // The space gives layoutSubviews some text to measure for the rate's height before a model
  // arrives.
  yearForYieldLable_ = PanelText::label(" ", 75, TextAlignment::center, ui::Color::rgb255(191, 46, 46));
  timeLable_ = PanelText::label("理财期限:", 14, TextAlignment::center, kCaptionGrey);
  moneySurplusLable_ = PanelText::label("", 14, TextAlignment::left, std::nullopt);
  timeSurplusLable_ = PanelText::label("", 14, TextAlignment::left, std::nullopt);
  verticalBarLable_ = ui::Label::create();
  verticalBarLable_->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
  // Holds the transfer image and its label, so the pair can be centred as one block.
  lowView_ = ui::View::create();
  paymentImage_ = ui::ImageView::create(ui::Image::named("还款方式"));
  principalImage_ = ui::ImageView::create(ui::Image::named("本息保障"));
  assigenmentImage_ = ui::ImageView::create(ui::Image::named("可否转让"));
  assigenmentLable_ = PanelText::label("可转让", 12, TextAlignment::left, kCaptionGrey);
  // This text is final: setFinancialModel measures it but does not replace it, unlike the two
  // badge texts beside it.
  principalLable_ = PanelText::label("本息保障", 12, TextAlignment::left, kCaptionGrey);
  paymentLable_ = PanelText::label("一次性还款", 12, TextAlignment::left, kCaptionGrey);
  // Until the panel is filled the badge row has no extent and shows nothing.
  for (const std::shared_ptr<ui::View>& badge : {std::static_pointer_cast<ui::View>(paymentImage_),
                                                 std::static_pointer_cast<ui::View>(principalImage_),
                                                 std::static_pointer_cast<ui::View>(assigenmentImage_)}) {
    badge->setFrame(ui::Rect());
  }

  for (const std::shared_ptr<ui::View>& part : std::initializer_list<std::shared_ptr<ui::View>>{
           yieldForYearLable_, surplusMoneyLable_, surplusTimeLable_, yearForYieldLable_, timeLable_,
           moneySurplusLable_, timeSurplusLable_, verticalBarLable_, lowView_, paymentImage_,
           principalImage_}) {
    addSubview(part);
  }
  lowView_->addSubview(assigenmentImage_);
  lowView_->addSubview(assigenmentLable_);
  addSubview(principalLable_);
  addSubview(paymentLable_);
}

void FinancialTopView::layoutSubviews() {
  ui::View::layoutSubviews();
  const double p = bounds().width();
  // One measured caption serves as the size for the other 14-point captions, so the rows below
  // share its height.
  const ui::Size caption = measure(yieldForYearLable_->text(), 14, p);
  const double rateHeight = ui::TextMeasure::boundingRectWithSize(
                                yearForYieldLable_->text(), ui::Font::systemFontOfSize(75), ui::Size{p, 300})
                                .height();
  yieldForYearLable_->setFrame(ui::Rect(0, 20, p, caption.height));
  yearForYieldLable_->setFrame(ui::Rect(0, yieldForYearLable_->frame().maxY(), p, rateHeight));
  timeLable_->setFrame(ui::Rect(0, yearForYieldLable_->frame().maxY(), p, caption.height));
  surplusMoneyLable_->setFrame(ui::Rect(45, timeLable_->frame().maxY() + 20, caption.width, caption.height));
  surplusTimeLable_->setFrame(
      ui::Rect(p * 0.5 + 25, timeLable_->frame().maxY() + 20, caption.width, caption.height));
  // Both captions have the same top and height, so taking the bottom edge from either one puts the
  // two values on one line. The captions must already be placed at this point.
  moneySurplusLable_->setFrame(ui::Rect(45, surplusTimeLable_->frame().maxY() + 7, p - 26, caption.height));
  timeSurplusLable_->setFrame(ui::Rect(surplusTimeLable_->frame().minX(),
                                       surplusMoneyLable_->frame().maxY() + 7, p - 26, caption.height));
  // The bar is inset by 5 points at both ends of the caption and value block. With a caption
  // height of 17 the block is 17 + 7 + 17 = 41 high, and the bar is 17 + 17 - 10 + 7 = 31 high,
  // running from 5 to 36.
  verticalBarLable_->setFrame(
      ui::Rect(p * 0.5 - 1, surplusTimeLable_->frame().minY() + 5, 1,
               surplusTimeLable_->frame().height() + timeSurplusLable_->frame().height() - 10 + 7));
}

void FinancialTopView::setFinancialModel(const FinancialModel& model) {
  const double p = bounds().width();

  ui::AttributedString rate(model.aprStr() + "%");
  rate.addFont(ui::Font::systemFontOfSize(75), ui::Range{0, rate.length()});
  // Applied after the large font so that it wins for the last character: in "8.5%" the range {3,
  // 1} covers just the percent sign.
  rate.addFont(ui::Font::systemFontOfSize(14), ui::Range{rate.length() - 1, 1});
  yearForYieldLable_->setAttributedText(rate);

  // A product that gives no remaining amount shows none, not a bare unit.
  moneySurplusLable_->setText(model.valueForKey("investmentAmountStr").is_null()
                                  ? std::string()
                                  : model.investmentAmountStr() + "元");

  expireTime_ = model.investExpireTimeStr();
  time_ = ComputationTime::ComputationTimeWithStopString(expireTime_);
  // Kept beyond this call because didMoveToWindow uses it to decide whether a countdown may be
  // resumed. It needs both an amount of at least 1 and at least one unit of time left.
  countdownRuns_ = base::intValue(model.investmentAmountStr()) >= 1 && time_ >= 1;
  if (countdownRuns_) {
    startTimer();
  } else {
    timeSurplusLable_->setText(InvestCommon::kEnded);
  }

  const int unit = base::intValue(model.period_unit());
  // Codes other than 1 and -1 read as months.
  const char* unitFormat = unit == 1 ? "天" : unit == -1 ? "年" : "个月";
  ui::AttributedString term("理财期限:  " + base::textOf(model.period()) + unitFormat);
  // The first five characters are the caption with its colon. For 12 months the text has 11
  // characters, so the black range is {5, 6} and takes in the two spaces as well.
  term.addColor(kCaptionGrey, ui::Range{0, 5});
  term.addColor(ui::Color::blackColor(), ui::Range{5, term.length() - 5});
  timeLable_->setAttributedText(term);

  // A JSON string "1" does not count as transferable; the value has to be a number equal to 1.
  const bool transferable = model.is_debt().is_number() && base::doubleValue(model.is_debt()) == 1;
  assigenmentLable_->setText(transferable ? "可转让" : "不可转让");

  // The middle badge goes first because its neighbours are placed from its edges. With p = 320 and
  // a text width of 36, lowView_ is 61 wide and spans 129.5 to 190.5; a 60-wide payment text then
  // starts at 49.5 with its image at 24.5, and the guarantee image starts at 210.5 with its text
  // at 235.5.
  const ui::Size transfer = measure(assigenmentLable_->text(), 12, p);
  assigenmentLable_->setFrame(ui::Rect(25, 0, transfer.width, transfer.height));
  assigenmentImage_->setFrame(ui::Rect(0, 0, 20, 20));
  lowView_->setFrame(ui::Rect(0, moneySurplusLable_->frame().maxY() + 20, transfer.width + 25, 20));
  UIViewExtension::setCenterX(*lowView_, p * 0.5);
  UIViewExtension::setCenterY(*assigenmentImage_, UIViewExtension::centerY(*assigenmentLable_));

  const std::string mode = model.paymentMode();
  // Five characters fit whole, as in "一次性还款"; from six on, the first four are kept.
  paymentLable_->setText(base::nsLength(mode) < 6 ? mode : base::nsSubstring(mode, 0, 4));
  const ui::Size payment = measure(paymentLable_->text(), 12, p);
  paymentLable_->setFrame(ui::Rect(lowView_->frame().minX() - 20 - payment.width, lowView_->frame().minY(),
                                   payment.width, payment.height));
  paymentImage_->setFrame(ui::Rect(paymentLable_->frame().minX() - 25, 0, 20, 20));
  UIViewExtension::setCenterY(*paymentImage_, UIViewExtension::centerY(*paymentLable_));

  const ui::Size guarantee = measure(principalLable_->text(), 12, p);
  principalImage_->setFrame(ui::Rect(lowView_->frame().maxX() + 20, 0, 20, 20));
  principalLable_->setFrame(ui::Rect(principalImage_->frame().maxX() + 5, lowView_->frame().minY(),
                                     guarantee.width, guarantee.height));
  UIViewExtension::setCenterY(*principalImage_, UIViewExtension::centerY(*principalLable_));
  // The new rate text can change the measured height, so the upper labels are laid out again. That
  // pass leaves the badge frames as set above.
  setNeedsLayout();
}

// Going from 2 to 1 still shows a countdown; going from 1 to 0 shows the ended text, as does a
// value that was already below 1.
void FinancialTopView::calcuRemainTime() {
  time_ -= 1;
  timeSurplusLable_->setText(time_ < 1 ? InvestCommon::kEnded : InvestCommon::countdownText(time_));
}

void FinancialTopView::startTimer() {
  // The repeating callback holds a weak pointer so that the timer does not keep the panel alive.
  // This needs a panel owned by a shared_ptr, as initWithFrame returns; otherwise the pointer is
  // empty and ticks do nothing.
  std::weak_ptr<ui::View> weak = weak_from_this();
  timer_ = base::RunLoop::main().schedule(1.0, true, [weak] {
    if (auto self = std::static_pointer_cast<FinancialTopView>(weak.lock())) self->calcuRemainTime();
  });
}

void FinancialTopView::didMoveToWindow() {
  if (!countdownRuns_) return;
  if (!isInWindow()) {
    // A timer that is still valid on arrival, for instance one started before the panel joined a
    // window, is left running.
    timer_.invalidate();
  } else if (!timer_.isValid()) {
    // Ticks missed off screen were not counted, so the old time_ is stale. If the end has passed
    // meanwhile, the next tick shows the ended text.
    time_ = ComputationTime::ComputationTimeWithStopString(expireTime_);
    startTimer();
  }
}
