#include "platform/render/FocusRingDrawing.h"

#include "platform/render/Canvas.h"
#include "platform/ui/focus/KeyboardFocus.h"

namespace render {

namespace {

// Two points of blue inside a white halo: at least 3:1 against any background next to it, light or
// dark, and never thinner than two points, so the ring is seen wherever it falls.
constexpr double kRingWidth = 2;
constexpr double kHaloWidth = 2;
constexpr double kRingBlue[] = {0.0, 0.36, 0.85};
constexpr double kRadius = 4;

}  // namespace

void drawKeyboardFocusRing(cairo_t* cr) {
  const auto frame = ui::KeyboardFocus::shared().ringFrame();
  if (!frame) return;
  // Just outside the control, so it covers none of what the control shows.
  const double out = kRingWidth / 2 + 1;
  const ui::Rect ring(frame->x() - out, frame->y() - out, frame->width() + 2 * out,
                      frame->height() + 2 * out);
  cairo_save(cr);
  Canvas canvas(cr);
  canvas.roundedRectPath(ring, kRadius);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, kRingWidth + 2 * kHaloWidth);
  cairo_stroke_preserve(cr);
  cairo_set_source_rgb(cr, kRingBlue[0], kRingBlue[1], kRingBlue[2]);
  cairo_set_line_width(cr, kRingWidth);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace render
