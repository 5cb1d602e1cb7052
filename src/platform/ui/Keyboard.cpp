/*
 * Tracks whether the on-screen keyboard is up and announces its changes as will/did notification
 * pairs. Text inputs report the start and end of editing; one flag holds the state, and the frame
 * is worked out from the screen's bounds on demand. Nothing is animated here: both notifications
 * of a pair are posted back to back.
 */
#include "platform/ui/Keyboard.h"

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

bool gVisible = false;

Json userInfo(const Rect& frame) {
  return Json{{"UIKeyboardFrameEndUserInfoKey",
               {frame.origin.x, frame.origin.y, frame.size.width, frame.size.height}},
              {"UIKeyboardAnimationDurationUserInfoKey", Keyboard::kAnimationDuration}};
}

Rect shownFrame() {
  Rect screen = Screen::main().bounds();
  return Rect(0, screen.size.height - Keyboard::kHeight, screen.size.width, Keyboard::kHeight);
}

}  // namespace

bool Keyboard::isVisible() {
  return gVisible;
}

Rect Keyboard::frame() {
  return gVisible ? shownFrame() : Rect();
}

void Keyboard::textInputDidBeginEditing(const View&) {
  // Moving from one field to another shows the keyboard again without hiding it in between.
  gVisible = true;
  auto& center = base::NotificationCenter::defaultCenter();
  center.post("UIKeyboardWillShowNotification", nullptr, {}, userInfo(shownFrame()));
  center.post("UIKeyboardDidShowNotification", nullptr, {}, userInfo(shownFrame()));
}

void Keyboard::textInputDidEndEditing(const View&) {
  // The keyboard stays when the first responder passes straight to another text input.
  auto* next = dynamic_cast<View*>(Responder::incomingFirstResponder());
  // Relies on the incoming responder already being known when the old input reports its end.
  if (next && next->isTextInput()) return;
  if (!gVisible) return;
  // Cleared before posting, so an observer that asks frame() already gets the empty one.
  gVisible = false;
  Rect screen = Screen::main().bounds();
  // The same size, moved just below the screen: on a screen 800 high the top goes from 584 to 800.
  Rect gone(0, screen.size.height, screen.size.width, kHeight);
  auto& center = base::NotificationCenter::defaultCenter();
  center.post("UIKeyboardWillHideNotification", nullptr, {}, userInfo(gone));
  center.post("UIKeyboardDidHideNotification", nullptr, {}, userInfo(gone));
}

void Keyboard::reset() {
  gVisible = false;
}

}  // namespace ui
