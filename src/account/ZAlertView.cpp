/*
 * Lays out a two-button dialog by fixed measures and reports the choice once a button is tapped.
 * The owner creates the view, sets the delegate and calls setupView, which builds the box and its
 * contents. Both buttons, and Escape through cancel, end in answer, the one place that tells the
 * delegate and removes the view.
 */
#include "account/ZAlertView.h"

#include "platform/base/Bundle.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/text/Font.h"

namespace {

ui::Color grey() {
  return ui::Color::rgb255(0x80, 0x80, 0x80);
}

}  // namespace

std::shared_ptr<ZAlertView> ZAlertView::create(ui::Rect frame) {
  return std::make_shared<ZAlertView>(frame);
}

ZAlertView::ZAlertView(ui::Rect frame) : ui::View(frame) {}

void ZAlertView::setupView() {
  // The box is placed by the screen's bounds, not by the view's frame, so it is centred only when
  // the view itself starts at the screen's origin. On a 320x568 screen it is 300 wide and its top
  // is at (568 - 240) / 2 = 164.
  const ui::Rect screen = ui::Screen::main().bounds();
  const double width = screen.width() - 20;
  setBackgroundColor(ui::Color::clearColor());

  box_ = ui::View::create(ui::Rect(10, (screen.height() - kBoxHeight) / 2, width, kBoxHeight));
  box_->setBackgroundColor(ui::Color::whiteColor());
  box_->layer().setCornerRadius(10);
  box_->setClipsToBounds(true);
  addSubview(box_);

  titleLabel_ = ui::Label::create(ui::Rect(0, 5, width, 40));
  titleLabel_->setBackgroundColor(ui::Color::whiteColor());
  titleLabel_->layer().setCornerRadius(10);
  titleLabel_->setTextAlignment(ui::TextAlignment::center);
  titleLabel_->setFont(ui::Font::systemFontOfSize(16));
  titleLabel_->setText(base::localizedString(kTitle));
  box_->addSubview(titleLabel_);

  const double inset = 10.0 / 320 * screen.width();
  rulesView_ = ui::TextView::create(ui::Rect(inset, 40, width - inset, 180));
  rulesView_->setEditable(false);
  rulesView_->setUserInteractionEnabled(false);
  rulesView_->setText(base::localizedString(kRules));
  box_->addSubview(rulesView_);

  // The rules text reaches down to 220, past this line at 199, so the lines and buttons are added
  // after it to lie on top.
  auto across = ui::View::create(ui::Rect(0, 199, width, 0.5));
  across->setBackgroundColor(grey());
  box_->addSubview(across);
  auto down = ui::View::create(ui::Rect(width / 2, 199, 0.5, kBoxHeight - 199));
  down->setBackgroundColor(grey());
  box_->addSubview(down);

  // This needs a shared_ptr that already owns the view, which is why the setup is not done in the
  // constructor.
  auto self = sharedFromThisAs<ZAlertView>();
  auto makeButton = [&](const char* title, ui::Color color, double halfX, void (ZAlertView::*action)()) {
    // Each button is centred in its half of the box: with a width of 300 a half is 150, the margin
    // (150 - 80) / 2 = 35, and the buttons start at 35 and 185.
    auto button = ui::Button::create(ui::Rect(halfX + (width / 2 - 80) / 2, 200, 80, 40));
    button->setTitleForState(title, ui::ControlState::normal);
    button->setTitleColorForState(color, ui::ControlState::normal);
    button->titleLabel()->setFont(ui::Font::systemFontOfSize(14));
    button->layer().setCornerRadius(6);
    button->addTarget(self, action, ui::ControlEvents::touchUpInside);
    box_->addSubview(button);
  };
  makeButton("取消", grey(), 0, &ZAlertView::cancel);
  makeButton("同意", ui::Color::rgb255(0xFF, 0, 0), width / 2, &ZAlertView::agree);
}

void ZAlertView::agree() {
  answer(true);
}

void ZAlertView::cancel() {
  answer(false);
}

void ZAlertView::answer(bool agreed) {
  // The delegate may let go of its last reference to the dialog during the call; this one keeps
  // the object alive until removeFromSuperview has returned.
  auto protector = shared_from_this();
  // The delegate is held weakly. If it is gone nobody is told, but the dialog still closes.
  if (auto d = delegate()) d->isUserAgree(agreed);
  removeFromSuperview();
}
