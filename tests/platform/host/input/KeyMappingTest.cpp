/*
 * Runs a table of key presses through keyCommandFor and compares the command that comes back with
 * the one each row expects. A row pairs a GDK keyval with a modifier mask, and the test passes
 * both straight to the function, so no window, event or input method is involved. Rows expect
 * either an editing key with its shift flag, a clipboard command, or the default command for
 * presses the window leaves alone.
 */
#include "platform/host/input/KeyMapping.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

namespace host {
namespace {

using Key = InputRouter::Key;
using Kind = KeyCommand::Kind;

constexpr unsigned kCtrl = GDK_CONTROL_MASK;
constexpr unsigned kShift = GDK_SHIFT_MASK;

// The keyval is the one GDK reports after Shift or Caps Lock, so a letter's case is part of the
// input: Ctrl+Shift+V is GDK_KEY_V with both masks, while the Caps Lock row is GDK_KEY_X with
// kCtrl alone.
struct Case {
  const char* name;
  unsigned keyval;
  unsigned modifiers;
  // An empty {} stands for a press that asks for nothing, and holds whatever a default KeyCommand
  // holds.
  KeyCommand want;
};

// Ctrl is folded into the key itself, but Shift stays as a flag even where it also chose the key:
// Ctrl+Left expects wordLeft with false, Shift+Tab expects backtab with true.
KeyCommand key(Key k, bool shift = false) {
  return KeyCommand{Kind::key, k, shift};
}

// Every key the window acts on, with the modifiers that change what it does, and keys it leaves to the
// toolkit and the input method (letters without Ctrl, which the input method types).
const Case kCases[] = {
    {"Ctrl+V pastes", GDK_KEY_v, kCtrl, {Kind::paste}},
    {"Ctrl+Shift+V (keyval V) pastes", GDK_KEY_V, kCtrl | kShift, {Kind::paste}},
    {"Shift+Insert pastes", GDK_KEY_Insert, kShift, {Kind::paste}},
    {"Shift+keypad Insert pastes", GDK_KEY_KP_Insert, kShift, {Kind::paste}},
    {"Ctrl+C copies", GDK_KEY_c, kCtrl, {Kind::copy}},
    {"Ctrl+Insert copies", GDK_KEY_Insert, kCtrl, {Kind::copy}},
    {"Ctrl+X cuts", GDK_KEY_x, kCtrl, {Kind::cut}},
    {"Ctrl+X with Caps Lock cuts", GDK_KEY_X, kCtrl, {Kind::cut}},
    {"v alone is the input method's", GDK_KEY_v, 0, {}},
    {"Insert alone does nothing", GDK_KEY_Insert, 0, {}},
    {"Tab", GDK_KEY_Tab, 0, key(Key::tab)},
    {"Shift+Tab goes back", GDK_KEY_Tab, kShift, key(Key::backtab, true)},
    {"ISO Left Tab goes back", GDK_KEY_ISO_Left_Tab, kShift, key(Key::backtab, true)},
    {"Backspace", GDK_KEY_BackSpace, 0, key(Key::backspace)},
    {"Ctrl+Backspace deletes a word", GDK_KEY_BackSpace, kCtrl, key(Key::deleteWordBackward)},
    {"Delete", GDK_KEY_Delete, 0, key(Key::deleteForward)},
    {"keypad Delete", GDK_KEY_KP_Delete, 0, key(Key::deleteForward)},
    {"Ctrl+Delete deletes a word", GDK_KEY_Delete, kCtrl, key(Key::deleteWordForward)},
    {"Enter", GDK_KEY_Return, 0, key(Key::enter)},
    {"keypad Enter", GDK_KEY_KP_Enter, 0, key(Key::enter)},
    {"Escape", GDK_KEY_Escape, 0, key(Key::escape)},
    {"Shift+Left selects", GDK_KEY_Left, kShift, key(Key::left, true)},
    {"Ctrl+Left by word", GDK_KEY_Left, kCtrl, key(Key::wordLeft)},
    {"keypad Right", GDK_KEY_KP_Right, 0, key(Key::right)},
    {"Ctrl+Shift+Right selects a word", GDK_KEY_Right, kCtrl | kShift, key(Key::wordRight, true)},
    {"Up", GDK_KEY_Up, 0, key(Key::up)},
    {"keypad Down", GDK_KEY_KP_Down, 0, key(Key::down)},
    {"Home", GDK_KEY_Home, 0, key(Key::home)},
    {"Ctrl+Home to the text's start", GDK_KEY_Home, kCtrl, key(Key::textStart)},
    {"Shift+End selects to the line's end", GDK_KEY_End, kShift, key(Key::end, true)},
    {"Ctrl+keypad End to the text's end", GDK_KEY_KP_End, kCtrl, key(Key::textEnd)},
    {"Ctrl+A selects all", GDK_KEY_a, kCtrl, key(Key::selectAll)},
    {"a alone is typing", GDK_KEY_a, 0, {}},
    {"Ctrl+Z undoes", GDK_KEY_z, kCtrl, key(Key::undo)},
    {"Ctrl+Shift+Z redoes", GDK_KEY_Z, kCtrl | kShift, key(Key::redo, true)},
    {"Ctrl+Y redoes", GDK_KEY_y, kCtrl, key(Key::redo)},
    {"Z alone is typing", GDK_KEY_Z, kShift, {}},
    {"F5 is not ours", GDK_KEY_F5, 0, {}},
};

TEST(KeyMapping, EachKeyAsksForWhatTheWindowDoesWithIt) {
  for (const Case& c : kCases) {
    const KeyCommand got = keyCommandFor(c.keyval, c.modifiers);
    EXPECT_EQ(got.kind, c.want.kind) << c.name;
    // The clipboard and empty rows leave key and shift at their defaults, so only the kind is
    // compared for them; Ctrl+Shift+V passes whatever shift flag comes back.
    if (c.want.kind == Kind::key) {
      EXPECT_EQ(got.key, c.want.key) << c.name;
      EXPECT_EQ(got.shift, c.want.shift) << c.name;
    }
  }
}

}  // namespace
}  // namespace host
