#pragma once

#include <memory>
#include <string>

#include "platform/ui/Geometry.h"

namespace ui {
class AlertView;
class TouchSequence;
class View;
}  // namespace ui

namespace host {

// What a person's pointer and keyboard do on the desktop, turned into what a finger and the phone's
// keyboard do: one finger through the platform's touch dispatch, wheel scrolling of the scroll view under
// the pointer, and text into the input being edited. Points are in screen points. Knows no toolkit, so
// the window feeds it and tests can too. Main thread only.
class InputRouter {
 public:
  InputRouter();
  ~InputRouter();
  InputRouter(const InputRouter&) = delete;
  InputRouter& operator=(const InputRouter&) = delete;

  // The primary button: the finger goes down, moves and lifts. A press on the on-screen keyboard is a
  // finger on a key, typed when it lifts over the same key. A click (a press that lifts without moving
  // away) outside every text input of the window being edited ends the editing once the click is
  // delivered, as a tap beside the field does on the forms that have it: the keyboard never stays over
  // a form's button.
  void press(ui::Point point);
  void move(ui::Point point, double seconds = 0.016);
  void release(ui::Point point);
  // The pointer left the window or the window lost its grab: the finger is cancelled.
  void cancel();
  bool isPressed() const;

  // The wheel or touchpad: scrolls the front-most scroll view under the pointer that can move that way,
  // by `dx`, `dy` points of content, within its content. Returns whether anything moved.
  bool scroll(ui::Point point, double dx, double dy);
  // Ctrl with the wheel: two fingers pinching by `scale` over the view under the pointer (the crop).
  bool pinch(ui::Point point, double scale);

  // Text an input method or a key committed: goes whole at the end of the input being edited, as a
  // paste does, and its delegate takes or refuses it; the screen's own check judges what it holds. A
  // number field that does not take all of it raises a notice saying what was not typed, and takes no
  // typing while that stands, so a refused "." never joins "60" and "5" into 605 unseen. Returns whether
  // it changed the text.
  bool commitText(const std::string& text);
  enum class Key { backspace, enter, left, right, escape };
  // Keys of the physical keyboard that act on the input being edited. While the notice of refused typing
  // stands, a key only closes it. Returns whether one was there.
  bool pressKey(Key key);
  // The notice of refused typing, while it is on screen (or waits behind another alert).
  std::shared_ptr<ui::AlertView> refusalNotice() const;

  // The front-most visible window that takes a touch at `point`, or null.
  static std::shared_ptr<ui::View> windowAt(ui::Point point);

 private:
  std::unique_ptr<ui::TouchSequence> touch_;
  ui::Point touchOrigin_;    // the touched window's place on the screen
  std::string keyboardKey_;  // the on-screen key under the finger, when it went down on one
  bool onKeyboard_ = false;
  // The input being edited when the finger went down outside every text input, until the finger moves
  // away from where it went down.
  std::weak_ptr<ui::View> editedAtPress_;
  ui::Point pressPoint_;

  void refuseTyping(const ui::View& input, const std::string& refused);
  std::shared_ptr<ui::AlertView> refusal_;
  std::string firstRefused_;  // what the input refused
  std::string notTyped_;      // and everything not typed since, while the notice stands
};

}  // namespace host
