#include "platform/render/Canvas.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/ui/pictures/Image.h"

namespace {

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// An icon with soft edges and partly transparent pixels, as a rasterised SVG has.
std::shared_ptr<ui::Image> icon() {
  cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 24, 24);
  cairo_t* cr = cairo_create(pixels);
  cairo_arc(cr, 12, 12, 9.3, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 0.2, 0.4, 0.9, 0.8);
  cairo_fill(cr);
  cairo_rectangle(cr, 2.5, 3.25, 6, 17.5);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  cairo_fill(cr);
  cairo_destroy(cr);
  auto image = ui::Image::fromSurface(pixels, 2);
  cairo_surface_destroy(pixels);
  return image;
}

struct Placement {
  const char* name;
  double deviceScale;
  double offsetX, offsetY;  // a translation before it, as a view's origin gives
  ui::Rect rect;
  bool nineSlices;
  // How far a channel may be from the whole screen's mask: one step where the screen's edge cuts the
  // icon, where pixman composites a mask reaching past its picture on another road, rounding otherwise.
  int step = 0;
};

class TintedImage : public ::testing::TestWithParam<Placement> {};

// A template image is its picture's alpha filled with the tint. Drawn through a group kept to the pixels
// it covers, it is pixel for pixel the same as through a group the size of the whole screen, at any
// scale and any fractional place, stretched in nine slices or not (cut by the screen's edge, to a step).
TEST_P(TintedImage, IsThePictureAsAWholeScreenMaskGivesIt) {
  const Placement& at = GetParam();
  auto original = icon();
  if (at.nineSlices) original = original->resizableImageWithCapInsets(ui::EdgeInsets{4, 5, 4, 5});
  const auto templated = original->imageWithRenderingMode(ui::Image::RenderingMode::alwaysTemplate);
  const ui::Color tint = ui::Color::rgb255(230, 90, 20);

  auto draw = [&](bool throughWholeScreen) {
    SurfacePtr target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 160, 120), cairo_surface_destroy);
    cairo_t* cr = cairo_create(target.get());
    cairo_set_source_rgb(cr, 0.95, 0.93, 0.9);
    cairo_paint(cr);
    cairo_scale(cr, at.deviceScale, at.deviceScale);
    cairo_translate(cr, at.offsetX, at.offsetY);
    render::Canvas canvas(cr);
    if (throughWholeScreen) {
      cairo_push_group(cr);
      canvas.drawImage(*original, at.rect);
      cairo_pattern_t* mask = cairo_pop_group(cr);
      canvas.setColor(tint);
      cairo_mask(cr, mask);
      cairo_pattern_destroy(mask);
    } else {
      canvas.drawImage(*templated, at.rect, tint);
    }
    cairo_destroy(cr);
    cairo_surface_flush(target.get());
    return target;
  };
  const SurfacePtr drawn = draw(false);
  const SurfacePtr expected = draw(true);
  const int stride = cairo_image_surface_get_stride(drawn.get());
  const int height = cairo_image_surface_get_height(drawn.get());
  const unsigned char* a = cairo_image_surface_get_data(drawn.get());
  const unsigned char* b = cairo_image_surface_get_data(expected.get());
  int differing = 0;
  bool tinted = false;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < stride / 4; ++x) {
      const auto* p = a + y * stride + x * 4;
      const auto* q = b + y * stride + x * 4;
      for (int c = 0; c < 4; ++c) differing += std::abs(p[c] - q[c]) > at.step;
      // Orange over the light background: far more red than blue.
      tinted = tinted || p[2] > p[0] + 60;
    }
  }
  EXPECT_EQ(differing, 0) << "channels further from the whole screen's mask than the step";
  EXPECT_TRUE(tinted) << "the tint was drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Places, TintedImage,
    ::testing::Values(
        Placement{"WholePointsAtOne", 1, 0, 0, ui::Rect(10, 10, 24, 24), false},
        Placement{"FractionalAtTwo", 2, 0.25, 0.5, ui::Rect(10.3, 7.7, 12, 12), false},
        Placement{"FractionalAtOneAndAHalf", 1.5, 3.3, 1.1, ui::Rect(5.6, 9.45, 17.3, 13.1), false},
        Placement{"StretchedNineSlicesAtOneAndAHalf", 1.5, 0.4, 0, ui::Rect(4.2, 6.7, 60.5, 30.3), true},
        Placement{"HalfOutsideTheTarget", 2, -3, 0, ui::Rect(-6.5, 40, 20, 20), false, 1}),
    [](const ::testing::TestParamInfo<Placement>& info) { return std::string(info.param.name); });

}  // namespace
