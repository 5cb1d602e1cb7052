/*
 * Reads painted cairo image surfaces back as values a test can compare: the colour under a point,
 * the equality of two pictures, or the box that holds the drawing. Callers give points and the
 * scale the surface was painted at, so a scale unlike the painting's reads the wrong pixels. The
 * search for ink samples through the same point lookup, so both see colours with the alpha divided
 * out.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>

#include <cairo.h>

#include "platform/render/Painter.h"
#include "platform/ui/graphics/Geometry.h"

// Reads the colour of painted pixels by point, for the painter's tests.
namespace probe {

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
  bool near(const Rgba& o, int tolerance = 3) const {
    auto close = [tolerance](int x, int y) { return x - y <= tolerance && y - x <= tolerance; };
    return close(r, o.r) && close(g, o.g) && close(b, o.b) && close(a, o.a);
  }
  bool operator==(const Rgba&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
  return os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// The pixel under point `p` of a surface painted at `scale`, un-premultiplied.
inline Rgba at(cairo_surface_t* surface, ui::Point p, double scale = 2) {
  cairo_surface_flush(surface);
  int x = static_cast<int>(p.x * scale), y = static_cast<int>(p.y * scale);
  const unsigned char* row =
      cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  // The stride counts bytes, so the row is found on a byte pointer before it is read as 32-bit
  // pixels.
  std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[x];
  Rgba c{static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff), static_cast<int>(v & 0xff),
         static_cast<int>(v >> 24)};
  // Half-transparent red is stored as 128 with alpha 128, and 128 * 255 / 128 gives 255 again.
  // Alpha 0 is left out, as it would divide by zero.
  if (c.a > 0 && c.a < 255) {
    c.r = c.r * 255 / c.a;
    c.g = c.g * 255 / c.a;
    c.b = c.b * 255 / c.a;
  }
  return c;
}

// Whether two painted pictures are the same, pixel for pixel.
inline bool samePixels(cairo_surface_t* a, cairo_surface_t* b) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const int height = cairo_image_surface_get_height(a);
  const int stride = cairo_image_surface_get_stride(a);
  if (height != cairo_image_surface_get_height(b) || stride != cairo_image_surface_get_stride(b) ||
      cairo_image_surface_get_width(a) != cairo_image_surface_get_width(b))
    return false;
  return std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b),
                     static_cast<std::size_t>(height) * static_cast<std::size_t>(stride)) == 0;
}

// The smallest rectangle, in points, holding every pixel that differs from `background`.
inline ui::Rect inkBounds(cairo_surface_t* surface, Rgba background, double scale = 2) {
  cairo_surface_flush(surface);
  int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The half lands on the pixel's centre: pixel 3 at scale 2 is asked for at 1.75, and 1.75 *
      // 2 truncates to 3.
      if (at(surface, {(x + 0.5) / scale, (y + 0.5) / scale}, scale).near(background, 8)) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return ui::Rect();
  // The last inked pixel counts too: pixels 4 to 7 at scale 2 give x 2 and width 2.
  return ui::Rect(x0 / scale, y0 / scale, (x1 + 1 - x0) / scale, (y1 + 1 - y0) / scale);
}

inline const Rgba kWhite{255, 255, 255, 255};
inline const Rgba kClear{0, 0, 0, 0};

}  // namespace probe
