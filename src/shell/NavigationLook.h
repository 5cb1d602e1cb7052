#pragma once

#include "platform/ui/Font.h"

#include <functional>
#include <string>

namespace ui {
class NavigationBar;
class ViewController;
}  // namespace ui

// The navigation look of the screens built in code: an opaque red (#BF2E2E) bar in the black style
// (light status bar) with white titles in `titleFont`. A flat bar also drops its background and
// hairline images.
void applyNavigationLook(ui::NavigationBar& bar, const ui::Font& titleFont, bool flat = false);

// The secondary screens' bar: titles the screen, gives its navigation bar the flat look with
// "Arial-BoldMT" 18 titles and puts the "nav_back" arrow, tinted white, on the left; the arrow calls
// `back`.
void applySecondaryBar(ui::ViewController& screen, const std::string& title, std::function<void()> back);
