/*
 * Shows the claim list in a laid-out navigation window and checks what its table reports: section
 * heights, the first row's texts, the top inset while scrolling and a badge's frame at one screen
 * size. Each test goes through showList(), then takes the table from the screen. Cells are fetched
 * by index path and cast to the cell type, and a failed cast ends the test before the cell is
 * used.
 */
#include "transfer/TransferListVCtr.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "invest/MarketFixture.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/views/TableView.h"

namespace {

class TransferListVCtrTest : public support::MarketFixture {
 protected:
  std::shared_ptr<TransferListVCtr> showList() {
    auto list = ui::ViewController::make<TransferListVCtr>();
    showInNavigation(list);
    window_->layoutIfNeeded();
    return list;
  }
};

TEST_F(TransferListVCtrTest, TenSampleRowsWithTheirBandsAndOneFooter) {
  auto list = showList();
  auto table = list->tableView();
  ASSERT_EQ(table->numberOfSections(), 10);
  // Every claim is a section of its own, so the 15-point header forms the band above it. Only
  // section 9, the last, has a footer.
  for (int s = 0; s < 10; ++s) {
    EXPECT_EQ(table->numberOfRowsInSection(s), 1) << s;
    EXPECT_EQ(table->rectForRowAtIndexPath({s, 0}).height(), 127) << s;
    EXPECT_EQ(table->rectForHeaderInSection(s).height(), 15) << s;
    EXPECT_EQ(table->rectForFooterInSection(s).height(), s == 9 ? 48 : 0) << s;
  }
  auto row = std::dynamic_pointer_cast<TransferListCell>(table->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->titleL()->text(), "J1081号标0301转让");
  EXPECT_EQ(row->minMoneyL()->text(), "200元起投");
  const auto rate = *row->rateL()->attributedText();
  EXPECT_EQ(rate.string(), "12.2%");
  // Characters 0 to 3 are "12.2" in the large size; index 4 is the percent sign in the small one.
  EXPECT_DOUBLE_EQ(rate.attributesAt(0).font->pointSize(), 32);
  EXPECT_DOUBLE_EQ(rate.attributesAt(4).font->pointSize(), 12);
  EXPECT_EQ(row->limitTimeL()->attributedText()->string(), "10,031,000");
  EXPECT_EQ(row->progressView()->statusL()->text(), "抢标中");
  // The discount-rate badge shows two segments and takes no touches.
  ASSERT_EQ(row->sexSegmented()->numberOfSegments(), 2);
  EXPECT_EQ(row->sexSegmented()->titleForSegmentAtIndex(0), "0.3%");
  EXPECT_EQ(row->sexSegmented()->titleForSegmentAtIndex(1), "折让率");
  EXPECT_FALSE(row->sexSegmented()->isUserInteractionEnabled());
  // A row asked for again shows the same values once, not twice.
  row->setModel();
  EXPECT_EQ(row->sexSegmented()->numberOfSegments(), 2);
}

TEST_F(TransferListVCtrTest, SectionBandsScrollAway) {
  auto list = showList();
  auto table = list->tableView();
  struct Case {
    double y;
    double top;
  };
  // The inset is the offset with its sign turned, down to the header height of 15: 10 gives -10,
  // 200 stops at -15, 0 gives 0.
  for (const auto& c : {Case{10, -10}, Case{200, -15}, Case{0, 0}}) {
    table->setContentOffset(ui::Point{0, c.y});
    list->scrollViewDidScroll(table);
    EXPECT_DOUBLE_EQ(table->contentInset().top, c.top) << c.y;
  }
  // A pull past the top has a negative offset and leaves the inset alone, so the -7 set here must
  // survive.
  table->setContentInset(ui::EdgeInsets{-7, 0, 0, 0});
  table->setContentOffset(ui::Point{0, -20});
  list->scrollViewDidScroll(table);
  EXPECT_DOUBLE_EQ(table->contentInset().top, -7);
}

TEST_F(TransferListVCtrTest, BadgesFollowTheScreenSize) {
  // Set before the list is built, so that its cells are made and laid out for this size.
  ui::Screen::main().setSize(ui::Size{375, 667});
  auto list = showList();
  auto row = std::dynamic_pointer_cast<TransferListCell>(list->tableView()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(row);
  row->layoutIfNeeded();
  // The numbers equal 36 * 375 / 320, 269 * 375 / 320 and, for the height, 38 * 667 / 568, which
  // has no short decimal form and so gets a tolerance.
  EXPECT_DOUBLE_EQ(row->rightImg()->frame().width(), 42.1875);
  EXPECT_DOUBLE_EQ(row->rightImg()->frame().minX(), 315.234375);
  EXPECT_NEAR(row->rightImg()->frame().height(), 44.62, 0.01);
}

}  // namespace
