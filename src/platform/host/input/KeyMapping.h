#pragma once

#include "platform/host/input/InputRouter.h"

namespace host {

// What a key pressed in the window asks for: the clipboard (paste, copy, cut), one of the router's keys
// with whether Shift selects, or nothing of ours (the toolkit and the input method keep it). Pure, so
// the whole table is tested without a display.
struct KeyCommand {
  enum class Kind { none, paste, copy, cut, key };
  Kind kind = Kind::none;
  InputRouter::Key key = InputRouter::Key::escape;
  bool shift = false;
  bool operator==(const KeyCommand&) const = default;
};

// `keyval` and `modifiers` as the toolkit's key events bring them (GDK keyvals and modifier bits).
KeyCommand keyCommandFor(unsigned keyval, unsigned modifiers);

}  // namespace host
