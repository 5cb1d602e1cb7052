/*
 * Checks that an image made from a colour and a size has that colour in each pixel, and that sizes
 * without an area still give an image, not null.
 */
#include "core/widgets/UIImageColor.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(UIImageColor, FillsTheWholeImageAtOnePixelPerPoint) {
  auto image = UIImageColor::imageWithColorSize(ui::Color::rgb255(0xBF, 0x2E, 0x2E), {4, 3});
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size(), (ui::Size{4, 3}));
  EXPECT_EQ(image->scale(), 1);
  cairo_surface_t* surface = image->surface();
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(cairo_image_surface_get_width(surface), 4);
  ASSERT_EQ(cairo_image_surface_get_height(surface), 3);
  // Cairo asks for a flush before its pixel memory is read directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      // The stride counts bytes, so the row is found before the cast to 32-bit pixels. The value
      // reads alpha, red, green, blue from the high byte down.
      std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
      EXPECT_EQ(pixel, 0xFFBF2E2Eu) << x << "," << y;
    }
  }
}

TEST(UIImageColor, EmptyAndNegativeSizesGiveAnEmptyImage) {
  // A negative side must not come through: the width is at least 0 and the area exactly 0.
  for (ui::Size size : {ui::Size{0, 0}, ui::Size{0, 5}, ui::Size{-3, 2}}) {
    auto image = UIImageColor::imageWithColorSize(ui::Color::whiteColor(), size);
    ASSERT_NE(image, nullptr) << size;
    EXPECT_GE(image->size().width, 0) << size;
    EXPECT_EQ(image->size().width * image->size().height, 0) << size;
  }
}

}  // namespace
