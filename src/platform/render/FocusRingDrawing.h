#pragma once

#include <cairo.h>

namespace render {

// The keyboard focus ring round the focused control, over everything else on the screen, when it shows.
// `cr` is in screen points. Nothing is drawn while no ring shows.
void drawKeyboardFocusRing(cairo_t* cr);

}  // namespace render
