#pragma once

#include <memory>

#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationItem.h"

namespace ui {
class NavigationBar;
}

// The navigation look of the screens built in code: an opaque red (#BF2E2E) bar in the black style
// (light status bar) with white titles in `titleFont`. A flat bar also drops its background and
// hairline images.
void applyNavigationLook(ui::NavigationBar& bar, const ui::Font& titleFont, bool flat = false);

// The white back arrow of every screen built in code. It shows only a picture, so it carries the label
// "返回" by which a person with a screen reader, the test driver and a script find it.
std::shared_ptr<ui::BarButtonItem> backArrowItem(
    ui::BarButtonItem::Action action, ui::BarButtonItem::Style style = ui::BarButtonItem::Style::plain);
