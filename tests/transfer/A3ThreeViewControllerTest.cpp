#include "transfer/A3ThreeViewController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "invest/DiscoverViewController.h"
#include "invest/InvestScreens.h"
#include "invest/MarketFixture.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/views/TableView.h"
#include "shell/RootTabBarViewController.h"
#include "transfer/DebtTransferCell.h"
#include "transfer/TransferScreens.h"

namespace {

using ::testing::ElementsAre;

class A3ThreeViewControllerTest : public support::MarketFixture {
 protected:
  void showList() {
    list_ = A3ThreeViewController::create();
    navigation_ = showInNavigation(list_);
    settle();
  }
  // Checks that the paged list exists before asking whether it loads. A failed ASSERT here leaves
  // only this helper, so the test that called it still goes on.
  void settle() {
    ASSERT_TRUE(runUntil([&] { return list_->pagedList() && !list_->pagedList()->isLoading(); }));
  }
  std::shared_ptr<ui::TableView> table() { return list_->tableView(); }
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const auto& m : list_->arrayData()) out.push_back(base::textOf(m.title));
    return out;
  }

  // Both are set by showList; settle, table and titles use list_ and need that call first.
  std::shared_ptr<A3ThreeViewController> list_;
  std::shared_ptr<ui::NavigationController> navigation_;
};

TEST_F(A3ThreeViewControllerTest, ClaimsComePageByPageAndAPullDownStartsAgain) {
  showList();
  EXPECT_THAT(titles(),
              ElementsAre("青岚季盈 QL-0988 债权", "青岚年丰 QL-0975 债权", "青岚月享 QL-0960 债权"));
  // Each claim is a section of its own with one row, which is why three claims give three
  // sections. The 48 point footer belongs to the last section alone.
  ASSERT_EQ(table()->numberOfSections(), 3);
  EXPECT_EQ(table()->rectForRowAtIndexPath({0, 0}).height(), 160);
  EXPECT_EQ(table()->rectForHeaderInSection(0).height(), 15);
  EXPECT_EQ(table()->rectForFooterInSection(2).height(), 48);
  EXPECT_EQ(table()->rectForFooterInSection(1).height(), 0);
  EXPECT_EQ(list_->arrayData()[2].status, 3);
  EXPECT_TRUE(driver().showsText("还款日期: 2027-01-15"));

  // The second page brings one claim, 3 + 1 = 4, and the third brings none. The pull-down asks for
  // page 1 again and replaces the rows, so the count falls back to 3.
  pullUp(table());
  settle();
  EXPECT_EQ(list_->arrayData().size(), 4u);
  pullUp(table());
  settle();
  EXPECT_EQ(list_->arrayData().size(), 4u) << "an empty page adds nothing";
  pullDown(table());
  settle();
  EXPECT_EQ(list_->arrayData().size(), 3u);
  EXPECT_THAT(pagesAsked("5001"), ElementsAre("1", "2", "3", "1"));
}

TEST_F(A3ThreeViewControllerTest, AServerErrorOnAPullDownKeepsTheRowsAndANullListChangesNothing) {
  showList();
  server_->enqueue("5001", standin::Canned{.answer = Json{{"error", 2}, {"msg", "债权转让暂停"}}});
  pullDown(table());
  settle();
  EXPECT_EQ(list_->arrayData().size(), 3u);
  EXPECT_EQ(table()->numberOfSections(), 3);
  EXPECT_THAT(driver().hudMessages(), ElementsAre("债权转让暂停"));

  // A null list is not an empty one: null leaves the three rows standing, while the empty array
  // further down clears the table.
  server_->enqueue("5001", standin::Canned{.answer = Json{{"error", 0}, {"list", nullptr}}});
  pullDown(table());
  settle();
  EXPECT_EQ(list_->arrayData().size(), 3u);

  server_->enqueue("5001", standin::Canned{.answer = Json{{"error", 0}, {"list", Json::array()}}});
  pullDown(table());
  settle();
  EXPECT_EQ(table()->numberOfSections(), 0) << "no claims: neither band nor footer";
}

TEST_F(A3ThreeViewControllerTest, ATapOpensTheTransferDetailWithItsIdsAfterTheCover) {
  showList();
  ASSERT_TRUE(driver().tap(table()->cellForRowAtIndexPath({0, 0})));
  // The cover lies on the table while the push waits. At 0.29 s the stack is still unchanged; 0.31
  // s plus the transition brings the detail.
  EXPECT_EQ(list_->backView()->superview(), table());
  driver().advance(0.29);
  EXPECT_EQ(navigation_->viewControllers().size(), 1u);
  driver().advance(0.02 + ui::ViewController::kTransitionDuration);
  ASSERT_EQ(navigation_->viewControllers().size(), 2u);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].screen, ScreenFactory::Screen::transferDetail);
  EXPECT_EQ(opened_[0].arguments, (Json{{"id", 501}, {"borrowId", 988}}));
  navigation_->popViewControllerAnimated(true);
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_EQ(list_->backView()->superview(), nullptr);
}

TEST_F(A3ThreeViewControllerTest, AClaimWithoutAnIdOpensNothing) {
  server_->enqueue(
      "5001",
      standin::Canned{.answer = Json{{"error", 0}, {"list", Json::array({{{"title", "无编号债权"}}})}}});
  showList();
  ASSERT_TRUE(driver().tap(table()->cellForRowAtIndexPath({0, 0})));
  // A full second is well past the cover's delay, so a push that was merely late would be noticed.
  driver().advance(1.0);
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(navigation_->viewControllers().size(), 1u);
}

TEST_F(A3ThreeViewControllerTest, TheMarketsTransferPageMatchesItsPicture) {
  setClockToSampleDay();
  registerInvestScreens();
  registerTransferScreens();
  auto tabBar = RootTabBarViewController::create();
  window_ = showInWindow(tabBar);
  tabBar->setSelectedIndex(1);
  driver().advance(1.0);
  ASSERT_TRUE(driver().tap("债权转让"));
  driver().advance(1.0);
  ASSERT_TRUE(runUntil([&] { return driver().showsText("青岚季盈 QL-0988 债权"); }));
  // The row's text can show while animations still run; waiting for idle keeps the snapshot from
  // catching them halfway.
  driver().runUntilIdle();
  std::string shot = driver().snapshot("market_transfers.png");
  ASSERT_FALSE(shot.empty());
  EXPECT_TRUE(testing::ImageCompare::matches(shot, golden("market_transfers")));
}

}  // namespace
