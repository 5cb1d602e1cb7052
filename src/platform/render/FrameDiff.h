#pragma once

#include <cairo.h>

#include <optional>

#include "platform/ui/graphics/Geometry.h"

namespace render {

// A rectangle of whole device pixels in a picture.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The smallest rectangle holding every pixel where two image surfaces of one size and format differ;
// none when they are alike or cannot be compared (not images, or of other sizes or formats). The window's
// check of a partial repaint against a whole one.
std::optional<PixelRect> changedPixels(cairo_surface_t* before, cairo_surface_t* after);

// The smallest rectangle holding both.
PixelRect unite(const PixelRect& a, const PixelRect& b);
// The part of `r` inside a picture of `width` × `height` pixels (empty: none).
PixelRect clippedTo(const PixelRect& r, int width, int height);

// The whole device pixels a rectangle in points touches at `scale`, so no edge of a repaint blends the
// new picture into the old.
PixelRect coveringPixels(const ui::Rect& points, double scale);

}  // namespace render
