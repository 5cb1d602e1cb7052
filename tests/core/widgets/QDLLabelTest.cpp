/*
 * Checks that a view stacks a 10-point number over a 12-point caption, both white, centred and as
 * wide as the view, even at zero width.
 */
#include "core/widgets/QDLLabel.h"

#include <gtest/gtest.h>

namespace {

TEST(QDLLabel, WhiteNumberSitsAboveTheWhiteCaption) {
  for (double width : {100.0, 64.5, 0.0}) {
    auto label = QDLLabel::create(ui::Rect(0, 0, width, 50));
    label->numLabel()->setText("12");
    label->titleLbl()->setText("投资笔数");
    label->layoutIfNeeded();
    EXPECT_EQ(label->numLabel()->frame(), ui::Rect(0, 12.5, width, 10)) << width;
    EXPECT_EQ(label->titleLbl()->frame(), ui::Rect(0, 30, width, 12)) << width;
    // Holds references, not copies: `label` owns both labels and must outlive this array.
    struct Part {
      const ui::Label& label;
      double size;
    } parts[] = {{*label->numLabel(), 10}, {*label->titleLbl(), 12}};
    for (const auto& p : parts) {
      EXPECT_EQ(p.label.font(), ui::Font::systemFontOfSize(p.size));
      EXPECT_EQ(p.label.textColor(), ui::Color::whiteColor());
      EXPECT_EQ(p.label.textAlignment(), ui::TextAlignment::center);
    }
  }
}

}  // namespace
