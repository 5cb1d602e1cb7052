#include "platform/render/Screenshot.h"

#include "platform/render/FrameDiff.h"

#include <cmath>

#include <cairo.h>

#include "platform/base/value.h"
#include "platform/render/Canvas.h"
#include "platform/render/FocusRingDrawing.h"
#include "platform/render/PictureFile.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/Keyboard.h"

namespace render {

namespace {

// The keyboard of the input being edited, its keys labelled as on the phone.
void drawKeyboard(Canvas& canvas, const ui::Rect& frame) {
  // A change over a row of keys lays out the labels of that row only.
  const ui::Rect clip = canvas.clipExtents();
  if (!clip.intersects(frame)) return;
  canvas.fillRect(frame, ui::Color::rgb255(209, 213, 219));
  const bool numberPad = ui::Keyboard::layout() == ui::Keyboard::Layout::numberPad;
  const ui::Font font = ui::Font::systemFontOfSize(numberPad ? 24 : 18);
  // The labels are the same at every frame: laid out once, not each time a change reaches them.
  static KeptLayouts labels;
  for (const auto& key : ui::Keyboard::keys()) {
    if (!clip.intersects(key.frame)) continue;
    canvas.fillRect(key.frame, ui::Color::whiteColor(), 4);
    ui::TextStyle style;
    style.text = ui::AttributedString(key.label);
    style.font = font;
    style.alignment = ui::TextAlignment::center;
    canvas.drawText(style, key.frame, true, &labels);
  }
}

}  // namespace

PixelSize screenPixelSize(double scale) {
  const ui::Rect screen = ui::Screen::main().bounds();
  // A scale that fits a window (900 pixels over 568 points) gives the window's pixels again, not one
  // more for the rounding of the division.
  constexpr double kSlack = 1e-9;
  return {std::max(1, base::saturatedInt(std::ceil(screen.width() * scale - kSlack))),
          std::max(1, base::saturatedInt(std::ceil(screen.height() * scale - kSlack)))};
}

SurfacePtr paintScreen(const std::vector<std::shared_ptr<ui::Window>>& windows, double scale) {
  const PixelSize size = screenPixelSize(scale);
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height));
  paintScreenInto(surface.get(), windows, scale);
  return surface;
}

void paintScreenInto(cairo_surface_t* surface, const std::vector<std::shared_ptr<ui::Window>>& windows,
                     double scale, const std::vector<ui::Rect>& only) {
  cairo_t* cr = cairo_create(surface);
  if (!only.empty()) {
    // Whole pixels, so no edge of the clip blends the new picture into the old.
    for (const ui::Rect& r : only) {
      const PixelRect pixels = coveringPixels(r, scale);
      cairo_rectangle(cr, pixels.x, pixels.y, pixels.width, pixels.height);
    }
    cairo_clip(cr);
  }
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
    const ui::Rect keyboard = ui::Keyboard::frame();
    drawKeyboard(canvas, keyboard);
    // The keyboard belongs to the screen: an alert's dimming and the alert itself lie over it too.
    for (const auto& window : windows) {
      if (!window || window->isHidden()) continue;
      for (const auto& overlay : window->overlayViews()) {
        if (overlay->isHidden()) continue;
        cairo_save(cr);
        cairo_rectangle(cr, keyboard.x(), keyboard.y(), keyboard.width(), keyboard.height());
        cairo_clip(cr);
        cairo_translate(cr, window->frame().x() + overlay->frame().x(),
                        window->frame().y() + overlay->frame().y());
        paintView(cr, *overlay);
        cairo_restore(cr);
      }
    }
  }
  drawKeyboardFocusRing(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
}

SurfacePtr paintScreen(double scale) {
  return paintScreen(ui::Application::shared().windows(), scale);
}

bool writeScreenPNG(const std::vector<std::shared_ptr<ui::Window>>& windows, const std::string& path,
                    double scale) {
  SurfacePtr surface = paintScreen(windows, scale);
  return writePicturePNG(surface.get(), path);
}

bool writeScreenPNG(const std::string& path, double scale) {
  return writeScreenPNG(ui::Application::shared().windows(), path, scale);
}

}  // namespace render
