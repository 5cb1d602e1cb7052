#pragma once

#include <memory>
#include <string>

#include "platform/ui/Geometry.h"

namespace ui {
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
  // finger on a key, typed when it lifts over the same key.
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

  // Text an input method committed: goes whole into the input being edited. Returns whether it changed
  // the text.
  bool commitText(const std::string& text);
  enum class Key { backspace, enter, left, right, escape };
  // Keys of the physical keyboard that act on the input being edited. Returns whether one was there.
  bool pressKey(Key key);

  // The front-most visible window that takes a touch at `point`, or null.
  static std::shared_ptr<ui::View> windowAt(ui::Point point);

 private:
  std::unique_ptr<ui::TouchSequence> touch_;
  ui::Point touchOrigin_;    // the touched window's place on the screen
  std::string keyboardKey_;  // the on-screen key under the finger, when it went down on one
  bool onKeyboard_ = false;
};

}  // namespace host
