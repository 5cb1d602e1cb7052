/*
 * Checks the comparison of two pictures and the joining of two pixel rectangles. Small surfaces
 * are filled with one colour, single pixels of one copy are overwritten, and the rectangle
 * reported must fit those pixels exactly. Equal pictures and ones that can't be compared both give
 * an empty result.
 */
#include "platform/render/FrameDiff.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/render/Painter.h"

namespace render {
namespace {

SurfacePtr picture(int width, int height, std::uint32_t fill = 0xff204060) {
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  auto* data = cairo_image_surface_get_data(surface.get());
  for (int y = 0; y < height; ++y) {
    // The stride is counted in bytes and may exceed the width, so the row is found on the byte
    // pointer before it is cast to whole pixels.
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * cairo_image_surface_get_stride(surface.get()));
    for (int x = 0; x < width; ++x) row[x] = fill;
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

void setPixel(cairo_surface_t* surface, int x, int y, std::uint32_t value) {
  // Cairo needs a flush before its pixels are touched directly and a dirty mark afterwards, or it
  // may work from stale contents.
  cairo_surface_flush(surface);
  auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                               y * cairo_image_surface_get_stride(surface));
  row[x] = value;
  cairo_surface_mark_dirty(surface);
}

TEST(FrameDiffTest, TheRectangleHoldsEveryChangedPixelAndNoMore) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> changed;
    std::optional<PixelRect> expected;
  };
  // Edges count both end pixels: changes at (30, 5) and (3, 20) span columns 3 to 30 and rows 5 to
  // 20, giving 28 by 16.
  const Case cases[] = {
      {"nothing", {}, std::nullopt},
      {"the first pixel", {{0, 0}}, PixelRect{0, 0, 1, 1}},
      {"the last pixel", {{39, 29}}, PixelRect{39, 29, 1, 1}},
      {"one in the middle", {{17, 11}}, PixelRect{17, 11, 1, 1}},
      // The second row's change lies left of the first's: the left edge is found in later rows too.
      {"two apart", {{30, 5}, {3, 20}}, PixelRect{3, 5, 28, 16}},
      {"a column", {{8, 2}, {8, 3}, {8, 28}}, PixelRect{8, 2, 1, 27}},
      {"the right edge after the left", {{2, 4}, {39, 9}}, PixelRect{2, 4, 38, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SurfacePtr before = picture(40, 30), after = picture(40, 30);
    for (const auto& [x, y] : c.changed) setPixel(after.get(), x, y, 0xffffffff);
    EXPECT_EQ(changedPixels(before.get(), after.get()), c.expected);
  }
}

TEST(FrameDiffTest, PicturesThatCannotBeComparedGiveNothing) {
  // The larger pictures have another fill, so comparing only the shared area would report a
  // difference instead of nothing.
  SurfacePtr small = picture(40, 30), wide = picture(41, 30, 0xff000000), tall = picture(40, 31, 0xff000000);
  SurfacePtr other(cairo_image_surface_create(CAIRO_FORMAT_A8, 40, 30));
  EXPECT_EQ(changedPixels(small.get(), wide.get()), std::nullopt);
  EXPECT_EQ(changedPixels(small.get(), tall.get()), std::nullopt);
  EXPECT_EQ(changedPixels(small.get(), other.get()), std::nullopt);
  EXPECT_EQ(changedPixels(small.get(), nullptr), std::nullopt);
}

TEST(FrameDiffTest, UnitingHoldsBoth) {
  // Columns 2 to 14 and rows 10 to 21 are covered, hence 13 by 12.
  EXPECT_EQ(unite(PixelRect{10, 10, 5, 5}, PixelRect{2, 12, 4, 10}), (PixelRect{2, 10, 13, 12}));
  EXPECT_EQ(unite(PixelRect{0, 0, 3, 3}, PixelRect{1, 1, 1, 1}), (PixelRect{0, 0, 3, 3}));
}

}  // namespace
}  // namespace render
