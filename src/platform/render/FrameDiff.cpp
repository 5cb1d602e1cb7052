/*
 * Finds the smallest rectangle of pixels in which two equally shaped image surfaces differ, and
 * does the integer rectangle arithmetic that goes with it. The comparison first trims alike rows
 * from top and bottom, then narrows the columns over the rows left. Rectangles are held as origin
 * and size, with the right and bottom edges exclusive.
 */
#include "platform/render/FrameDiff.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace render {

namespace {

bool comparable(cairo_surface_t* a, cairo_surface_t* b) {
  if (!a || !b || cairo_surface_get_type(a) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_surface_get_type(b) != CAIRO_SURFACE_TYPE_IMAGE)
    return false;
  const cairo_format_t format = cairo_image_surface_get_format(a);
  // Both accepted formats use four bytes a pixel, which lets the code below compare pixels as
  // 32-bit words.
  return format == cairo_image_surface_get_format(b) &&
         (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24) &&
         cairo_image_surface_get_width(a) == cairo_image_surface_get_width(b) &&
         cairo_image_surface_get_height(a) == cairo_image_surface_get_height(b) &&
         cairo_image_surface_get_stride(a) == cairo_image_surface_get_stride(b);
}

const std::uint32_t* row(cairo_surface_t* surface, int y) {
  const unsigned char* data = cairo_image_surface_get_data(surface);
  return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) *
                                                           cairo_image_surface_get_stride(surface));
}

}  // namespace

std::optional<PixelRect> changedPixels(cairo_surface_t* before, cairo_surface_t* after) {
  if (!comparable(before, after)) return std::nullopt;
  // Cairo may still hold drawing back; flushing brings the memory up to date before it is read
  // directly.
  cairo_surface_flush(before);
  cairo_surface_flush(after);
  const int width = cairo_image_surface_get_width(before);
  const int height = cairo_image_surface_get_height(before);
  // Leaves out the padding a stride may add after the last pixel, whose bytes mean nothing.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
  const auto rowDiffers = [&](int y) { return std::memcmp(row(before, y), row(after, y), rowBytes) != 0; };
  int top = 0;
  while (top < height && !rowDiffers(top)) ++top;
  // Alike surfaces give the same empty answer as ones that cannot be compared.
  if (top == height) return std::nullopt;
  int bottom = height - 1;
  while (bottom > top && !rowDiffers(bottom)) --bottom;
  // Each row is looked at only outside the columns already known to differ.
  int left = width, right = -1;
  // If the first row differs in columns 40 to 50, the next is scanned only left of 40 and right of
  // 50.
  for (int y = top; y <= bottom; ++y) {
    const std::uint32_t* a = row(before, y);
    const std::uint32_t* b = row(after, y);
    int x = 0;
    while (x < left && a[x] == b[x]) ++x;
    if (x == width) continue;  // this row is alike
    left = std::min(left, x);
    int r = width - 1;
    while (r > right && a[r] == b[r]) --r;
    right = std::max(right, r);
  }
  return PixelRect{left, top, right - left + 1, bottom - top + 1};
}

PixelRect coveringPixels(const ui::Rect& points, double scale) {
  // Rounds outwards so partly touched pixels count: 1.2 to 3.1 points at scale 2 is 2.4 to 6.2,
  // giving pixels 2 up to 7, a width of 5.
  const int x0 = static_cast<int>(std::floor(points.minX() * scale));
  const int y0 = static_cast<int>(std::floor(points.minY() * scale));
  const int x1 = static_cast<int>(std::ceil(points.maxX() * scale));
  const int y1 = static_cast<int>(std::ceil(points.maxY() * scale));
  return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
  // An empty rectangle still counts by its position: {0, 0, 0, 0} with {10, 10, 5, 5} gives {0, 0,
  // 15, 15}.
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
  return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

PixelRect clippedTo(const PixelRect& r, int width, int height) {
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + r.width, width), y1 = std::min(r.y + r.height, height);
  // Nothing left inside the bounds gives a default `PixelRect`, never a negative size.
  if (x1 <= x0 || y1 <= y0) return PixelRect{};
  return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace render
