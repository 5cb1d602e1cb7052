/*
 * Turns a button into a two-state box: each touch up inside flips the checked value, then tells
 * the valueChanged actions and after them the delegate.
 */
#include "platform/ui/views/CheckBox.h"

#include "platform/ui/focus/Accessibility.h"

namespace ui {

std::shared_ptr<CheckBox> CheckBox::create(Rect frame) {
  return std::make_shared<CheckBox>(frame);
}

CheckBox::CheckBox(Rect frame) : Button(frame) {
  setContentHorizontalAlignment(ContentHorizontalAlignment::left);
  // Left alignment applies this inset in full; centred, the title would move by only half the gap.
  setTitleEdgeInsets(EdgeInsets{0, kTitleGap, 0, 0});
  setTitleColorForState(Color::blackColor(), ControlState::normal);
  setAdjustsImageWhenHighlighted(false);
}

void CheckBox::touchUpInsideAt(Point) {
  // Holds a reference until the end, since an action may release the last other one before the
  // delegate call.
  auto protector = shared_from_this();
  setChecked(!isChecked());
  sendActionsForControlEvents(ControlEvents::valueChanged);
  if (auto d = delegate()) d->didSelectedCheckBoxChecked(*this, isChecked());
}

// Its state is its value, not a selection among others.
unsigned CheckBox::defaultAccessibilityTraits() const {
  return AccessibilityTrait::button | AccessibilityTrait::toggleButton |
         (isEnabled() ? 0u : AccessibilityTrait::notEnabled);
}

}  // namespace ui
