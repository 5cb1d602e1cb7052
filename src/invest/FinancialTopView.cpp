#include "invest/FinancialTopView.h"

#include "core/widgets/ComputationTime.h"
#include "core/widgets/UIViewExtension.h"
#include "invest/FinancialModel.h"
#include "invest/InvestCommon.h"
#include "platform/base/Text.h"
#include "platform/base/value.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextMeasure.h"

namespace {

const ui::Color kCaptionGrey = ui::Color::rgb255(170, 169, 169);

std::shared_ptr<ui::Label> makeLabel(const std::string& text, double fontSize, ui::TextAlignment alignment,
                                     std::optional<ui::Color> color) {
  auto label = ui::Label::create();
  label->setText(text);
  label->setFont(ui::Font::systemFontOfSize(fontSize));
  label->setTextAlignment(alignment);
  if (color) label->setTextColor(*color);
  return label;
}

ui::Size measure(const std::string& text, double fontSize, double width) {
  return ui::TextMeasure::boundingRectWithSize(text, ui::Font::systemFontOfSize(fontSize),
                                               ui::Size{width, 300})
      .size;
}

}  // namespace

std::shared_ptr<FinancialTopView> FinancialTopView::initWithFrame(ui::Rect frame) {
  return std::make_shared<FinancialTopView>(frame);
}

FinancialTopView::FinancialTopView(ui::Rect frame) : ui::View(frame) {
  using ui::TextAlignment;
  yieldForYearLable = makeLabel("年化收益率", 14, TextAlignment::center, kCaptionGrey);
  surplusMoneyLable = makeLabel("剩余金额:", 14, TextAlignment::left, kCaptionGrey);
  surplusTimeLable = makeLabel("剩余时间:", 14, TextAlignment::left, kCaptionGrey);
  yearForYieldLable = makeLabel(" ", 75, TextAlignment::center, ui::Color::rgb255(191, 46, 46));
  timeLable = makeLabel("理财期限:", 14, TextAlignment::center, kCaptionGrey);
  moneySurplusLable = makeLabel("", 14, TextAlignment::left, std::nullopt);
  timeSurplusLable = makeLabel("", 14, TextAlignment::left, std::nullopt);
  verticalBarLable = ui::Label::create();
  verticalBarLable->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
  lowView = ui::View::create();
  paymentImage = ui::ImageView::create(ui::Image::named("还款方式"));
  principalImage = ui::ImageView::create(ui::Image::named("本息保障"));
  assigenmentImage = ui::ImageView::create(ui::Image::named("可否转让"));
  assigenmentLable = makeLabel("可转让", 12, TextAlignment::left, kCaptionGrey);
  principalLable = makeLabel("本息保障", 12, TextAlignment::left, kCaptionGrey);
  paymentLable = makeLabel("一次性还款", 12, TextAlignment::left, kCaptionGrey);
  // Until the panel is filled the badge row has no extent and shows nothing.
  for (const std::shared_ptr<ui::View>& badge :
       {std::static_pointer_cast<ui::View>(paymentImage), std::static_pointer_cast<ui::View>(principalImage),
        std::static_pointer_cast<ui::View>(assigenmentImage)}) {
    badge->setFrame(ui::Rect());
  }

  for (const std::shared_ptr<ui::View>& part : std::initializer_list<std::shared_ptr<ui::View>>{
           yieldForYearLable, surplusMoneyLable, surplusTimeLable, yearForYieldLable, timeLable,
           moneySurplusLable, timeSurplusLable, verticalBarLable, lowView, paymentImage, principalImage}) {
    addSubview(part);
  }
  lowView->addSubview(assigenmentImage);
  lowView->addSubview(assigenmentLable);
  addSubview(principalLable);
  addSubview(paymentLable);
}

void FinancialTopView::layoutSubviews() {
  ui::View::layoutSubviews();
  const double p = bounds().width();
  const ui::Size caption = measure(yieldForYearLable->text(), 14, p);
  const double rateHeight = ui::TextMeasure::boundingRectWithSize(
                                yearForYieldLable->text(), ui::Font::systemFontOfSize(75), ui::Size{p, 300})
                                .height();
  yieldForYearLable->setFrame(ui::Rect(0, 20, p, caption.height));
  yearForYieldLable->setFrame(ui::Rect(0, yieldForYearLable->frame().maxY(), p, rateHeight));
  timeLable->setFrame(ui::Rect(0, yearForYieldLable->frame().maxY(), p, caption.height));
  surplusMoneyLable->setFrame(ui::Rect(45, timeLable->frame().maxY() + 20, caption.width, caption.height));
  surplusTimeLable->setFrame(
      ui::Rect(p * 0.5 + 25, timeLable->frame().maxY() + 20, caption.width, caption.height));
  moneySurplusLable->setFrame(ui::Rect(45, surplusTimeLable->frame().maxY() + 7, p - 26, caption.height));
  timeSurplusLable->setFrame(ui::Rect(surplusTimeLable->frame().minX(), surplusMoneyLable->frame().maxY() + 7,
                                      p - 26, caption.height));
  verticalBarLable->setFrame(
      ui::Rect(p * 0.5 - 1, surplusTimeLable->frame().minY() + 5, 1,
               surplusTimeLable->frame().height() + timeSurplusLable->frame().height() - 10 + 7));
}

void FinancialTopView::setFinancialModel(const FinancialModel& model) {
  const double p = bounds().width();

  ui::AttributedString rate(model.aprStr() + "%");
  rate.addFont(ui::Font::systemFontOfSize(75), ui::Range{0, rate.length()});
  rate.addFont(ui::Font::systemFontOfSize(14), ui::Range{rate.length() - 1, 1});
  yearForYieldLable->setAttributedText(rate);

  moneySurplusLable->setText(model.investmentAmountStr() + "元");

  expireTime_ = model.investExpireTimeStr();
  time_ = ComputationTime::ComputationTimeWithStopString(expireTime_);
  countdownRuns_ = base::intValue(model.investmentAmountStr()) >= 1 && time_ >= 1;
  if (countdownRuns_) {
    startTimer();
  } else {
    timeSurplusLable->setText(InvestCommon::kEnded);
  }

  const int unit = base::intValue(model.period_unit());
  const char* unitFormat = unit == 1 ? "天" : unit == -1 ? "年" : "个月";
  ui::AttributedString term("理财期限:  " + base::textOf(model.period()) + unitFormat);
  term.addColor(kCaptionGrey, ui::Range{0, 5});
  term.addColor(ui::Color::blackColor(), ui::Range{5, term.length() - 5});
  timeLable->setAttributedText(term);

  const bool transferable = model.is_debt().is_number() && base::intValue(model.is_debt()) == 1 &&
                            base::doubleValue(model.is_debt()) == 1;
  assigenmentLable->setText(transferable ? "可转让" : "不可转让");

  const ui::Size transfer = measure(assigenmentLable->text(), 12, p);
  assigenmentLable->setFrame(ui::Rect(25, 0, transfer.width, transfer.height));
  assigenmentImage->setFrame(ui::Rect(0, 0, 20, 20));
  lowView->setFrame(ui::Rect(0, moneySurplusLable->frame().maxY() + 20, transfer.width + 25, 20));
  UIViewExtension::setCenterX(*lowView, p * 0.5);
  UIViewExtension::setCenterY(*assigenmentImage, UIViewExtension::centerY(*assigenmentLable));

  const std::string mode = model.paymentMode();
  paymentLable->setText(base::nsLength(mode) < 6 ? mode : base::nsSubstring(mode, 0, 4));
  const ui::Size payment = measure(paymentLable->text(), 12, p);
  paymentLable->setFrame(ui::Rect(lowView->frame().minX() - 20 - payment.width, lowView->frame().minY(),
                                  payment.width, payment.height));
  paymentImage->setFrame(ui::Rect(paymentLable->frame().minX() - 25, 0, 20, 20));
  UIViewExtension::setCenterY(*paymentImage, UIViewExtension::centerY(*paymentLable));

  const ui::Size guarantee = measure(principalLable->text(), 12, p);
  principalImage->setFrame(ui::Rect(lowView->frame().maxX() + 20, 0, 20, 20));
  principalLable->setFrame(ui::Rect(principalImage->frame().maxX() + 5, lowView->frame().minY(),
                                    guarantee.width, guarantee.height));
  UIViewExtension::setCenterY(*principalImage, UIViewExtension::centerY(*principalLable));
  setNeedsLayout();
}

void FinancialTopView::calcuRemainTime() {
  time_ -= 1;
  timeSurplusLable->setText(time_ < 1 ? InvestCommon::kEnded : InvestCommon::countdownText(time_));
}

void FinancialTopView::startTimer() {
  std::weak_ptr<ui::View> weak = weak_from_this();
  timer_ = base::RunLoop::main().schedule(1.0, true, [weak] {
    if (auto self = std::static_pointer_cast<FinancialTopView>(weak.lock())) self->calcuRemainTime();
  });
}

void FinancialTopView::didMoveToWindow() {
  if (!countdownRuns_) return;
  if (!isInWindow()) {
    timer_.invalidate();
  } else if (!timer_.isValid()) {
    time_ = ComputationTime::ComputationTimeWithStopString(expireTime_);
    startTimer();
  }
}
