/*
 * Draws paths into small off-screen pictures and reads the pixels back to check the direction of
 * arcs and the fill colour; the bounds are checked without drawing. The drawing tests begin an
 * image context, set a colour, draw, take the picture and only then end the context, because both
 * the colour and the picture belong to whichever context is current.
 */
#include "platform/ui/graphics/BezierPath.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/graphics/GraphicsContext.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/pictures/ImageContext.h"

namespace ui {
namespace {

// Alpha of the pixel at point (x, y) of an image drawn at scale 1.
int alphaAt(const Image& image, int x, int y) {
  cairo_surface_t* s = image.surface();
  // Cairo may still hold drawing back; flushing brings it into memory before the bytes are read
  // directly.
  cairo_surface_flush(s);
  // The stride counts bytes and may include padding, so rows are stepped in bytes before the cast
  // to whole pixels.
  auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  return reinterpret_cast<uint32_t*>(row)[x] >> 24;
}

TEST(BezierPath, ClockwiseArcsTurnClockwiseOnScreen) {
  // A quarter from the top of the circle to its right: clockwise it stays in the top-right quadrant.
  struct Case {
    bool clockwise;
    bool topRight;
    bool bottomLeft;
  };
  for (const Case c : {Case{true, true, false}, Case{false, false, true}}) {
    graphicsBeginImageContextWithOptions({40, 40}, false, 1);
    Color::blackColor().setStroke();
    // With y growing downwards, -M_PI / 2 is the top of the circle and 0 its right. The other way
    // round, the arc passes the left and the bottom.
    auto arc = BezierPath::bezierPathWithArcCenterRadiusStartAngleEndAngleClockwise({20, 20}, 15, -M_PI / 2,
                                                                                    0, c.clockwise);
    arc.setLineWidth(4);
    arc.stroke();
    auto image = graphicsGetImageFromCurrentImageContext();
    graphicsEndImageContext();
    ASSERT_NE(image, nullptr);
    // 15 times the cosine of 45 degrees is 10.6, cut to 10, so the samples are (30,10) and
    // (10,30). Both lie within the 4 point wide stroke.
    int tr = alphaAt(*image, 20 + int(15 * std::cos(M_PI / 4)), 20 - int(15 * std::sin(M_PI / 4)));
    int bl = alphaAt(*image, 20 - int(15 * std::cos(M_PI / 4)), 20 + int(15 * std::sin(M_PI / 4)));
    EXPECT_EQ(tr > 128, c.topRight) << c.clockwise;
    EXPECT_EQ(bl > 128, c.bottomLeft) << c.clockwise;
  }
}

TEST(BezierPath, FillUsesTheColourSetInTheCurrentContextAndNothingHappensOutsideOne) {
  BezierPath::bezierPathWithRect(Rect(0, 0, 5, 5)).fill();  // no context: nothing, no crash
  EXPECT_EQ(GraphicsContext::current(), nullptr);
  graphicsBeginImageContextWithOptions({10, 10}, false, 2);
  Color::redColor().setFill();
  BezierPath::bezierPathWithRoundedRectCornerRadius(Rect(0, 0, 10, 5), 2).fill();
  auto image = graphicsGetImageFromCurrentImageContext();
  graphicsEndImageContext();
  EXPECT_EQ(image->size(), (Size{10, 10}));
  EXPECT_EQ(image->scale(), 2);
  cairo_surface_flush(image->surface());
  auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image->surface()));
  // Turned from bytes into pixels, since px is indexed in 32-bit words.
  int stride = cairo_image_surface_get_stride(image->surface()) / 4;
  // Row 4, column 10 is point (5,2) at scale 2; row 15 below is point 7.5, past the rectangle's
  // height of 5.
  EXPECT_EQ(px[stride * 4 + 10], 0xFFFF0000u);  // inside, in pixels at scale 2
  EXPECT_EQ(px[0] >> 24, 0u);                   // the rounded corner stays clear
  EXPECT_EQ(px[stride * 15 + 10], 0u);          // below the rectangle
}

TEST(BezierPath, BoundsHoldThePath) {
  BezierPath p;
  EXPECT_TRUE(p.isEmpty());
  p.moveToPoint({10, 10});
  p.addLineToPoint({30, 5});
  p.addLineToPoint({20, 40});
  // x runs from 10 to 30 and y from 5 to 40. The top edge comes from the second point, so the
  // first one alone must not fix the origin.
  EXPECT_EQ(p.bounds(), Rect(10, 5, 20, 35));
  auto oval = BezierPath::bezierPathWithOvalInRect(Rect(0, 0, 20, 10));
  Rect b = oval.bounds();
  EXPECT_NEAR(b.width(), 20, 1e-6);
  EXPECT_NEAR(b.height(), 10, 1e-6);
}

}  // namespace
}  // namespace ui
