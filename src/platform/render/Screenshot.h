#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Painter.h"
#include "platform/ui/graphics/Geometry.h"

namespace ui {
class Window;
}

namespace render {

// The whole screen as a person sees it: the windows, laid out, back to front at their frames over black,
// and the keyboard while it is up. The picture is the main screen's size at `scale`.
SurfacePtr paintScreen(const std::vector<std::shared_ptr<ui::Window>>& windows, double scale = 2);
// The pixels of a picture of the main screen at `scale`, at least one each way.
struct PixelSize {
  int width = 1;
  int height = 1;
};
PixelSize screenPixelSize(double scale);
// The same into `surface` (an image surface of screenPixelSize(scale)), so a window that draws every
// frame reuses one picture instead of making a new one each time.
// With `only` (rectangles in screen points), only the pixels they touch are painted again and the rest
// of the picture stays as it was: a caret's blink repaints its own few pixels.
void paintScreenInto(cairo_surface_t* surface, const std::vector<std::shared_ptr<ui::Window>>& windows,
                     double scale, const std::vector<ui::Rect>& only = {});
// Every visible window of the shared application.
SurfacePtr paintScreen(double scale = 2);
bool writeScreenPNG(const std::vector<std::shared_ptr<ui::Window>>& windows, const std::string& path,
                    double scale = 2);
bool writeScreenPNG(const std::string& path, double scale = 2);

}  // namespace render
