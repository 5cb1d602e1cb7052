#pragma once

#include <optional>

#include "platform/ui/graphics/Geometry.h"

namespace ui {
class View;
}  // namespace ui

namespace host {

// Where the live page of `page` goes on the screen, or nothing when it must not show: not in a visible
// window, hidden up its chain, clipped away, or covered by what the platform draws over it (the keyboard,
// a window in front, a view in front of its branch over more than a quarter of it).
std::optional<ui::Rect> visibleRectOf(const ui::View& page);

}  // namespace host
