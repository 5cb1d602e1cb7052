#include "core/widgets/ArcShapeLayer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

TEST(ArcShapeLayer, PointsAlongThePathFollowItsDirectionRoundTheTurn) {
  struct Case {
    double start, end;
    bool clockwise;
    double fraction;
    double wantAngle;
  };
  const Case cases[] = {
      {-M_PI, 0, true, 0.5, -M_PI / 2},          // the gauge's half circle: its top
      {-M_PI / 2, 3 * M_PI / 2, true, 0.25, 0},  // a full ring from the top: a quarter is at the right
      {0, -M_PI / 2, true, 0.5, 3 * M_PI / 4},   // clockwise to a smaller angle goes the long way
      {0, M_PI / 2, false, 0.5, -3 * M_PI / 4},  // and so does anticlockwise to a larger one
  };
  for (const auto& c : cases) {
    ArcShapeLayer layer;
    layer.setPath(ArcShapeLayer::Arc{{50, 50}, 10, c.start, c.end, c.clockwise});
    auto point = layer.pointAtFraction(c.fraction);
    ASSERT_TRUE(point.has_value());
    EXPECT_NEAR(point->x, 50 + 10 * std::cos(c.wantAngle), 1e-9) << c.start << " " << c.end;
    EXPECT_NEAR(point->y, 50 + 10 * std::sin(c.wantAngle), 1e-9) << c.start << " " << c.end;
  }
  EXPECT_FALSE(ArcShapeLayer().pointAtFraction(0.5).has_value());
}

// How many pixels a layer covers when drawn into a fresh 100 by 100 picture.
int coveredPixels(const ArcShapeLayer& layer) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
  cairo_t* cr = cairo_create(surface);
  layer.draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  int covered = 0;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      covered += (reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] >> 24) != 0;
  cairo_surface_destroy(surface);
  return covered;
}

TEST(ArcShapeLayer, StrokeEndIsDrawnWithinNothingAndTheWholePath) {
  ArcShapeLayer layer;
  layer.setPath(ArcShapeLayer::Arc{{50, 50}, 30, -M_PI, 0, true});
  layer.setLineWidth(4);
  layer.setStrokeEnd(1);
  const int whole = coveredPixels(layer);
  layer.setStrokeEnd(0.5);
  const int half = coveredPixels(layer);
  EXPECT_GT(whole, 300);
  EXPECT_NEAR(half, whole / 2, whole / 20);

  layer.setStrokeEnd(1.4);
  EXPECT_EQ(coveredPixels(layer), whole) << "kept as set, drawn as the whole path";
  EXPECT_EQ(layer.strokeEnd(), 1.4);
  for (double nothing : {0.0, -0.5, std::nan("")}) {
    layer.setStrokeEnd(nothing);
    EXPECT_EQ(coveredPixels(layer), 0) << nothing;
  }
  layer.setStrokeEnd(1);
  layer.setPath(ArcShapeLayer::Arc{{50, 50}, -5, -M_PI, 0, true});
  EXPECT_EQ(coveredPixels(layer), 0) << "a negative radius draws nothing";
}

}  // namespace
