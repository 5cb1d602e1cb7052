/*
 * Builds a form for entering an amount of money and leaves its particulars to derived classes.
 * Loading sets up the navigation bar, then the input row, then asks the derived class to lay out
 * the balance, whose returned position places the confirm button. A tap on that button goes to the
 * derived withdrawBtn, which can use takeAmount to end editing and read the text, and pushPage to
 * open a web page. Texts come from the Look given at construction.
 */
#include "account/MoneyFormViewController.h"

#include <algorithm>

#include "core/session/AppDefaultUtil.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/NavigationItem.h"
#include "shell/NavigationLook.h"
#include "shell/PushWebViewController.h"

namespace {

constexpr double kRowTop = 10;
constexpr double kRowHeight = 45;
constexpr double kButtonGap = 15;

}  // namespace

bool MoneyFormViewController::isDigitsOnly(const std::string& text) {
  // The explicit empty test is needed because all_of accepts an empty range.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string MoneyFormViewController::storedBalance() {
  // With no stored balance this gives empty text, not "0", so callers must be ready for that.
  return AppDefaultUtil::sharedInstance().getDefaultUserAccound().value_or("");
}

void MoneyFormViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initNavigationBar();
  initContentView();
}

void MoneyFormViewController::initNavigationBar() {
  setTitle(look_.title);
  if (auto navigation = navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::fontWithNameSize("Arial-BoldMT", 18), true);
    navigation->navigationBar()->setTintColor(ui::Color::whiteColor());
  }
  // In UIKit's scheme this item names the way back on a page pushed above this one; the arrow set
  // below serves this form itself.
  navigationItem()->setBackBarButtonItem(
      ui::BarButtonItem::initWithTitleStyleTargetAction("返回", ui::BarButtonItem::Style::plain, {}));
  auto back = backArrowItem(ui::BarButtonItem::targetAction(sharedFromThisAs<MoneyFormViewController>(),
                                                            &MoneyFormViewController::butClick),
                            ui::BarButtonItem::Style::done);
  navigationItem()->setLeftBarButtonItem(back);
  view()->setBackgroundColor(ui::Color::rgb255(0xF5, 0xF0, 0xEC));
}

void MoneyFormViewController::initContentView() {
  auto self = sharedFromThisAs<MoneyFormViewController>();
  const double width = view()->bounds().width();

  // Under everything else: a tap beside the row and the button puts the keyboard away.
  auto control = ui::Button::create(view()->bounds());
  control->addTarget(self, &MoneyFormViewController::ControlAction, ui::ControlEvents::touchUpInside);
  // Only a place to tap beside the form: the reader and the keyboard pass it by.
  control->setAccessibilityElementsHidden(true);
  view()->addSubview(control);

  // One point wider than the view on either side, which pushes the side borders off screen and
  // leaves only the top and bottom lines visible.
  backView_ = ui::View::create(ui::Rect(-1, kRowTop, width + 2, kRowHeight));
  backView_->setBackgroundColor(ui::Color::whiteColor());
  backView_->layer().setBorderWidth(1);
  backView_->layer().setBorderColor(ui::Color::rgb255(0xE6, 0xE6, 0xE6));
  view()->addSubview(backView_);

  auto caption = ui::Label::create(ui::Rect(15, 0, 0, kRowHeight));
  caption->setFont(ui::Font::systemFontOfSize(17));
  caption->setText(look_.caption);
  // Sizing to fit finds the text's width; the next line keeps that width but restores the full row
  // height, so the caption lines up with the field.
  caption->sizeToFit();
  caption->setFrame(ui::Rect(15, 0, caption->frame().width(), kRowHeight));
  backView_->addSubview(caption);

  const double fieldX = caption->frame().maxX() + 15;
  // The field fills the space between the caption and the unit. In a view 320 wide with a caption
  // 70 wide, it starts at 100 and is 170 wide. The lower bound of 0 keeps a long caption from
  // giving a negative width.
  acount_ = ui::TextField::create(ui::Rect(fieldX, 0, std::max(0.0, width - 50 - fieldX), kRowHeight));
  acount_->setFont(ui::Font::systemFontOfSize(14));
  acount_->setKeyboardType(ui::KeyboardType::numberPad);
  acount_->setPlaceholder(look_.placeholder);
  acount_->setDelegate(self);
  // The unit after the field is said with it, not as a word of its own.
  acount_->setAccessibilityHint(kAmountUnitHint);
  backView_->addSubview(acount_);

  auto unit = ui::Label::create(ui::Rect(width - 50, 0, 35, kRowHeight));
  unit->setFont(ui::Font::systemFontOfSize(17));
  unit->setTextAlignment(ui::TextAlignment::right);
  unit->setText("元");
  unit->setAccessibilityElementsHidden(true);
  backView_->addSubview(unit);

  // The balance starts at 10 + 45 + 10 = 65. If the derived class returns 95, the button goes to
  // 110.
  const double buttonTop = layoutBalance(backView_->frame().maxY() + 10) + kButtonGap;
  confirmButton_ = ui::Button::create(ui::Rect(20, buttonTop, width - 40, 45));
  confirmButton_->setBackgroundColor(ui::Color::rgb255(0xBF, 0x2E, 0x2E));
  confirmButton_->layer().setCornerRadius(2.5);
  confirmButton_->setTitleForState(look_.confirmTitle, ui::ControlState::normal);
  confirmButton_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlState::normal);
  confirmButton_->titleLabel()->setFont(ui::Font::fontWithNameSize("Arial-BoldMT", 20));
  confirmButton_->addTarget(self, &MoneyFormViewController::withdrawBtn, ui::ControlEvents::touchUpInside);
  view()->addSubview(confirmButton_);
  layoutBelowButton(confirmButton_->frame().maxY());
}

void MoneyFormViewController::butClick() {
  dismissViewControllerAnimatedCompletion(true);
}

void MoneyFormViewController::ControlAction() {
  // The amount field lies inside this row, so ending editing here reaches it.
  backView_->endEditing(true);
}

void MoneyFormViewController::textFieldDidEndEditing(const std::shared_ptr<ui::TextField>& textField) {
  // This is the only place that sets moneyCount_, so the value lags behind the field while the
  // user is still typing.
  moneyCount_ = textField->text();
}

bool MoneyFormViewController::textFieldShouldReturn(const std::shared_ptr<ui::TextField>& textField) {
  textField->resignFirstResponder();
  return true;
}

std::string MoneyFormViewController::takeAmount() {
  // Giving up focus ends any editing under way, which lets textFieldDidEndEditing record the
  // amount before the text is read.
  acount_->resignFirstResponder();
  // A field never edited still holds its text (empty, or set in code): that is what is checked.
  return acount_->text();
}

void MoneyFormViewController::pushPage(const std::string& address) {
  auto navigation = navigationController();
  // Pushes only while this form is the top page, and does nothing without a navigation controller.
  if (!navigation || navigation->topViewController().get() != this) return;
  auto page = ui::ViewController::make<PushWebViewController>();
  // Address and title are set before the push, so the page already has them when it is shown.
  page->setUrl(address);
  page->setTitle(look_.title);
  navigation->pushViewController(page, true);
}
