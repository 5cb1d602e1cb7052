#pragma once

#include "platform/ui/Font.h"

namespace ui {
class NavigationBar;
}

// The navigation look of the screens built in code: an opaque red (#BF2E2E) bar in the black style
// (light status bar) with white titles in `titleFont`. A flat bar also drops its background and
// hairline images.
void applyNavigationLook(ui::NavigationBar& bar, const ui::Font& titleFont, bool flat = false);
