#include "platform/host/paint/ScreenFit.h"

#include <gtest/gtest.h>

#include <optional>

namespace host {
namespace {

const ui::Size kPhone{320, 568};

TEST(ScreenFit, TheScreenTakesTheLargestScaleThatFitsCentredOnAWholeDevicePixel) {
  struct Case {
    double width, height;
    int factor;
    double scale, x, y;
  };
  const Case cases[] = {
      {480, 852, 1, 1.5, 0, 0},
      // Wider than the phone: bars left and right; taller: above and below.
      {600, 852, 1, 1.5, 60, 0},
      {400, 900, 1, 1.25, 0, 95},
      // A scale that is no whole number of pixels a point: the picture is 395 pixels wide, its last one
      // partly covered, and its corner stays on a whole pixel.
      {500, 700, 1, 700.0 / 568, 52, 0},
      // One pixel to spare is no bar.
      {641, 1136, 1, 2, 0, 0},
      // Two device pixels a toolkit pixel: the corner falls on a whole device pixel, half a toolkit one.
      {400, 568, 2, 1, 40, 0},
      {401, 568, 2, 1, 40.5, 0},
  };
  for (const auto& c : cases) {
    const ScreenFit fit(kPhone, c.width, c.height, c.factor);
    EXPECT_DOUBLE_EQ(fit.scale(), c.scale) << c.width << "x" << c.height;
    EXPECT_DOUBLE_EQ(fit.deviceScale(), c.scale * c.factor) << c.width << "x" << c.height;
    EXPECT_DOUBLE_EQ(fit.origin().x, c.x) << c.width << "x" << c.height;
    EXPECT_DOUBLE_EQ(fit.origin().y, c.y) << c.width << "x" << c.height;
  }
}

TEST(ScreenFit, AWindowWithoutASizeYetShowsTheScreenAtOnePixelAPoint) {
  const ScreenFit fit(kPhone, 0, 0, 1);
  EXPECT_EQ(fit.scale(), 1);
  EXPECT_EQ(fit.origin(), (ui::Point{0, 0}));
}

TEST(ScreenFit, ThePointerAimsThroughTheScaleAndTheBarsAndTheBarsTouchNothing) {
  // 1.5 pixels a point with bars of 60 pixels left and right.
  const ScreenFit fit(kPhone, 600, 852, 1);
  struct Case {
    ui::Point inWindow;
    std::optional<ui::Point> onScreen;
  };
  const Case cases[] = {
      {{60, 0}, ui::Point{0, 0}},
      {{300, 426}, ui::Point{160, 284}},
      {{539, 851}, ui::Point{479.0 / 1.5, 851.0 / 1.5}},
      {{59, 400}, std::nullopt},
      {{540, 400}, std::nullopt},
      {{300, 852}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto at = fit.toPointsOnScreen(c.inWindow);
    ASSERT_EQ(at.has_value(), c.onScreen.has_value()) << c.inWindow.x << "," << c.inWindow.y;
    if (at) {
      EXPECT_DOUBLE_EQ(at->x, c.onScreen->x);
      EXPECT_DOUBLE_EQ(at->y, c.onScreen->y);
    }
  }
  // A finger that is down follows the pointer past the screen's edge, so a drag off it still ends.
  EXPECT_EQ(fit.toPoints({30, 426}), (ui::Point{-20, 284}));
  // The way back: a view's frame in the window, where the input method's candidates open.
  EXPECT_EQ(fit.toWindow(ui::Rect(10, 20, 30, 40)), ui::Rect(75, 30, 45, 60));
}

TEST(ScreenFit, AWindowsPixelsAreThePointsTimesTheScaleRoundedUpButNotForTheRoundingOfADivision) {
  struct Case {
    double points, scale;
    int pixels;
  };
  const Case cases[] = {{320, 1.5, 480}, {568, 900.0 / 568, 900}, {320, 700.0 / 568, 395}, {0, 2, 1}};
  for (const auto& c : cases) EXPECT_EQ(ScreenFit::pixelsFor(c.points, c.scale), c.pixels) << c.points;
}

TEST(ScreenFit, TheWindowOpensAtTheLargestQuarterStepThatFitsFromOneToFour) {
  struct Case {
    ui::Size screen;
    ui::Size area;
    double scale;
  };
  const Case cases[] = {
      {kPhone, {1280, 1024}, 1.75},
      {kPhone, {1920, 1032}, 1.75},
      {kPhone, {1366, 720}, 1.25},
      // Exactly a step.
      {kPhone, {1280, 852}, 1.5},
      {kPhone, {3840, 2100}, 3.5},
      // Narrow and tall: the width decides.
      {kPhone, {500, 2000}, 1.5},
      {{375, 667}, {1280, 1024}, 1.5},
      // Never below one pixel a point, never above four.
      {kPhone, {800, 560}, 1},
      {kPhone, {0, 0}, 1},
      {kPhone, {7680, 4320}, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScreenFit::openingScale(c.screen, c.area), c.scale) << c.area.width << "x" << c.area.height;
  }
}

}  // namespace
}  // namespace host
