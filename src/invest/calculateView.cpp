#include "invest/calculateView.h"

#include <cstdio>

#include "invest/FinancialModel.h"
#include "invest/InvestCommon.h"
#include "platform/base/value.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

namespace {

const ui::Color kCaptionGrey = ui::Color::rgb255(200, 200, 200);
const ui::Color kBlue = ui::Color::rgb255(85, 174, 236);

std::shared_ptr<ui::Label> makeLabel(double fontSize, std::optional<ui::Color> color) {
  auto label = ui::Label::create();
  label->setFont(ui::Font::systemFontOfSize(fontSize));
  if (color) label->setTextColor(*color);
  return label;
}

std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

}  // namespace

std::shared_ptr<calculateView> calculateView::create() {
  auto view = std::make_shared<calculateView>();
  // One observer for the panel's life, on its own field only.
  std::weak_ptr<ui::View> weak = view;
  view->textObserver_ = base::NotificationCenter::defaultCenter().observe(
      "UITextFieldTextDidChangeNotification",
      [weak](const base::Notification&) {
        if (auto self = std::static_pointer_cast<calculateView>(weak.lock())) self->textFieldChanged();
      },
      static_cast<const ui::View*>(view->calculateField.get()));
  return view;
}

calculateView::calculateView() {
  layer().setCornerRadius(5);
  calculateField = ui::TextField::create();
  calculateField->setKeyboardType(ui::KeyboardType::decimalPad);
  calculateField->setBorderStyle(ui::TextBorderStyle::roundedRect);
  calculateField->setPlaceholder("请输入理财金额");
  earnings = makeLabel(17, std::nullopt);
  earningsLabel = makeLabel(10, kCaptionGrey);
  earningNumber = makeLabel(12, ui::Color::redColor());
  financial = makeLabel(10, kCaptionGrey);
  financialTime = makeLabel(12, kBlue);
  backImage = ui::ImageView::create(ui::Image::named("苏打粉撒发"));
  expectedEarning = makeLabel(12, kCaptionGrey);
  expectedEarningNumber = makeLabel(16, ui::Color::redColor());
  Total = makeLabel(12, kCaptionGrey);
  TotalNumber = makeLabel(16, kBlue);
  for (const std::shared_ptr<ui::View>& part : std::initializer_list<std::shared_ptr<ui::View>>{
           calculateField, earnings, earningsLabel, earningNumber, financial, financialTime, backImage,
           expectedEarning, expectedEarningNumber, Total, TotalNumber}) {
    addSubview(part);
  }
}

void calculateView::layoutSubviews() {
  ui::View::layoutSubviews();
  using InvestCommon::scaledRect;
  backImage->setFrame(scaledRect(0, 114, 290, 60));
  calculateField->setFrame(scaledRect(10, 37, 270, 45));
  earnings->setFrame(scaledRect(10, 10, 80, 17));
  earningsLabel->setFrame(scaledRect(15, 93, 90, 12));
  earningNumber->setFrame(scaledRect(95, 93, 60, 12));
  financial->setFrame(scaledRect(135, 93, 90, 12));
  financialTime->setFrame(scaledRect(225, 93, 30, 12));
  expectedEarning->setFrame(scaledRect(15, 125, 90, 12));
  expectedEarningNumber->setFrame(scaledRect(25, 151, 100, 16));
  Total->setFrame(scaledRect(135, 125, 90, 12));
  TotalNumber->setFrame(scaledRect(135, 151, 100, 16));
}

void calculateView::setModel(std::shared_ptr<FinancialModel> model) {
  model1_ = std::move(model);
  calculateField->becomeFirstResponder();
  if (!model1_) return;
  earnings->setText("收益计算");
  earningsLabel->setText("年化率");
  earningNumber->setText(model1_->aprStr());
  financial->setText("投资期限");
  const std::string period = base::textOf(model1_->period());
  switch (base::intValue(model1_->period_unit())) {
    case -1:
      financialTime->setText(period + "年");
      break;
    case 0:
      financialTime->setText(period + "个月");
      break;
    case 1:
      financialTime->setText(period + "天");
      break;
    default:
      break;
  }
  expectedEarning->setText("预期收益");
  Total->setText("合计本息");
}

void calculateView::textFieldChanged() {
  if (!model1_) return;
  const int unit = base::intValue(model1_->period_unit());
  if (unit != -1 && unit != 0 && unit != 1) return;
  // Money is worked out in double precision: single precision loses cents on amounts of a few
  // hundred thousand.
  const double amount = base::intValue(Json(calculateField->text()));
  const double rate = base::intValue(Json(model1_->aprStr()));
  const double period = base::intValue(model1_->period());
  double income = amount * rate * period;
  if (unit == -1) {
    income = income / 100;
    expectedEarningNumber->setText(format("%f", income));
  } else if (unit == 1) {
    income = income / 365 / 100;
    expectedEarningNumber->setText(format("%f", income));
  } else {
    income = income / 12 / 100;
    expectedEarningNumber->setText(format("%.2f", income));
  }
  TotalNumber->setText(format("%.2f", amount + income));
}
