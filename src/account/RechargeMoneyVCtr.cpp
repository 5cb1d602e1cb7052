/*
 * Checks a typed recharge amount and opens a web page for it. withdrawBtn takes the text, turns it
 * into a number with valueOfDigits, tests both bounds, enciphers the text and only then pushes the
 * page; a failed step shows its message and ends there. The other methods add to the layout and
 * bar of the base form.
 */
#include "account/RechargeMoneyVCtr.h"

#include <limits>

#include "core/api/FieldEncryption.h"
#include "core/api/ServerReply.h"
#include "platform/base/BuildSettings.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/NavigationItem.h"

RechargeMoneyVCtr::RechargeMoneyVCtr()
    : MoneyFormViewController(Look{"充值", "充值金额", "请输入金额(不低于50元)", "确认"}) {}

std::optional<long> RechargeMoneyVCtr::valueOfDigits(const std::string& digits) {
  if (!isDigitsOnly(digits)) return std::nullopt;
  // Leading zeros are dropped before the length is judged, so twenty zeros followed by 60 still
  // give 60.
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  const std::string significant = digits.substr(first);
  // Eighteen digits fit a 64-bit long; a longer text could make std::stol throw, so it is answered
  // with the largest value and fails the upper bound.
  if (significant.size() > 18) return std::numeric_limits<long>::max();
  return std::stol(significant);
}

void RechargeMoneyVCtr::initNavigationBar() {
  MoneyFormViewController::initNavigationBar();
  auto limit = ui::BarButtonItem::initWithTitleStyleTargetAction(
      "限额说明 ", ui::BarButtonItem::Style::plain,
      ui::BarButtonItem::targetAction(sharedFromThisAs<RechargeMoneyVCtr>(), &RechargeMoneyVCtr::limitMoney));
  limit->setTintColor(ui::Color::whiteColor());
  navigationItem()->setRightBarButtonItem(limit);
}

double RechargeMoneyVCtr::layoutBalance(double top) {
  auto icon = ui::ImageView::create(ui::Image::named("gant"));
  // The picture's width serves as both sides; without a picture, 12 keeps the label's place,
  // starting at 37.
  const double side = icon->image() ? icon->image()->size().width : 12;
  icon->setFrame(ui::Rect(15, top, side, side));
  view()->addSubview(icon);
  availableLabel_ = ui::Label::create(ui::Rect(icon->frame().maxX() + 10, top, 300, 12));
  availableLabel_->setFont(ui::Font::systemFontOfSize(12));
  availableLabel_->setTextColor(ui::Color::rgb255(0x27, 0x27, 0x27));
  availableLabel_->setText("个人可用金额:" + storedBalance() + "元");
  view()->addSubview(availableLabel_);
  // The bottom edge of the balance line, top + 12, is handed back to the caller.
  return availableLabel_->frame().maxY();
}

void RechargeMoneyVCtr::withdrawBtn() {
  const std::string amount = takeAmount();
  // Only a text of digits can pass: a pasted "60abc" would pass a check of its leading digits and reach
  // the page as it stands.
  const std::optional<long> value = valueOfDigits(amount);
  // The empty case is tested first, as reading an empty optional is undefined. 49 is refused here,
  // 50 passes.
  if (!value || *value < kMinimum) {
    ui::MessageHUD::showErrorWithStatus(kWrongAmount);
    return;
  }
  if (*value > kMaximum) {
    ui::MessageHUD::showErrorWithStatus(kAboveMaximum);
    return;
  }
  const auto moneyEn = encryptField(amount);
  // Without an enciphered amount no address is built and no page opens.
  if (!moneyEn) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::kServerBusy);
    return;
  }
  pushPage(base::BuildSettings::current().apiBaseAddress + kRechargePath + *moneyEn);
}

void RechargeMoneyVCtr::limitMoney() {
  pushPage(base::BuildSettings::current().apiBaseAddress + kBankLimitPath);
}
