/*
 * Holds an on/off state in a control pinned to kSize: the constructor and setFrame keep just the
 * origin of the frame they are given.
 */
#include "platform/ui/views/Switch.h"

#include "platform/ui/focus/Accessibility.h"

namespace ui {

std::shared_ptr<Switch> Switch::create(Rect frame) {
  return std::make_shared<Switch>(frame);
}

Switch::Switch(Rect frame) : Control(Rect(frame.origin, kSize)) {
  setOpaque(false);
}

void Switch::setFrame(const Rect& frame) {
  Control::setFrame(Rect(frame.origin, kSize));
}

Size Switch::sizeThatFits(Size) const {
  return kSize;
}

void Switch::setOnAnimated(bool on, bool) {
  on_ = on;
  setNeedsDisplay();
}

void Switch::touchUpInsideAt(Point) {
  // The state flips before the action is sent, so a handler reading isOn gets the new value.
  setOnAnimated(!on_, true);
  sendActionsForControlEvents(ControlEvents::valueChanged);
}

unsigned Switch::defaultAccessibilityTraits() const {
  return AccessibilityTrait::button | AccessibilityTrait::toggleButton |
         (isEnabled() ? 0u : AccessibilityTrait::notEnabled);
}

}  // namespace ui
