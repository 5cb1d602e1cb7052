#pragma once

#include <functional>
#include <optional>

#include "platform/ui/graphics/Geometry.h"

namespace ui {
class View;
class Window;
}  // namespace ui

namespace host {

// Where the live page of `page` goes on the screen, or nothing when it must not show: not in a visible
// window, hidden up its chain, clipped away, or covered by what the platform draws over it (the keyboard,
// a window in front, a view in front of its branch over more than a quarter of it).
std::optional<ui::Rect> visibleRectOf(const ui::View& page);

// Each thing drawn over `page` in `window`, front to back of nothing in particular: the windows in front
// of its own (each with itself as its window), then the views in front of the page's branch at every level
// up to the window (screens presented over it, the overlays, a load's progress bar). `visit` answers
// whether to stop.
void visitInFrontOf(const ui::View& page, const ui::Window& window,
                    const std::function<bool(const ui::View& view, const ui::Window& itsWindow)>& visit);

}  // namespace host
