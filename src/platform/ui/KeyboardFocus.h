#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Accessibility.h"
#include "platform/ui/Geometry.h"

namespace ui {

class View;
class Window;

// The keyboard's focus over the controls of the screen, for a person who uses no pointer: every control
// the reader can act on (buttons, tabs, switches, rows, fields, adjustable controls), in reading order.
// Fed by the desktop window's keys and by the test driver; knows no toolkit. Main thread only.
//
// The focused control is the text input being edited when there is one, else the control the keyboard
// moved to last while it is still focusable on screen, else none.
//
// clang-format off
//  focus \ key    | Tab / Shift+Tab         | Enter / Space       | Escape                 | arrows
//  ---------------+-------------------------+---------------------+------------------------+-----------------
//  none           | first / last control    | nothing             | closes an alert or     | nothing
//                 |                         |                     | sheet (by its cancel   |
//                 |                         |                     | button), else presses  |
//                 |                         |                     | the back arrow, else   |
//                 |                         |                     | nothing                |
//  a control      | next / previous, round  | presses it as a tap | as with none           | adjustable:
//                 | the ends                | on its middle would |                        | right/down the
//                 |                         |                     |                        | next value,
//                 |                         |                     |                        | left/up the
//                 |                         |                     |                        | previous; in a
//                 |                         |                     |                        | group (list, tab
//                 |                         |                     |                        | bar, grid): the
//                 |                         |                     |                        | nearest control
//                 |                         |                     |                        | that way, a list
//                 |                         |                     |                        | scrolled to it
//  an input being | next / previous; a text | the input's own     | the editing ends       | the input's own
//  edited         | input begins its        | (return key)        |                        | (caret)
//                 | editing, any other      |                     |                        |
//                 | control ends it         |                     |                        |
// clang-format on
//
// The ring is drawn from the first key that moves the focus until a pointer goes down, so a person who
// clicks sees no ring and one who uses the keyboard always sees where they are.
class KeyboardFocus {
 public:
  enum class Key { tab, backtab, activate, escape, left, right, up, down };

  static KeyboardFocus& shared();
  // Forgets the focus and hides the ring (between tests).
  void reset();

  // Acts on the visible windows of the application, or on these; returns whether the key did anything.
  bool pressKey(Key key);
  bool pressKey(Key key, const std::vector<std::shared_ptr<Window>>& windows);

  // The control focused now (see above), or null.
  std::shared_ptr<View> focusedView() const;
  // The focused control as the reader reads it, or nullopt.
  std::optional<AccessibilityElement> focusedElement(
      const std::vector<std::shared_ptr<Window>>& windows) const;
  // Moves the focus to the view, as the reader's "grab focus" does: a text input begins its editing.
  // False when the view is no focusable control on screen.
  bool focus(const std::shared_ptr<View>& view, const std::vector<std::shared_ptr<Window>>& windows);

  // Where the ring goes, in screen points: round the focused control's part on screen, while the ring
  // shows; nullopt otherwise.
  std::optional<Rect> ringFrame() const;
  bool isRingShown() const { return ringShown_; }
  // A pointer went down: the ring hides until the next key that moves the focus.
  void pointerPressed() { ringShown_ = false; }
  // Where the ring is drawn changed since this was last called (the focus moved, the ring showed or hid,
  // the control moved or scrolled): the old place and the new are marked for repainting. Called just
  // before the views' marks are taken, as the ring is drawn over every view.
  void markRingDamage();

 private:
  KeyboardFocus() = default;
  bool moveTo(const AccessibilityElement& element);
  bool escape(const std::vector<std::shared_ptr<Window>>& windows);
  bool arrow(Key key, const std::vector<std::shared_ptr<Window>>& windows);

  std::weak_ptr<View> focused_;
  bool ringShown_ = false;
  std::optional<Rect> markedRing_;
};

}  // namespace ui
