/*
 * Fills a single claim cell from small server items and reads back its labels, stamp and badge
 * frames, without a table or a server. makeCell gives a laid-out cell and claim() an item that is
 * complete but for the fields a test changes. Several tests set one cell repeatedly, as a table
 * does when it reuses rows, so each setModel has to replace what the one before left.
 */
#include "transfer/DebtTransferCell.h"

#include <gtest/gtest.h>

#include "platform/testing/AppTest.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"

namespace {

const ui::Color kRed = ui::Color::rgb255(191, 46, 46);

class DebtTransferCellTest : public testing::AppTest {
 protected:
  std::shared_ptr<DebtTransferCell> makeCell(double width = 320) {
    auto cell = std::make_shared<DebtTransferCell>(ui::TableViewCellStyle::defaultStyle, "CELLID2");
    cell->setFrame(ui::Rect(0, 0, width, DebtTransferCell::kHeight));
    cell->layoutIfNeeded();
    return cell;
  }
  // The given fields overwrite the defaults key by key. A null stays in the item as null and does
  // not bring the default back.
  static TheTransferModel claim(Json fields) {
    Json item = {{"title", "青岚季盈 债权"},    {"transferPriceStr", "5,120.00"},
                 {"debtAmountStr", "5,286.40"}, {"repaymentTimeStr", "2016-05-01"},
                 {"aprStr", "12.50%"},          {"status", 1}};
    item.update(fields);
    return TheTransferModel::fromItem(item);
  }
};

TEST_F(DebtTransferCellTest, OnlyASucceededTransferShowsTheStampEvenOnAReusedRow) {
  auto cell = makeCell();
  struct Case {
    int status;
    bool stamp;
  };
  // The order matters: 3 comes before 0 and again before 1, so the stamp must be taken away as
  // well as put on.
  const Case cases[] = {{3, true}, {0, false}, {3, true}, {1, false}, {2, false}, {-1, false}};
  for (const auto& c : cases) {
    cell->setModel(claim({{"status", c.status}}));
    EXPECT_EQ(!cell->stampImg()->isHidden(), c.stamp) << c.status;
    if (c.stamp) {
      EXPECT_EQ(cell->stampImg()->image()->name(), "debt_all");
    }
  }
}

TEST_F(DebtTransferCellTest, RepaymentLineAndFigures) {
  auto cell = makeCell();
  struct Case {
    Json fields;
    const char* line;
  };
  // An empty date and a null one both mean that the loan has been repaid.
  const Case cases[] = {{{{"repaymentTimeStr", "2016-05-01"}}, "还款日期: 2016-05-01"},
                        {{{"repaymentTimeStr", ""}}, "已还款"},
                        {{{"repaymentTimeStr", nullptr}}, "已还款"}};
  for (const auto& c : cases) {
    cell->setModel(claim(c.fields));
    EXPECT_EQ(cell->repayDataL()->text(), c.line) << c.fields.dump();
  }
  cell->setModel(claim(Json::object()));
  EXPECT_EQ(cell->titleL()->text(), "青岚季盈 债权");
  EXPECT_EQ(cell->incomeL()->text(), "5,286.40");
  EXPECT_EQ(cell->sellL()->text(), "5,120.00");
  // "12.50%" is split into two runs, the figure at 32 points and the sign at 12. Run ranges count
  // UTF-16 units, hence utf16Substring.
  const auto rate = *cell->rateL()->attributedText();
  ASSERT_EQ(rate.runs().size(), 2u);
  EXPECT_EQ(ui::utf16Substring(rate.string(), rate.runs()[0].range), "12.50");
  EXPECT_EQ(rate.runs()[0].attributes.font->pointSize(), 32);
  EXPECT_EQ(ui::utf16Substring(rate.string(), rate.runs()[1].range), "%");
  EXPECT_EQ(rate.runs()[1].attributes.font->pointSize(), 12);
  EXPECT_EQ(rate.attributesAt(0).color, kRed);

  cell->setModel(claim({{"aprStr", nullptr}, {"title", nullptr}}));
  EXPECT_EQ(cell->titleL()->text(), "") << "a missing value shows as empty text";
}

TEST_F(DebtTransferCellTest, LeftColumnLinesAndBadgesFollowTheDesign) {
  auto cell = makeCell();
  EXPECT_EQ(cell->titleL()->frame().minY(), 15);
  EXPECT_EQ(cell->repayDataL()->frame().minY(), 34);
  EXPECT_EQ(cell->incomeL()->frame().minY(), 68);
  // Both badges are 36 wide with 15 points between them: 218 + 36 + 15 = 269, and 269 + 36 = 305
  // leaves 15 to the edge.
  EXPECT_EQ(cell->rightImg()->frame(), ui::Rect(269, 0, 36, 38));
  EXPECT_EQ(cell->leftImg()->frame(), ui::Rect(218, 0, 36, 38));
  EXPECT_EQ(cell->sellL()->frame().minY(), 123);
  EXPECT_EQ(cell->rightImg()->superview().get(), cell.get()) << "the badges lie above the content view";
  EXPECT_FALSE(cell->leftImg()->backImg()->image()->isPlaceholder());

  // Set before the cell is made, since the badges scale with the screen: x and width by 375/320,
  // so 36 becomes 42.2, and height by 667/568, so 38 becomes 44.6.
  ui::Screen::main().setSize({375, 667});
  auto wide = makeCell(375);
  EXPECT_NEAR(wide->rightImg()->frame().minX(), 315.2, 0.05);
  EXPECT_NEAR(wide->rightImg()->frame().width(), 42.2, 0.05);
  EXPECT_NEAR(wide->rightImg()->frame().height(), 44.6, 0.05);
  // The screen is shared by the process, so its size is put back for the tests that follow.
  ui::Screen::main().setSize({320, 568});
}

}  // namespace
