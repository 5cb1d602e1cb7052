/*
 * Checks a withdrawal amount against the stored balance and opens the partner's page with the
 * enciphered fields in its address. The two layout overrides add the balance line, the notes and
 * the rules link around the form that the base class supplies. The notes come from a bundled JSON
 * file: parseJsonFileWithPath reads it, notesOfJson turns its runs into one attributed text, and
 * colorNamed resolves their colours. A missing or unusable notes file only leaves the notes out;
 * the form works without them.
 */
#include "account/WithdrawMoneyVCtr.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "core/api/FieldEncryption.h"
#include "core/api/ServerReply.h"
#include "platform/base/BuildSettings.h"
#include "platform/base/Bundle.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/text/Font.h"
#include "shell/ExplainWebVCtr.h"

WithdrawMoneyVCtr::WithdrawMoneyVCtr()
    : MoneyFormViewController(Look{"取现", "取现金额", "请输入取现金额", "确认取现"}) {}

std::optional<ui::Color> WithdrawMoneyVCtr::colorNamed(const std::string& name) {
  if (name == "blue") return ui::Color::blueColor();
  if (name == "black") return ui::Color::blackColor();
  if (name == "orange") return ui::Color::orangeColor();
  if (name == "green") return ui::Color::greenColor();
  // Red and the default grey are shades set here, while the names above use the platform's own
  // colours.
  if (name == "red") return ui::Color::rgb255(0xBF, 0x2E, 0x2E);
  if (name == "default") return ui::Color::rgb255(0x33, 0x33, 0x33);
  return std::nullopt;
}

// Walks the runs once and appends each to a single text, so text, links and images flow together
// in one label. A colour name that colorNamed does not know leaves the run's colour unset and
// keeps its content.
std::optional<ui::AttributedString> WithdrawMoneyVCtr::notesOfJson(const Json& notes) {
  if (!notes.is_array()) return std::nullopt;
  ui::AttributedString text;
  bool any = false;
  for (const Json& run : notes) {
    const std::string type = base::textOf(run, "type");
    if (type == "txt" || type == "link") {
      ui::TextAttributes attributes;
      const double size = base::doubleValue(run, "size");
      // A link's size always counts; a text keeps the label's font unless it names a size.
      if (type == "link" || size > 0) attributes.font = ui::Font::systemFontOfSize(size);
      attributes.color = colorNamed(base::textOf(run, "color"));
      text.append(ui::AttributedString(base::textOf(run, "content"), attributes));
    } else if (type == "img") {
      text.append(ui::AttributedString::attributedStringWithAttachment(
          ui::Image::named(base::textOf(run, "name")),
          ui::Size{base::doubleValue(run, "width"), base::doubleValue(run, "height")}));
    } else {
      // Skips the mark below, so an array holding nothing but unknown types still counts as having
      // no notes.
      continue;
    }
    any = true;
  }
  if (!any) return std::nullopt;
  return text;
}

bool WithdrawMoneyVCtr::isWithdrawable(const std::string& amount, const std::string& balance) {
  // An empty amount has no character other than '0' either, so this test refuses "" as well as
  // "000"; "007" passes and counts as 7.
  if (!isDigitsOnly(amount) || amount.find_first_not_of('0') == std::string::npos) return false;
  // The balance may have a fraction though the amount may not: with 100.50 available, "100" passes
  // and "101" does not. An amount equal to the balance is allowed.
  return std::strtod(amount.c_str(), nullptr) <= base::doubleValue(Json(balance));
}

double WithdrawMoneyVCtr::layoutBalance(double top) {
  availableLabel_ = ui::Label::create(ui::Rect(15, top, 300, 14));
  availableLabel_->setFont(ui::Font::systemFontOfSize(14));
  availableLabel_->setText("可取现金额:" + storedBalance() + "元");
  view()->addSubview(availableLabel_);
  // The bottom edge is handed back so that the caller can go on below this line.
  return availableLabel_->frame().maxY();
}

void WithdrawMoneyVCtr::layoutBelowButton(double top) {
  const double width = view()->bounds().width();
  // The label starts with no height, because its height is known only once the notes are in it. It
  // must exist before the file is parsed, since parseJsonFileWithPath writes straight into label_.
  label_ = ui::Label::create(ui::Rect(15, top + 30, width - 30, 0));
  label_->setBackgroundColor(ui::Color::clearColor());
  label_->setNumberOfLines(0);
  if (auto path = base::Bundle::mainBundle().pathForResourceOfType(kNotesName, "json"))
    parseJsonFileWithPath(*path);
  const ui::Size fitted = label_->sizeThatFits(ui::Size{width - 30, 0});
  // Without notes the label stays at height 0 and the rules link moves up. With top at 300 the
  // label starts at 330; notes 50 high end at 380 and put the link at 388, no notes put it at 338.
  label_->setFrame(ui::Rect(15, top + 30, width - 30, label_->attributedText() ? fitted.height : 0));
  view()->addSubview(label_);

  rulesButton_ = ui::Button::create(ui::Rect(width - 15 - 140, label_->frame().maxY() + 8, 140, 14));
  rulesButton_->setTitleForState("详情了解取现规则", ui::ControlState::normal);
  rulesButton_->setTitleColorForState(ui::Color::rgb255(0x22, 0x68, 0xBE), ui::ControlState::normal);
  rulesButton_->titleLabel()->setFont(ui::Font::systemFontOfSize(14));
  rulesButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::right);
  rulesButton_->addTarget(sharedFromThisAs<WithdrawMoneyVCtr>(), &WithdrawMoneyVCtr::rulesClick,
                          ui::ControlEvents::touchUpInside);
  view()->addSubview(rulesButton_);
}

void WithdrawMoneyVCtr::parseJsonFileWithPath(const std::string& path) {
  const auto notes = base::Bundle::jsonContentsOfFile(path);
  if (!notes) return;
  auto runs = notesOfJson(*notes);
  if (!runs) return;
  // The runs go after whatever the label already shows, so parsing the same file twice would show
  // its notes twice. The early returns above leave the label as it was.
  ui::AttributedString text = label_->attributedText().value_or(ui::AttributedString());
  text.append(*runs);
  label_->setAttributedText(text);
}

void WithdrawMoneyVCtr::withdrawBtn() {
  const std::string amount = takeAmount();
  // Nothing leaves the form that the balance does not cover or that is not a whole amount above zero.
  if (!isWithdrawable(amount, storedBalance())) {
    ui::MessageHUD::showErrorWithStatus(kWrongAmount);
    return;
  }
  const auto amountE = encryptField(amount);
  const auto ipsSelectE = encryptField(kIpsSelect);
  // Both fields must be enciphered before an address is built; if either fails, the user gets the
  // server-busy message and no page opens.
  if (!amountE || !ipsSelectE) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::kServerBusy);
    return;
  }
  pushPage(base::BuildSettings::current().apiBaseAddress + kWithdrawalPath + "?amountE=" + *amountE +
           "&ipsSelectE=" + *ipsSelectE);
}

void WithdrawMoneyVCtr::rulesClick() {
  pushPage(base::BuildSettings::current().apiBaseAddress + kRulesPath);
}

void WithdrawMoneyVCtr::limitMoney() {
  // Unlike the rules page, which is pushed, this one is presented over the form in a navigation
  // controller of its own.
  auto page = ui::ViewController::make<ExplainWebVCtr>();
  page->setID("7");
  page->setTitleName("限额说明");
  presentViewControllerAnimatedCompletion(ui::NavigationController::initWithRootViewController(page), true);
}
