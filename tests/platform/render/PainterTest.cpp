/*
 * Paints small view trees to image surfaces and reads single pixels back to check how backgrounds,
 * fading, clipping, borders, scrolling, custom drawing and rotation come out. Points to probe are
 * given in view coordinates, and each is chosen where a wrong rule would give another colour. The
 * last tests compare whole buffers and write a picture to disk.
 */
#include "platform/render/Painter.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "PixelProbe.h"
#include "platform/testing/AppTest.h"
#include "platform/testing/ImageCompare.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/BezierPath.h"
#include "platform/ui/graphics/GraphicsContext.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"

namespace {

using probe::Rgba;

// Makes a coloured view and joins it to a parent if there is one; a null parent gives the root of
// a tree. Later calls with the same parent paint over earlier ones. The view is returned so that a
// setting can be chained onto the call.
std::shared_ptr<ui::View> box(ui::Rect frame, std::optional<ui::Color> colour,
                              const std::shared_ptr<ui::View>& parent) {
  auto v = ui::View::create(frame);
  v->setBackgroundColor(colour);
  if (parent) parent->addSubview(v);
  return v;
}

class Painter : public testing::AppTest {};

TEST_F(Painter, WindowOfTheScreenPaintsAtTwicePointSize) {
  auto window = ui::Window::create(ui::Rect(0, 0, 320, 568));
  window->setBackgroundColor(ui::Color::whiteColor());
  auto surface = render::paintToSurface(*window, 2);
  EXPECT_EQ(cairo_image_surface_get_width(surface.get()), 640);
  EXPECT_EQ(cairo_image_surface_get_height(surface.get()), 1136);
  auto single = render::paintToSurface(*window, 1);
  EXPECT_EQ(cairo_image_surface_get_width(single.get()), 320);
}

TEST_F(Painter, BackgroundsAlphaHidingAndClipping) {
  auto root = box({0, 0, 100, 100}, ui::Color::whiteColor(), nullptr);
  box({0, 0, 50, 50}, ui::Color::redColor(), root);
  // Half of blue over white leaves red and green at about 127 and blue at 255; the tolerance of 2
  // below absorbs rounding.
  box({50, 0, 50, 50}, ui::Color::blueColor(), root)->setAlpha(0.5);
  box({0, 50, 25, 25}, ui::Color::greenColor(), root)->setHidden(true);
  auto clipping = box({50, 50, 25, 25}, std::nullopt, root);
  clipping->setClipsToBounds(true);
  // Reaches x and y 100 in the root, but its superview ends at 75, so (60, 60) is black and (90,
  // 90) stays white.
  box({0, 0, 50, 50}, ui::Color::blackColor(), clipping);
  auto open = box({0, 75, 10, 10}, std::nullopt, root);
  // Covers x 0 to 40 while its superview ends at 10, so the probe at (30, 80) meets only the part
  // outside.
  box({0, 0, 40, 20}, ui::Color::blackColor(), open);
  auto s = render::paintToSurface(*root);

  struct Case {
    ui::Point at;
    Rgba want;
    const char* what;
  };
  const Case cases[] = {
      {{10, 10}, {255, 0, 0, 255}, "opaque background"},
      {{75, 25}, {127, 127, 255, 255}, "half-transparent blue over white"},
      {{10, 60}, probe::kWhite, "hidden view"},
      {{60, 60}, {0, 0, 0, 255}, "subview inside its clipping superview"},
      {{90, 90}, probe::kWhite, "subview outside its clipping superview"},
      {{30, 80}, {0, 0, 0, 255}, "subview outside a superview that does not clip"},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(probe::at(s.get(), c.at).near(c.want, 2)) << c.what << ": " << probe::at(s.get(), c.at);
}

TEST_F(Painter, CornersAreRoundedAndTheBorderIsInside) {
  auto v = box({0, 0, 100, 100}, ui::Color::redColor(), nullptr);
  // The corner's arc is centred on (20, 20). The point (1, 1) is about 27 points from it, beyond
  // the radius of 20, so it stays clear.
  v->layer().setCornerRadius(20);
  v->layer().setBorderWidth(4);
  v->layer().setBorderColor(ui::Color::blackColor());
  auto s = render::paintToSurface(*v);
  EXPECT_EQ(probe::at(s.get(), {1, 1}), probe::kClear) << "outside the rounded corner";
  EXPECT_EQ(probe::at(s.get(), {1, 50}), (Rgba{0, 0, 0, 255})) << "border on the edge";
  EXPECT_EQ(probe::at(s.get(), {5, 50}), (Rgba{255, 0, 0, 255})) << "background just inside the border";
  EXPECT_EQ(probe::at(s.get(), {50, 50}), (Rgba{255, 0, 0, 255}));
}

TEST_F(Painter, SuperviewAlphaFadesItsSubviewsAsOneGroup) {
  auto root = box({0, 0, 60, 20}, ui::Color::whiteColor(), nullptr);
  auto faded = box({0, 0, 60, 20}, std::nullopt, root);
  // The subviews overlap from x 20 to 40. Fading each on its own would leave about 64 there, a
  // half of a half of white; fading them together leaves 127 everywhere they cover.
  faded->setAlpha(0.5);
  box({0, 0, 40, 20}, ui::Color::blackColor(), faded);
  box({20, 0, 40, 20}, ui::Color::blackColor(), faded);
  auto s = render::paintToSurface(*root);
  // Overlapping opaque subviews must not darken each other through the fade.
  EXPECT_TRUE(probe::at(s.get(), {10, 10}).near(probe::at(s.get(), {30, 10}), 1));
  EXPECT_TRUE(probe::at(s.get(), {30, 10}).near({127, 127, 127, 255}, 2)) << probe::at(s.get(), {30, 10});
}

TEST_F(Painter, ScrollOffsetMovesTheContent) {
  auto scroll = ui::ScrollView::create({0, 0, 50, 50});
  scroll->setBackgroundColor(ui::Color::whiteColor());
  scroll->setContentSize({50, 200});
  box({0, 100, 50, 10}, ui::Color::blackColor(), scroll);
  // The bar at y 100 to 110 in the content appears at y 20 to 30, so (25, 25) falls on it and (25,
  // 5) above it.
  scroll->setContentOffset({0, 80});
  auto s = render::paintToSurface(*scroll);
  EXPECT_EQ(probe::at(s.get(), {25, 25}), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(probe::at(s.get(), {25, 5}), probe::kWhite);
}

TEST_F(Painter, CustomDrawingRunsInTheViewsCoordinatesClippedToItsBounds) {
  // Draws a strip 4 points high that runs 20 points past the view on both sides.
  struct Cross : ui::View {
    using ui::View::View;
    void drawRect(const ui::Rect& rect) const override {
      ui::GraphicsContext::setFillColor(ui::Color::redColor());
      // Wider than the view: what lies outside must be clipped away.
      ui::BezierPath::bezierPathWithRect(ui::Rect(rect.x() - 20, rect.midY() - 2, rect.width() + 40, 4))
          .fill();
    }
  };
  auto root = box({0, 0, 100, 40}, ui::Color::whiteColor(), nullptr);
  // The view spans x 30 to 70 and its strip would run from 10 to 90, so the probes at 20 and 80
  // would be red without the clip.
  root->addSubview(std::make_shared<Cross>(ui::Rect(30, 0, 40, 40)));
  auto s = render::paintToSurface(*root);
  EXPECT_EQ(probe::at(s.get(), {50, 20}), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(probe::at(s.get(), {20, 20}), probe::kWhite);
  EXPECT_EQ(probe::at(s.get(), {80, 20}), probe::kWhite);
}

TEST_F(Painter, LayerRotationTurnsTheViewAboutItsCentre) {
  auto root = box({0, 0, 40, 20}, ui::Color::whiteColor(), nullptr);
  auto arrow = box({0, 0, 40, 20}, std::nullopt, root);
  // Fills only the left half, so that a half turn about the centre (20, 10) shows as black moving
  // to the right half.
  box({0, 0, 20, 20}, ui::Color::blackColor(), arrow);
  auto before = render::paintToSurface(*root);
  EXPECT_EQ(probe::at(before.get(), {10, 10}), (Rgba{0, 0, 0, 255}));
  // The angle is in radians. A turn about the origin instead would carry the black out of the
  // picture.
  arrow->layer().setValueForKeyPath(M_PI, "transform.rotation");
  auto after = render::paintToSurface(*root);
  EXPECT_EQ(probe::at(after.get(), {10, 10}), probe::kWhite);
  EXPECT_EQ(probe::at(after.get(), {30, 10}), (Rgba{0, 0, 0, 255}));
}

TEST_F(Painter, PaintingTwiceGivesTheSameBytes) {
  auto root = box({0, 0, 120, 60}, ui::Color::whiteColor(), nullptr);
  auto label = ui::Label::create({5, 5, 110, 50});
  // Zero lifts the limit on lines, so the text may wrap and line breaking is repeated too.
  label->setNumberOfLines(0);
  label->setText("青岚贷 Repeatable 123");
  root->addSubview(label);
  auto a = render::paintToSurface(*root);
  auto b = render::paintToSurface(*root);
  // The stride times the height is the whole buffer, so a difference of one level in a single
  // channel fails the test.
  const int size = cairo_image_surface_get_stride(a.get()) * cairo_image_surface_get_height(a.get());
  EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(a.get()), cairo_image_surface_get_data(b.get()), size),
            0);
}

TEST_F(Painter, WritesAPngOfTheView) {
  auto root = box({0, 0, 30, 20}, ui::Color::redColor(), nullptr);
  std::string path = testing::ImageCompare::outputDir() + "/painter-write.png";
  // Stops the test here on failure, since the lines below read the file back.
  ASSERT_TRUE(render::writePNG(*root, path));
  auto read = cairo_image_surface_create_from_png(path.c_str());
  // The view is 30 points wide, so the file holds two pixels to a point without a scale being
  // passed.
  EXPECT_EQ(cairo_image_surface_get_width(read), 60);
  EXPECT_EQ(probe::at(read, {10, 10}), (Rgba{255, 0, 0, 255}));
  // Cairo hands the surface that was read to the caller, who has to release it; this one is held
  // by a plain pointer.
  cairo_surface_destroy(read);
  // A path that can't be opened is reported through the return value.
  EXPECT_FALSE(render::writePNG(*root, "/nonexistent-folder/x.png"));
}

}  // namespace
