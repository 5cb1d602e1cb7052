/*
 * Maps a GDK keyval and its modifier bits to one command, keeping no state between calls.
 * Clipboard chords are tested first, then a switch on the raw keyval picks the router's key, with
 * Ctrl choosing the word or whole-text variant where there is one. Keys that match nothing, such
 * as a letter typed without Ctrl, give the default command of kind none.
 */
#include "platform/host/input/KeyMapping.h"

#include <gdk/gdk.h>

namespace host {

KeyCommand keyCommandFor(unsigned keyval, unsigned modifiers) {
  const bool control = (modifiers & GDK_CONTROL_MASK) != 0;
  const bool shift = (modifiers & GDK_SHIFT_MASK) != 0;
  const guint key = gdk_keyval_to_lower(keyval);
  using Kind = KeyCommand::Kind;
  using Key = InputRouter::Key;
  // Paste is tested before copy, so Ctrl+Shift+Insert pastes. The lowered key lets Ctrl+V match
  // with Caps Lock or Shift on too.
  if ((control && key == GDK_KEY_v) || (shift && (keyval == GDK_KEY_Insert || keyval == GDK_KEY_KP_Insert)))
    return {Kind::paste};
  if (control && (key == GDK_KEY_c || key == GDK_KEY_x || keyval == GDK_KEY_Insert))
    return {key == GDK_KEY_x ? Kind::cut : Kind::copy};
  const auto press = [shift](Key k) { return KeyCommand{Kind::key, k, shift}; };
  switch (keyval) {
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
      return press(shift ? Key::backtab : Key::tab);
    // Many layouts send this keyval for Shift+Tab, so it means backtab whatever the modifier bits
    // say.
    case GDK_KEY_ISO_Left_Tab:
      return press(Key::backtab);
    case GDK_KEY_BackSpace:
      return press(control ? Key::deleteWordBackward : Key::backspace);
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
      return press(control ? Key::deleteWordForward : Key::deleteForward);
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      return press(Key::enter);
    case GDK_KEY_Escape:
      return press(Key::escape);
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      return press(control ? Key::wordLeft : Key::left);
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      return press(control ? Key::wordRight : Key::right);
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      return press(Key::up);
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      return press(Key::down);
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      return press(control ? Key::textStart : Key::home);
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      return press(control ? Key::textEnd : Key::end);
    // Both cases are listed because the switch sees the raw keyval: Ctrl+Shift+Z comes as the
    // capital Z and gives redo.
    case GDK_KEY_a:
    case GDK_KEY_A:
      return control ? press(Key::selectAll) : KeyCommand{};
    case GDK_KEY_z:
    case GDK_KEY_Z:
      return control ? press(shift ? Key::redo : Key::undo) : KeyCommand{};
    case GDK_KEY_y:
    case GDK_KEY_Y:
      return control ? press(Key::redo) : KeyCommand{};
    default:
      return {};
  }
}

}  // namespace host
