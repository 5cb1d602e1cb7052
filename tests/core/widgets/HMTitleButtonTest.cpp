/*
 * Checks how a title button sizes itself: setting a title widens the frame to the measured text
 * plus 44 for a square image plus 10, and layout then gives the image the rightmost 44 points and
 * the title everything to its left. Expected widths come from the same text measurement at bold
 * 20, so the font and the sums must change together.
 */
#include "core/widgets/HMTitleButton.h"

#include <gtest/gtest.h>

#include "platform/ui/text/TextMeasure.h"

namespace {

TEST(HMTitleButton, StartsWithABoldRightAlignedBlackTitleAndACentredImage) {
  auto button = HMTitleButton::create(ui::Rect(0, 0, 100, 44));
  EXPECT_EQ(button->titleLabel()->font(), ui::Font::boldSystemFontOfSize(20));
  EXPECT_EQ(button->titleLabel()->textAlignment(), ui::TextAlignment::right);
  EXPECT_EQ(button->titleColorForState(ui::ControlState::normal), ui::Color::blackColor());
  EXPECT_EQ(button->imageView()->contentMode(), ui::ContentMode::center);
  EXPECT_FALSE(button->adjustsImageWhenHighlighted());
}

TEST(HMTitleButton, TitleWidensTheButtonAndTheImageTakesTheRightmostSquare) {
  const ui::Font font = ui::Font::boldSystemFontOfSize(20);
  for (const char* title : {"投资记录", "收支明细记录", "A"}) {
    SCOPED_TRACE(title);
    // The starting width of 10 is below every expected width, so the button has to grow; x is 30
    // to show that the left edge stays put.
    auto button = HMTitleButton::create(ui::Rect(30, 0, 10, 44));
    button->setImageForState(ui::Image::filled(ui::Color::blackColor(), {10, 6}), ui::ControlState::normal);
    button->setTitleForState(std::string(title), ui::ControlState::normal);
    const double width = ui::TextMeasure::sizeOfText(title, font).width + 44 + 10;
    EXPECT_EQ(button->frame(), ui::Rect(30, 0, width, 44));
    button->layoutIfNeeded();
    EXPECT_EQ(button->titleLabel()->frame(), ui::Rect(0, 0, width - 44, 44));
    EXPECT_EQ(button->imageView()->frame(), ui::Rect(width - 44, 0, 44, 44));
    EXPECT_EQ(button->currentTitle(), title);
  }
}

TEST(HMTitleButton, EightyPointTitleMakesTheButtonOneHundredThirtyFourWide) {
  // The fixed numbers below rest on this measurement: 80 + 44 + 10 = 134, and the title keeps 134
  // − 44 = 90.
  ASSERT_EQ(ui::TextMeasure::sizeOfText("投资记录", ui::Font::boldSystemFontOfSize(20)).width, 80);
  auto button = HMTitleButton::create(ui::Rect(0, 0, 0, 44));
  button->setTitleForState(std::string("投资记录"), ui::ControlState::normal);
  EXPECT_EQ(button->frame().width(), 134);
  // Both rectangles come from the button's own size, not the one passed.
  EXPECT_EQ(button->imageRectForContentRect(ui::Rect(5, 5, 1, 1)), ui::Rect(90, 0, 44, 44));
  EXPECT_EQ(button->titleRectForContentRect(ui::Rect(5, 5, 1, 1)), ui::Rect(0, 0, 90, 44));
}

}  // namespace
