/*
 * Lays out a hot-topic cell on its own, without a window or a server, and checks the colours,
 * texts and frames that result. Each test builds its cells with laidOutCell, which fills in the
 * two varying texts before the layout runs, so the frames can be read straight away.
 */
#include "content/HotTopicCell.h"

#include <gtest/gtest.h>

#include "platform/ui/text/AttributedString.h"

namespace {

// The texts go in before the layout because the positions in the bottom row depend on their
// widths. The cell is laid out before its bottom view, whose own layout needs the frame it has
// been given. The height of 155 is the picture's 125 plus the row's 30.
std::shared_ptr<HotTopicCell> laidOutCell(const std::string& num, const std::string& places) {
  auto cell = std::make_shared<HotTopicCell>(ui::TableViewCellStyle::defaultStyle, "hot");
  cell->setFrame(ui::Rect(0, 0, 320, 155));
  cell->bottomView()->setNum(num);
  cell->bottomView()->numText()->setText(places);
  cell->layoutIfNeeded();
  cell->bottomView()->layoutIfNeeded();
  return cell;
}

TEST(HotTopicCell, TheLeadTextIsColouredByPositionAsFarAsItGoes) {
  const ui::Color dark = ui::Color::rgb255(0x27, 0x27, 0x27);
  const ui::Color red = ui::Color::rgb255(0xBF, 0x2E, 0x2E);
  struct Case {
    const char* num;
    std::vector<ui::Color> want;
  };
  // The second, third and fifth characters are red. The two-character and empty texts show that
  // the colouring stops where the text ends.
  const Case cases[] = {
      {"限时抢购", {dark, red, red, dark}},
      {"满千返二十", {dark, red, red, dark, red}},
      {"新客", {dark, red}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.num);
    auto cell = laidOutCell(c.num, "8");
    const auto& lead = cell->bottomView()->leftText()->attributedText();
    ASSERT_TRUE(lead);
    EXPECT_EQ(lead->string(), c.num);
    // The loop reads attributes by index up to want.size(), so a text of another length must end
    // the test first.
    ASSERT_EQ(lead->length(), c.want.size());
    for (std::size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(lead->attributesAt(i).color, c.want[i]) << i;
  }
}

TEST(HotTopicCell, MoreDigitsWidenTheNumberAndMoveThePersonTextRight) {
  auto one = laidOutCell("限时抢购", "8");
  auto many = laidOutCell("限时抢购", "12345");
  const auto& a = *one->bottomView();
  const auto& b = *many->bottomView();
  EXPECT_GT(b.numText()->frame().width(), a.numText()->frame().width());
  // Both cells have the same lead text, so the number starts at the same place; only its right
  // edge moves, and the person text starts at that edge.
  EXPECT_EQ(a.numText()->frame().minX(), b.numText()->frame().minX());
  EXPECT_EQ(b.person()->frame().minX(), b.numText()->frame().maxX());
  EXPECT_GT(b.person()->frame().minX(), a.person()->frame().minX());
  EXPECT_EQ(b.TwoText()->text(), "剩余名额:");
  EXPECT_EQ(b.person()->text(), "人");
  EXPECT_EQ(b.TwoText()->frame().minX(), b.leftText()->frame().maxX() - 12);
}

TEST(HotTopicCell, ThePictureCarriesTheCaptionAndAWhiteHeart) {
  auto cell = laidOutCell("限时抢购", "8");
  EXPECT_EQ(cell->activePic()->frame(), ui::Rect(0, 0, 320, 125));
  EXPECT_EQ(cell->bottomView()->frame(), ui::Rect(0, 125, 320, 30));
  EXPECT_EQ(cell->cheapActive()->text(), "活动优惠介绍");
  EXPECT_EQ(cell->cheapActive()->superview(), cell->activePic());
  EXPECT_TRUE(cell->attentionNum()->isHighlighted());
  EXPECT_EQ(cell->attentionNum()->frame().maxX(), 320 - 15);
  EXPECT_EQ(cell->attentionNum()->frame().minY(), 15);
  // For a width of 320 the last third starts at about 213.3 and is about 106.7 wide.
  EXPECT_EQ(cell->bottomView()->timeImg()->frame(), ui::Rect(320 * 2.0 / 3, 0, 320 / 3.0, 30));
  EXPECT_EQ(cell->bottomView()->startTime()->superview(), cell->bottomView()->timeImg());
}

}  // namespace
