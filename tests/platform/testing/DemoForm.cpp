/*
 * Builds the form's controls when the view loads and keeps count of what they report: check box
 * changes go to heard, taps on the cover to coverTaps.
 */
#include "DemoForm.h"

namespace demo {

void FormController::viewDidLoad() {
  view()->setBackgroundColor(ui::Color::whiteColor());
  box = ui::CheckBox::create(ui::Rect(20, 80, 140, 30));
  box->setTitleForState("接受条款", ui::ControlState::normal);
  box->setDelegate(sharedFromThisAs<FormController>());
  view()->addSubview(box);
  textSwitch = ui::TextSwitch::create(ui::Rect(20, 130, 140, 35));
  textSwitch->setOnText("关闭自动投标");
  textSwitch->setOffText("开启自动投标");
  view()->addSubview(textSwitch);
  plain = ui::Switch::create(ui::Rect(20, 180, 0, 0));
  plain->setAccessibilityIdentifier("推送");
  view()->addSubview(plain);
  guarded = ui::Switch::create(ui::Rect(20, 230, 0, 0));
  guarded->setAccessibilityIdentifier("自动投标");
  view()->addSubview(guarded);
  // Reads the switch's frame once, so the switch must exist first.
  cover = ui::Button::create(guarded->frame());
  // The form owns the button that holds this action; a strong capture would keep the form alive
  // through itself.
  std::weak_ptr<FormController> weak = sharedFromThisAs<FormController>();
  cover->addAction(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) ++self->coverTaps;
      },
      ui::ControlEvents::touchUpInside);
  // Added after the switch so that it lies above it.
  view()->addSubview(cover);
}

void FormController::didSelectedCheckBoxChecked(ui::CheckBox&, bool checked) {
  heard.push_back(checked);
}

}  // namespace demo
