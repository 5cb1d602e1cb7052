/*
 * Checks a button that stacks an icon over a caption: first the frames and text style that layout
 * gives them, then that a tap on the caption counts as a press of the button.
 */
#include "core/widgets/QDLButton.h"

#include <gtest/gtest.h>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"

namespace {

class QDLButtonTest : public testing::AppTest {};

TEST_F(QDLButtonTest, IconSitsCentredAboveTheCaptionAtEveryWidth) {
  // At width 80 the icon starts at 80 / 2 - 10 = 30; at width 0 it starts at -10, keeping its
  // size. It ends at 12.5 + 20 = 32.5, 5 points above the caption.
  for (double width : {80.0, 106.67, 0.0}) {
    auto button = QDLButton::create(ui::Rect(10, 20, width, 60));
    button->layoutIfNeeded();
    EXPECT_EQ(button->icon()->frame(), ui::Rect(width / 2 - 10, 12.5, 20, 20)) << width;
    EXPECT_EQ(button->titleL()->frame(), ui::Rect(0, 37.5, width, 12)) << width;
    EXPECT_EQ(button->titleL()->font(), ui::Font::systemFontOfSize(12));
    EXPECT_EQ(button->titleL()->textAlignment(), ui::TextAlignment::center);
  }
}

TEST_F(QDLButtonTest, TapOnTheCaptionPressesTheButton) {
  auto controller = ui::ViewController::create();
  showInWindow(controller);
  auto button = QDLButton::create(ui::Rect(120, 200, 80, 60));
  button->icon()->setImage(ui::Image::filled(ui::Color::redColor(), {20, 20}));
  button->titleL()->setText("自动投标");
  button->titleL()->setTextColor(ui::Color::redColor());
  int presses = 0;
  button->addAction([&](ui::Control&) { ++presses; }, ui::ControlEvents::touchUpInside);
  controller->view()->addSubview(button);

  // The driver finds its target by the caption's text, so the touch has to get from the label to
  // the enclosing control.
  ASSERT_TRUE(driver().tap("自动投标"));
  EXPECT_EQ(presses, 1);
  // The caller's colour survives layout.
  EXPECT_EQ(button->titleL()->textColor(), ui::Color::redColor());
}

}  // namespace
