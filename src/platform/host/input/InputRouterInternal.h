#pragma once

// The router's own helpers, shared by its sources; nothing else includes this.
#include "platform/ui/text/TextInput.h"

namespace ui {
class View;
}  // namespace ui

namespace host::router_internal {

// The keyboard the phone shows for `input`; the letters for a view that edits no text.
ui::KeyboardType keyboardTypeOf(const ui::View& input);

}  // namespace host::router_internal
