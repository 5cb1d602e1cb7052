#include <gtest/gtest.h>

#include "platform/ui/graphics/Color.h"

namespace ui {
namespace {

TEST(ColorContrast, RatiosAreTheGuidelinesOnes) {
  struct Case {
    Color foreground, background;
    double ratio;
  };
  const Case cases[] = {
      {Color::blackColor(), Color::whiteColor(), 21.0},
      {Color::whiteColor(), Color::blackColor(), 21.0},
      {Color::whiteColor(), Color::whiteColor(), 1.0},
      {Color::rgb255(0x77, 0x77, 0x77), Color::whiteColor(), 4.48},
      {Color::rgb255(199, 199, 205), Color::whiteColor(), 1.68},
      // Half-transparent black over white is a middle grey.
      {Color::colorWithWhiteAlpha(0, 0.5), Color::whiteColor(), 3.98},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.foreground));
    EXPECT_NEAR(contrastRatio(c.foreground, c.background), c.ratio, 0.02);
  }
}

TEST(ColorContrast, AColourTooFaintIsTakenJustFarEnoughAndOneFarEnoughStays) {
  struct Case {
    Color color, background;
    double ratio;
  };
  const Case cases[] = {
      // Placeholder and secondary greys on white and on the pale grey of grouped lists.
      {Color::rgb255(199, 199, 205), Color::whiteColor(), kTextContrast},
      {Color::rgb255(0x99, 0x99, 0x99), Color::whiteColor(), kTextContrast},
      {Color::rgb255(0x99, 0x99, 0x99), Color::rgb255(0xf2, 0xf2, 0xf2), kTextContrast},
      // The brand's orange as a control's edge, and a pale text on a dark bar: lighter, not darker.
      {Color::rgb255(0xff, 0xa5, 0x00), Color::whiteColor(), kControlContrast},
      {Color::rgb255(0x66, 0x66, 0x66), Color::rgb255(0x20, 0x20, 0x20), kTextContrast},
      {Color::colorWithWhiteAlpha(0.5, 0.3), Color::whiteColor(), kTextContrast},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.color));
    ASSERT_LT(contrastRatio(c.color, c.background), c.ratio);
    const Color fixed = withContrastAgainst(c.color, c.background, c.ratio);
    EXPECT_GE(contrastRatio(fixed, c.background), c.ratio);
    EXPECT_LT(contrastRatio(fixed, c.background), c.ratio + 0.1) << "no farther than needed";
  }
  const Color dark = Color::rgb255(0x33, 0x33, 0x33);
  EXPECT_EQ(withContrastAgainst(dark, Color::whiteColor(), kTextContrast), dark);
}

}  // namespace
}  // namespace ui
