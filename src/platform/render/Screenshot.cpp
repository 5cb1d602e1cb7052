#include "platform/render/Screenshot.h"

#include <cmath>

#include "platform/base/value.h"
#include "platform/render/Canvas.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace render {

namespace {

// A plain keyboard: rows of keys without letters, enough to show what it covers.
void drawKeyboard(Canvas& canvas, const ui::Rect& frame) {
  canvas.fillRect(frame, ui::Color::rgb255(209, 213, 219));
  const int keysPerRow[] = {10, 9, 7, 3};
  const double rowHeight = frame.height() / 4;
  const double gap = 6;
  for (int row = 0; row < 4; ++row) {
    int keys = keysPerRow[row];
    double keyWidth = (frame.width() - gap) / 10 - gap;
    double rowWidth = keys * (keyWidth + gap) - gap;
    if (row == 3) keyWidth = (frame.width() - 4 * gap) / 3, rowWidth = frame.width() - 2 * gap;
    double x = frame.x() + (frame.width() - rowWidth) / 2;
    double y = frame.y() + row * rowHeight + gap;
    for (int k = 0; k < keys; ++k) {
      canvas.fillRect(ui::Rect(x, y, keyWidth, rowHeight - 2 * gap), ui::Color::whiteColor(), 4);
      x += keyWidth + gap;
    }
  }
}

}  // namespace

SurfacePtr paintScreen(const std::vector<std::shared_ptr<ui::Window>>& windows, double scale) {
  const ui::Rect screen = ui::Screen::main().bounds();
  int width = std::max(1, base::saturatedInt(std::ceil(screen.width() * scale)));
  int height = std::max(1, base::saturatedInt(std::ceil(screen.height() * scale)));
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  cairo_t* cr = cairo_create(surface.get());
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_scale(cr, scale, scale);
  for (const auto& window : windows) {
    if (!window || window->isHidden()) continue;
    window->layoutIfNeeded();
    cairo_save(cr);
    cairo_translate(cr, window->frame().x(), window->frame().y());
    paintView(cr, *window);
    cairo_restore(cr);
  }
  if (ui::Keyboard::isVisible()) {
    Canvas canvas(cr);
    drawKeyboard(canvas, ui::Keyboard::frame());
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface.get());
  return surface;
}

SurfacePtr paintScreen(double scale) {
  return paintScreen(ui::Application::shared().windows(), scale);
}

bool writeScreenPNG(const std::vector<std::shared_ptr<ui::Window>>& windows, const std::string& path,
                    double scale) {
  SurfacePtr surface = paintScreen(windows, scale);
  return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool writeScreenPNG(const std::string& path, double scale) {
  return writeScreenPNG(ui::Application::shared().windows(), path, scale);
}

}  // namespace render
