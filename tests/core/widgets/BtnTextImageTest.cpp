/*
 * Checks a button that shrinks to fit a caption followed by an icon. The geometry tests set the
 * caption, force a layout and compare the frames with a text width measured separately; the last
 * test shows the button in a window and taps it by its caption.
 */
#include "core/widgets/BtnTextImage.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/text/TextMeasure.h"

namespace {

// Rounds up to whole points as the label's frame does. The font must match the button's caption
// font, or the expected frames no longer fit.
double captionWidth(const std::string& text) {
  return std::ceil(ui::TextMeasure::sizeOfText(text, ui::Font::systemFontOfSize(14)).width);
}

class BtnTextImageTest : public testing::AppTest {};

TEST_F(BtnTextImageTest, ShrinksToCaptionAndIconAroundItsCentre) {
  for (const char* text : {"推荐码", "邀请人手机号（选填）", "", "A"}) {
    SCOPED_TRACE(text);
    auto button = BtnTextImage::create(ui::Rect(100, 300, 200, 40));
    button->setTextName(text);
    button->layoutIfNeeded();
    const double caption = captionWidth(text);
    EXPECT_EQ(button->nameLabel()->text(), text);
    EXPECT_EQ(button->nameLabel()->frame().origin, (ui::Point{0, 0}));
    EXPECT_EQ(button->nameLabel()->frame().width(), caption);
    EXPECT_EQ(button->nameLabel()->textColor(), ui::Color::whiteColor());
    EXPECT_EQ(button->iconImg()->frame(), ui::Rect(caption + 10, 2, 14, 14));
    // The added 24 is the gap of 10 plus the icon's width of 14.
    EXPECT_EQ(button->bounds(), ui::Rect(0, 0, caption + 24, 14));
    // The centre of the rectangle given at creation, 100 + 200 / 2 and 300 + 40 / 2: resizing
    // keeps the centre, not the origin.
    EXPECT_EQ(button->center(), (ui::Point{200, 320}));
  }
}

TEST_F(BtnTextImageTest, ReferralRowOfFortyTwoPointsIsSixtySixWide) {
  ASSERT_EQ(captionWidth("推荐码"), 42) << "the caption font measures three CJK characters at 14 each";
  auto button = BtnTextImage::create(ui::Rect(0, 0, 100, 30));
  button->setTextName("推荐码");
  button->layoutIfNeeded();
  // 42 + 10 + 14 = 66, with the icon starting at 42 + 10 = 52.
  EXPECT_EQ(button->bounds().size, (ui::Size{66, 14}));
  EXPECT_EQ(button->iconImg()->frame().x(), 52);
}

TEST_F(BtnTextImageTest, TapOnTheCaptionPressesTheButton) {
  auto controller = ui::ViewController::create();
  showInWindow(controller);
  controller->view()->setBackgroundColor(ui::Color::blackColor());
  auto button = BtnTextImage::create(ui::Rect(100, 300, 120, 30));
  button->setTextName("推荐码");
  button->iconImg()->setImage(ui::Image::filled(ui::Color::whiteColor(), {14, 14}));
  int presses = 0;
  button->addAction([&](ui::Control&) { ++presses; }, ui::ControlEvents::touchUpInside);
  controller->view()->addSubview(button);
  // The touch lands on the label inside the button and still has to count as a press of the
  // button.
  ASSERT_TRUE(driver().tap("推荐码"));
  EXPECT_EQ(presses, 1);
}

}  // namespace
