#pragma once

#include "platform/ui/Geometry.h"

namespace ui {

class View;

// The on-screen keyboard: up while a text input is first responder. Its coming and going is posted as
// the platform's keyboard notifications, with the end frame (x, y, width, height) in the user info under
// "UIKeyboardFrameEndUserInfoKey" and the duration under "UIKeyboardAnimationDurationUserInfoKey".
class Keyboard {
 public:
  static bool isVisible();
  // In screen coordinates; empty while hidden.
  static Rect frame();
  static constexpr double kHeight = 216;
  static constexpr double kAnimationDuration = 0.25;

  // Called by text inputs as they become and stop being first responder.
  static void textInputDidBeginEditing(const View& input);
  static void textInputDidEndEditing(const View& input);
  // Hidden without notifications (between tests).
  static void reset();
};

}  // namespace ui
