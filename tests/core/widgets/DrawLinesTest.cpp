/*
 * Draws shapes into small off-screen pictures and probes single pixels to check their colour,
 * outline and line width. The last test makes the same calls with no drawing context open.
 */
#include "core/widgets/DrawLines.h"

#include <gtest/gtest.h>

#include "platform/render/PixelProbe.h"
#include "platform/ui/graphics/GraphicsContext.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/pictures/ImageContext.h"

namespace {

// Draws with `draw` into a new 40 by 40 image context at scale 1 and returns the picture.
template <class F>
std::shared_ptr<ui::Image> drawn(F draw) {
  // At scale 1 a point is one pixel, so probe positions match drawing coordinates. The picture
  // must be fetched before the context is ended, and each begin needs its end, or a context would
  // stay current for the last test.
  ui::graphicsBeginImageContextWithOptions({40, 40}, false, 1);
  draw();
  auto image = ui::graphicsGetImageFromCurrentImageContext();
  ui::graphicsEndImageContext();
  return image;
}

const probe::Rgba kRed{255, 0, 0, 255};
const probe::Rgba kBlue{0, 0, 255, 255};

TEST(DrawLines, RoundedRectangleIsFilledWhiteAndOutlinedInTheColour) {
  auto image = drawn([] {
    // The outline of width 2 is centred on the edge at 5 and covers 4 to 6, so probes at 5.5 hit
    // it. The corner's arc is centred at (14, 14), about 12.7 from (5, 5), beyond the radius of 9
    // plus half the line.
    DrawLines::drawRoundedRectanglePathColorRadiusLineWidth(ui::Rect(5, 5, 30, 30), ui::Color::redColor(), 9,
                                                            2);
  });
  ASSERT_NE(image, nullptr);
  cairo_surface_t* s = image->surface();
  EXPECT_TRUE(probe::at(s, {20, 20}, 1).near(probe::kWhite)) << probe::at(s, {20, 20}, 1);
  EXPECT_TRUE(probe::at(s, {20, 5.5}, 1).near(kRed)) << probe::at(s, {20, 5.5}, 1);
  EXPECT_TRUE(probe::at(s, {5.5, 20}, 1).near(kRed)) << probe::at(s, {5.5, 20}, 1);
  // The corner is cut by the radius; outside the shape stays clear.
  EXPECT_EQ(probe::at(s, {5, 5}, 1).a, 0);
  EXPECT_EQ(probe::at(s, {2, 20}, 1).a, 0);
}

TEST(DrawLines, LineIsStrokedInItsColourAndWidth) {
  auto image = drawn([] {
    // A width of 4 around y = 20 covers 18 to 22, so 18.5 and 21.5 are blue while 16.5 and 23.5
    // stay clear.
    DrawLines::drawBezierPathLastpointColorLineWidth({0, 20}, {40, 20}, ui::Color::blueColor(), 4);
  });
  cairo_surface_t* s = image->surface();
  EXPECT_TRUE(probe::at(s, {20, 18.5}, 1).near(kBlue));
  EXPECT_TRUE(probe::at(s, {20, 21.5}, 1).near(kBlue));
  EXPECT_EQ(probe::at(s, {20, 16.5}, 1).a, 0);
  EXPECT_EQ(probe::at(s, {20, 23.5}, 1).a, 0);
}

TEST(DrawLines, OutsideDrawingNothingHappens) {
  // Makes sure no context is current, as otherwise the calls below would simply draw into it.
  ASSERT_EQ(ui::GraphicsContext::current(), nullptr);
  DrawLines::drawRoundedRectanglePathColorRadiusLineWidth(ui::Rect(0, 0, 10, 10), ui::Color::redColor(), 9,
                                                          1);
  DrawLines::drawBezierPathLastpointColorLineWidth({0, 0}, {10, 10}, ui::Color::redColor(), 1);
  EXPECT_EQ(ui::GraphicsContext::current(), nullptr);
}

}  // namespace
