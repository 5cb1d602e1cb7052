#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/graphics/Geometry.h"

namespace ui {

class View;
class Window;

// The keyboard's focus over the controls of the screen, for a person who uses no pointer: every control
// the reader can act on (buttons, tabs, switches, rows, fields, adjustable controls), in reading order.
// Fed by the desktop window's keys and by the test driver; knows no toolkit. Main thread only.
//
// The focused control is the text input being edited when there is one, else the control the keyboard
// moved to last while it is still focusable on screen (once a pop-up it moved into went, the control
// focused before it), else none.
//
// Who holds the keys: the front-most of an editing, then a pop-up (an alert, a sheet, a page's pick
// list, which is a sheet of its options, or a panel in a window of its own such as the calculator: any
// modal view on screen), then the screen. A pop-up is modal for keys: only its controls are reached, the
// ring is never drawn on a control it covers (it hides while the focus is left behind it), and Escape
// closes it before anything beneath. A live web page takes the keys itself once the window moved the
// toolkit's focus into it: its row is the window's, none of its keys come here.
//
// clang-format off
//  keys held by \ key | Tab / Shift+Tab        | Enter / Space        | Escape                 | a click outside
//  ------------------+------------------------+----------------------+------------------------+------------------
//  the screen, no    | first / last control   | nothing              | presses the back       | as a tap
//  control focused   |                        |                      | arrow, else nothing    |
//  the screen, a     | next / previous; round | presses it as a tap  | presses the back arrow | as a tap; the
//  control focused   | the ends the lists go  | on its middle would  | (the focus stays)      | ring hides
//                    | back to their top; onto|                      |                        |
//                    | a live page: its keys  |                      |                        |
//                    | (none: past it)        |                      |                        |
//  an editing        | next / previous; a     | the input's own      | the editing ends, and  | the editing ends
//                    | text input begins its  | (return key)         | only that              | (beside the
//                    | editing, any other     |                      |                        | input)
//                    | control ends it        |                      |                        |
//  an alert          | round its buttons only | presses its focused  | its cancel button (a   | nothing: the
//                    | (from its first/last)  | button               | notice: its one        | alert holds the
//                    |                        |                      | button), else nothing  | touches too
//  a sheet or a      | round its buttons only | presses its focused  | its cancel button (the | nothing: its dim
//  pick list         | (from its first/last)  | button (an option)   | page keeps its value)  | holds the touches
//  a pop-up window   | round its controls     | presses its focused  | closes it (as the tap  | closes it
//  (the calculator)  | only                   | control              | on its dim does)       |
//  the page          | the page's own order;  | the page's           | the page's first; one  | as a tap
//                    | past its ends, the     |                      | it leaves presses the  |
//                    | screen's controls      |                      | screen's back arrow    |
// clang-format on
//
// The arrows: on an adjustable control, right/down the next value and left/up the previous; in a group
// (list, tab bar, grid) the nearest control that way, a list scrolled to it; in an editing, the input's
// own (caret); elsewhere nothing.
//
// A control the focus moves to is first scrolled fully into view in the lists it lies in, clear of the
// bars laid over their edges (a segment bar over a list's top, the tab bar at its bottom).
//
// The ring is drawn from the first key that moves the focus until a pointer goes down, so a person who
// clicks sees no ring and one who uses the keyboard always sees where they are.
class KeyboardFocus {
 public:
  enum class Key { tab, backtab, activate, escape, left, right, up, down };

  static KeyboardFocus& shared();
  // Forgets the focus and hides the ring (between tests).
  void reset();
  // The focus leaves `view` for no control (a reader's focus went where no key goes, a title): the next Tab
  // starts from the first control again. Nothing where the focus is elsewhere.
  void letGo(const View& view);

  // Acts on the visible windows of the application, or on these; returns whether the key did anything.
  bool pressKey(Key key);
  bool pressKey(Key key, const std::vector<std::shared_ptr<Window>>& windows);

  // The control focused now (see above), or null.
  std::shared_ptr<View> focusedView() const;
  // Whether the keyboard is in use on `view` or a control inside it (the ring shows there): a part of
  // the screen that moves by itself (a banner that turns) holds still meanwhile, so what a person reads
  // or acts on stays where it is.
  bool isWithin(const View& view) const;
  // The focused control as the reader reads it, or nullopt.
  std::optional<AccessibilityElement> focusedElement(
      const std::vector<std::shared_ptr<Window>>& windows) const;
  // Moves the focus to the view, as the reader's "grab focus" does: a text input begins its editing.
  // False when the view is no focusable control on screen.
  bool focus(const std::shared_ptr<View>& view, const std::vector<std::shared_ptr<Window>>& windows);

  // ---- A live page in the Tab order. A web view whose engine takes keys is one stop among the
  // controls, where it lies in reading order; moving the focus onto it gives the page the keys at its
  // first control (Tab) or its last (Shift+Tab), and the window then gives every key to the engine.
  // Whether the focus is on such a page now, uncovered: the keys are the engine's.
  bool isPageFocused() const;
  // The window let a key go to the page: Tab or Shift+Tab (the page may let the focus go past its end)
  // or Escape (which the page had first).
  void notePageKey(Key key) { pageKey_ = key; }
  // The engine: the page took the toolkit's focus (given, or by a click in it).
  void pageTookFocus(View& page);
  // The engine: the toolkit's focus left the page. Past its last control after a Tab (before its first
  // after Shift+Tab) the focus goes on to the screen's next (previous) control; otherwise (a click
  // elsewhere) the page only stops being focused.
  void pageLetFocusGo(View& page);
  // ---- end of pages

  // Where the ring goes, in screen points: round the focused control's part on screen, while the ring
  // shows; nullopt otherwise.
  std::optional<Rect> ringFrame() const;
  bool isRingShown() const { return ringShown_; }
  // All the ring paints, its halo and smoothed edge included (what repaints when it moves), or nullopt.
  std::optional<Rect> ringExtent() const;
  // A pointer went down: the ring hides until the next key that moves the focus.
  void pointerPressed() {
    ringShown_ = false;
    pageKey_.reset();
  }
  // Where the ring is drawn changed since this was last called (the focus moved, the ring showed or hid,
  // the control moved or scrolled): the old place and the new are marked for repainting. Called just
  // before the views' marks are taken, as the ring is drawn over every view.
  void markRingDamage();

 private:
  KeyboardFocus() = default;
  // `forward`: reached by Tab or an arrow onwards, which a page entered starts at its first control.
  bool moveTo(const AccessibilityElement& element, bool forward = true);
  bool escape(const std::vector<std::shared_ptr<Window>>& windows);
  bool arrow(Key key, const std::vector<std::shared_ptr<Window>>& windows);
  // Whether a pop-up on screen covers the view (it lies outside the front-most modal view).
  static bool isCovered(const View& view);

  std::optional<Key> pageKey_;
  std::weak_ptr<View> focused_;
  // The control focused when the focus moved into a pop-up, which has it again once the pop-up goes.
  std::weak_ptr<View> behindPopUp_;
  bool ringShown_ = false;
  std::optional<Rect> markedRing_;
};

}  // namespace ui
