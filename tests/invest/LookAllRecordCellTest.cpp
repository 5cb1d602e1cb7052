/*
 * Checks the frames, colours and fonts of the record row. Its second line is a chain in which each
 * label starts where the previous one ends, beginning with the measured width of the first
 * caption. The date and status columns follow the row's width instead.
 */
#include "invest/LookAllRecordCell.h"

#include <gtest/gtest.h>

#include "platform/testing/AppTest.h"
#include "platform/ui/text/TextMeasure.h"

namespace {

class LookAllRecordCellTest : public ::testing::AppTest {
 protected:
  std::shared_ptr<LookAllRecordCell> laidOut(const std::string& caption, double width = 320) {
    auto cell = std::make_shared<LookAllRecordCell>(ui::TableViewCellStyle::defaultStyle, "CELLID3");
    cell->setFrame(ui::Rect(0, 0, width, 60));
    cell->invest()->setText(caption);
    cell->layoutIfNeeded();
    // The second pass must change nothing. A layout that adds to its own earlier frames would
    // drift here and fail the frame checks.
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    return cell;
  }
};

TEST_F(LookAllRecordCellTest, SecondLineFollowsTheMeasuredCaption) {
  auto cell = laidOut("本息");
  // The huge width leaves the text unbroken, so this is its natural width on a single line.
  const double captionWidth =
      ui::TextMeasure::boundingRectWithSize("本息", ui::Font::systemFontOfSize(12), ui::Size{1e30, 12})
          .width();
  // With a width of zero the sums below would no longer show that the caption's width is used at
  // all.
  ASSERT_GT(captionWidth, 0);
  EXPECT_EQ(cell->invest()->frame().x(), 15);
  EXPECT_EQ(cell->invest()->frame().y(), 38);
  EXPECT_NEAR(cell->invest()->frame().width(), captionWidth, 1e-6);
  // For a caption of width w the amount starts at 17 + w, the second caption at 127 + w and the
  // second amount at 137 + 2w.
  EXPECT_NEAR(cell->account()->frame().x(), 15 + captionWidth + 2, 1e-6);
  EXPECT_EQ(cell->account()->frame().size, (ui::Size{100, 12}));
  EXPECT_NEAR(cell->invest1()->frame().x(), cell->account()->frame().maxX() + 10, 1e-6);
  // The helper sets no text on the second caption, so its width can only come from the first one.
  EXPECT_NEAR(cell->invest1()->frame().width(), captionWidth, 1e-6)
      << "the second caption takes the first's size";
  EXPECT_NEAR(cell->account1()->frame().x(), cell->invest1()->frame().maxX() + 10, 1e-6);

  EXPECT_EQ(laidOut("")->account()->frame().x(), 17) << "an empty caption puts the amount at 17";
}

TEST_F(LookAllRecordCellTest, TitleDateAndStatusColumnsOnTheRowWidth) {
  struct Case {
    double width;
    double column;  // left edge of the date and status column
  } cases[] = {{320, 155}, {375, 210}};
  for (const auto& c : cases) {
    auto cell = laidOut("本息", c.width);
    EXPECT_EQ(cell->titleName()->frame(), ui::Rect(15, 10, 200, 16)) << c.width;
    // This label ends where the date column begins: 15 + 140 = 155 on a 320-point row and 15 + 195
    // = 210 on a 375-point one.
    EXPECT_EQ(cell->titleName111()->frame(), ui::Rect(15, 10, c.width - 180, 16)) << c.width;
    // The column is the row width less 165. At 150 points wide it ends 15 points before the right
    // edge, which equals the title's left margin.
    EXPECT_EQ(cell->investTime()->frame(), ui::Rect(c.column, 10, 150, 12)) << c.width;
    EXPECT_EQ(cell->category()->frame(), ui::Rect(c.column, 37, 150, 12)) << c.width;
    EXPECT_EQ(cell->investTime()->textAlignment(), ui::TextAlignment::right);
    EXPECT_EQ(cell->category()->textAlignment(), ui::TextAlignment::right);
    EXPECT_EQ(cell->category()->font().pointSize(), 15);
  }
}

TEST_F(LookAllRecordCellTest, FixedColoursAndNoHighlight) {
  auto cell = laidOut("本息");
  // Without a selection style, touching the row does not change its background.
  EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::none);
  EXPECT_EQ(cell->titleName()->textColor(), ui::Color::rgb255(59, 64, 64));
  EXPECT_EQ(cell->category()->textColor(), ui::Color::rgb255(59, 64, 64));
  EXPECT_EQ(cell->investTime()->textColor(), ui::Color::rgb255(166, 166, 166));
  EXPECT_EQ(cell->invest()->textColor(), ui::Color::rgb255(166, 166, 166));
  EXPECT_EQ(cell->invest1()->textColor(), ui::Color::rgb255(166, 166, 166));
  EXPECT_EQ(cell->account1()->textColor(), ui::Color::rgb255(191, 46, 46));
  EXPECT_EQ(cell->titleName()->lineBreakMode(), ui::LineBreakMode::truncatingTail);
  EXPECT_EQ(cell->titleName()->numberOfLines(), 1);
}

}  // namespace
