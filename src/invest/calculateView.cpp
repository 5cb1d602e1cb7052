#include "invest/calculateView.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <tuple>

#include "invest/FinancialModel.h"
#include "invest/InvestCommon.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Keyboard.h"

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

bool isDigits(const std::string& text) {
  return text.find_first_not_of("0123456789") == std::string::npos;
}

// The amount in cents of a text of digits with at most two more after one point ("007", "10000.5",
// "12."), none for anything else: the figures are for the whole text or for nothing, never for the
// digits in front of a comma, an exponent or a second point.
std::optional<std::int64_t> centsOf(const std::string& text) {
  const std::size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
  if (whole.empty() || !isDigits(whole) || !isDigits(fraction) ||
      fraction.size() > calculateView::kLongestFraction) {
    return std::nullopt;
  }
  const std::size_t first = whole.find_first_not_of('0');
  const std::string significant = first == std::string::npos ? std::string() : whole.substr(first);
  if (significant.size() > calculateView::kLongestWhole) return std::nullopt;
  const std::int64_t yuan = significant.empty() ? 0 : std::stoll(significant);
  const std::int64_t cents = fraction.empty() ? 0 : std::stoll(fraction) * (fraction.size() == 1 ? 10 : 1);
  return yuan * 100 + cents;
}

}  // namespace

std::shared_ptr<calculateView> calculateView::create() {
  auto view = std::make_shared<calculateView>();
  // One observer of each for the panel's life, on its own field only.
  std::weak_ptr<ui::View> weak = view;
  const auto* field = static_cast<const ui::View*>(view->calculateField().get());
  auto observe = [&](const char* name, void (calculateView::*action)()) {
    return base::NotificationCenter::defaultCenter().observe(
        name,
        [weak, action](const base::Notification&) {
          if (auto self = std::static_pointer_cast<calculateView>(weak.lock())) (self.get()->*action)();
        },
        field);
  };
  view->textObserver_ = observe("UITextFieldTextDidChangeNotification", &calculateView::textFieldChanged);
  view->refusedObserver_ = observe(ui::Keyboard::kTypingRefusedNotification, &calculateView::typingRefused);
  view->answeredObserver_ =
      observe(ui::Keyboard::kTypingRefusalAnsweredNotification, &calculateView::typingRefusalAnswered);
  return view;
}

calculateView::calculateView() {
  layer().setCornerRadius(5);
  calculateField_ = ui::TextField::create();
  calculateField_->setKeyboardType(ui::KeyboardType::decimalPad);
  calculateField_->setBorderStyle(ui::TextBorderStyle::roundedRect);
  calculateField_->setPlaceholder("请输入理财金额");
  calculateField_->setAccessibilityHint("单位：元");
  earnings_ = makeLabel(17, std::nullopt);
  earningsLabel_ = makeLabel(10, kCaptionGrey);
  earningNumber_ = makeLabel(12, ui::Color::redColor());
  financial_ = makeLabel(10, kCaptionGrey);
  financialTime_ = makeLabel(12, kBlue);
  backImage_ = ui::ImageView::create(ui::Image::named("苏打粉撒发"));
  expectedEarning_ = makeLabel(12, kCaptionGrey);
  expectedEarningNumber_ = makeLabel(16, ui::Color::redColor());
  Total_ = makeLabel(12, kCaptionGrey);
  TotalNumber_ = makeLabel(16, kBlue);
  for (const std::shared_ptr<ui::View>& part : std::initializer_list<std::shared_ptr<ui::View>>{
           calculateField_, earnings_, earningsLabel_, earningNumber_, financial_, financialTime_, backImage_,
           expectedEarning_, expectedEarningNumber_, Total_, TotalNumber_}) {
    addSubview(part);
  }
  // Each figure is read with its caption and unit, which the picture shows apart or leaves out; the
  // captions are not read on their own.
  for (auto [figure, caption, unit] :
       {std::tuple{earningNumber_, earningsLabel_, "%"}, std::tuple{financialTime_, financial_, ""},
        std::tuple{expectedEarningNumber_, expectedEarning_, "元"}, std::tuple{TotalNumber_, Total_, "元"}}) {
    figure->readWithCaption(caption, unit);
    caption->setIsAccessibilityElement(false);
  }
  // The incomes change at each key typed into the field beside them: said as they change.
  for (const auto& income : {expectedEarningNumber_, TotalNumber_})
    income->setAccessibilityTraits(ui::AccessibilityTrait::staticText |
                                   ui::AccessibilityTrait::updatesFrequently);
}

void calculateView::layoutSubviews() {
  ui::View::layoutSubviews();
  using InvestCommon::scaledRect;
  backImage_->setFrame(scaledRect(0, 114, 290, 60));
  calculateField_->setFrame(scaledRect(10, 37, 270, 45));
  earnings_->setFrame(scaledRect(10, 10, 80, 17));
  earningsLabel_->setFrame(scaledRect(15, 93, 90, 12));
  earningNumber_->setFrame(scaledRect(95, 93, 60, 12));
  financial_->setFrame(scaledRect(135, 93, 90, 12));
  financialTime_->setFrame(scaledRect(225, 93, 60, 12));
  expectedEarning_->setFrame(scaledRect(15, 125, 90, 12));
  expectedEarningNumber_->setFrame(scaledRect(25, 151, 100, 16));
  Total_->setFrame(scaledRect(135, 125, 90, 12));
  TotalNumber_->setFrame(scaledRect(135, 151, 100, 16));
}

void calculateView::setModel(std::shared_ptr<FinancialModel> model) {
  model1_ = std::move(model);
  calculateField_->becomeFirstResponder();
  if (!model1_) return;
  earnings_->setText("收益计算");
  earningsLabel_->setText("年化率");
  earningNumber_->setText(model1_->aprStr());
  financial_->setText("投资期限");
  const std::string period = base::textOf(model1_->period());
  switch (base::intValue(model1_->period_unit())) {
    case -1:
      financialTime_->setText(period + "年");
      break;
    case 0:
      financialTime_->setText(period + "个月");
      break;
    case 1:
      financialTime_->setText(period + "天");
      break;
    default:
      break;
  }
  expectedEarning_->setText("预期收益");
  Total_->setText("合计本息");
}

void calculateView::textFieldChanged() {
  refusalStands_ = false;
  showFigures(true);
}

void calculateView::typingRefused() {
  refusalStands_ = true;
  // "10" left of "10,000" must not pass for the income of ten thousand.
  expectedEarningNumber_->setText("");
  TotalNumber_->setText("");
}

void calculateView::typingRefusalAnswered() {
  if (!refusalStands_) return;
  refusalStands_ = false;
  // The user has read what was left out; the figures are of the text as it stands. A text that is no
  // amount was already said to be wrong when it was typed.
  showFigures(false);
}

void calculateView::showFigures(bool sayWhy) {
  if (!model1_) return;
  const int unit = base::intValue(model1_->period_unit());
  if (unit != -1 && unit != 0 && unit != 1) return;
  // A cleared field is an amount of nothing.
  const std::string text = calculateField_->text();
  const std::optional<std::int64_t> cents = text.empty() ? std::optional<std::int64_t>(0) : centsOf(text);
  if (!cents) {
    expectedEarningNumber_->setText("");
    TotalNumber_->setText("");
    if (sayWhy) ui::MessageHUD::showErrorWithStatus(kWrongAmount);
    return;
  }
  // Money is worked out in double precision: single precision loses cents on amounts of a few
  // hundred thousand. The rate keeps its decimals: read as a whole number, 9.6 % would earn 9 %.
  const double amount = static_cast<double>(*cents) / 100;
  const double rate = base::doubleValue(Json(model1_->aprStr()));
  const double period = base::intValue(model1_->period());
  double income = amount * rate * period;
  if (unit == -1) {
    income = income / 100;
    expectedEarningNumber_->setText(format("%f", income));
  } else if (unit == 1) {
    income = income / 365 / 100;
    expectedEarningNumber_->setText(format("%f", income));
  } else {
    income = income / 12 / 100;
    expectedEarningNumber_->setText(format("%.2f", income));
  }
  TotalNumber_->setText(format("%.2f", amount + income));
}

bool calculateView::accessibilityPerformEscape() {
  if (!close_) return false;
  auto keep = shared_from_this();
  close_();
  return true;
}

bool calculateView::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
  // A tap that places the caret in the amount must not close the calculator under the typing.
  const auto hit = touch.view.lock();
  return !hit || !(hit == calculateField_ || hit->isDescendantOfView(calculateField_.get()));
}
