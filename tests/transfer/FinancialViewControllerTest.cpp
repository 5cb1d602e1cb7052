#include "transfer/FinancialViewController.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "invest/FinancialCell.h"
#include "invest/MarketFixture.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/TabBarItem.h"
#include "transfer/TheTransferCell.h"

namespace {

using ::testing::ElementsAre;
using Screen = ScreenFactory::Screen;

class FinancialViewControllerTest : public support::MarketFixture {
 protected:
  void SetUp() override {
    support::MarketFixture::SetUp();
    // The HUD history is shared by the whole process. The refusal test waits for it to become
    // non-empty and would stop at an entry of an earlier test.
    ui::MessageHUD::reset();
    for (auto screen : {Screen::pushedFinancialDetail, Screen::olderTransferDetail}) {
      // The screen is captured by value because the maker runs long after the loop variable is
      // gone.
      ScreenFactory::setArgumentMaker(screen, [this, screen](const Json& arguments) {
        opened_.push_back({screen, arguments});
        auto detail = ui::ViewController::create();
        detail->setTitle(ScreenFactory::nameOf(screen));
        return detail;
      });
    }
  }

  void showList() {
    list_ = FinancialViewController::create();
    navigation_ = showInNavigation(list_);
    // Waiting for the request comes before settle(), which only looks at the loading flags and
    // could return at once if loading had not begun.
    ASSERT_TRUE(waitForRequests("4001", 1));
    settle();
  }

  // Lets every request in flight be answered.
  void settle() {
    // Both lists must be idle, whichever segment is chosen, because a switch or a return to the
    // screen may start either of them.
    ASSERT_TRUE(
        runUntil([&] { return !list_->products()->isLoading() && !list_->transfers()->isLoading(); }));
    driver().runUntilIdle();
  }

  void chooseSegment(const char* title) {
    ASSERT_TRUE(driver().tap(title));
    settle();
  }

  // The pattern has no fractions of a second, so a time made here is exact only to the whole
  // second. A negative argument gives a time in the past.
  std::string deviceTime(double seconds) const {
    return base::formatDate(base::Clock::current().now() + seconds, "yyyy-MM-dd HH:mm:ss");
  }

  std::shared_ptr<FinancialViewController> list_;
  std::shared_ptr<ui::NavigationController> navigation_;
};

TEST_F(FinancialViewControllerTest, ProductsPageAndComingBackDoesNotRepeatAPage) {
  showList();
  EXPECT_EQ(list_->arrayData().size(), 4u);
  EXPECT_EQ(list_->tabBarItem()->title(), "投资");
  EXPECT_EQ(list_->financialtableView()->rectForRowAtIndexPath({0, 0}).height(), 95);
  EXPECT_EQ(base::textOf(list_->arrayData()[1].progress), "98");
  pullUp(list_->financialtableView());
  settle();
  // The second page brings two more products, which are added to the first four rather than
  // replacing them.
  EXPECT_EQ(list_->arrayData().size(), 6u);

  // Away and back: the products are shown afresh from page 1, not page 2 a second time.
  navigation_->pushViewController(ui::ViewController::create(), false);
  navigation_->popViewControllerAnimated(false);
  // The total counts from the start of the test: page 1, page 2 after the pull, and page 1 again
  // on the way back.
  ASSERT_TRUE(waitForRequests("4001", 3));
  settle();
  EXPECT_EQ(list_->arrayData().size(), 4u);
  EXPECT_THAT(pagesAsked("4001"), ElementsAre("1", "2", "1"));
  EXPECT_EQ(list_->financialtableView()->numberOfRowsInSection(0), 4);
}

TEST_F(FinancialViewControllerTest, SegmentsSwitchTablesAndTheClaimsLoadWhenChosen) {
  showList();
  EXPECT_TRUE(list_->TheTransferTableView()->isHidden());
  // The claims are loaded lazily; until their segment is chosen no request for them goes out.
  EXPECT_TRUE(server_->requestsWithOpt("5001").empty());
  chooseSegment(FinancialViewController::kTransfers);
  EXPECT_FALSE(list_->TheTransferTableView()->isHidden());
  EXPECT_TRUE(list_->financialtableView()->isHidden());
  EXPECT_EQ(list_->theArrayData().size(), 3u);
  pullUp(list_->TheTransferTableView());
  settle();
  EXPECT_EQ(list_->theArrayData().size(), 4u);

  chooseSegment(FinancialViewController::kProducts);
  EXPECT_TRUE(list_->TheTransferTableView()->isHidden());
  EXPECT_EQ(pagesAsked("5001").size(), 2u);
  // Chosen again the claims come afresh from page 1.
  chooseSegment(FinancialViewController::kTransfers);
  EXPECT_THAT(pagesAsked("5001"), ElementsAre("1", "2", "1"));
  EXPECT_EQ(list_->theArrayData().size(), 3u);
  // Going back to the products sent nothing: the one request is from showList(). Only the claims
  // are fetched again when their segment is chosen a second time.
  EXPECT_EQ(pagesAsked("4001").size(), 1u);
}

TEST_F(FinancialViewControllerTest, RowsShowTheirStateAndCountDownOnTheClock) {
  // The answer's currentTime of 1 is far from the device clock, while the closing times are built
  // from that clock. The times expected below therefore hold only if the countdown is measured
  // against the device.
  server_->setFixture("4001", Json{{"error", 0},
                                   {"currentTime", 1},
                                   {"list",
                                    {{{"id", 1},
                                      {"title", "开放"},
                                      {"investmentAmountStr", "500"},
                                      {"investExpireTimeStr", deviceTime(3600 + 2)},
                                      {"minInvestAmountStr", "100.00"}},
                                     {{"id", 2},
                                      {"title", "已满"},
                                      {"investmentAmountStr", "0"},
                                      {"investExpireTimeStr", deviceTime(3600)},
                                      {"loan_schedule", "100"}}}}});
  server_->setFixture("5001",
                      Json{{"error", 0},
                           {"list",
                            {{{"id", 501}, {"title", "在售"}, {"status", 1}, {"endTimeStr", deviceTime(60)}},
                             {{"id", 490}, {"title", "已售"}, {"status", 3}}}}});
  showList();
  auto row = [&](const std::shared_ptr<ui::TableView>& table, int index) {
    return table->cellForRowAtIndexPath({0, index});
  };
  auto open = std::dynamic_pointer_cast<FinancialCell>(row(list_->financialtableView(), 0));
  auto full = std::dynamic_pointer_cast<FinancialCell>(row(list_->financialtableView(), 1));
  ASSERT_TRUE(open && full);
  // This row still has an hour to run, but with an investmentAmountStr of 0 and a loan_schedule of
  // 100 it reads as ended instead of counting.
  EXPECT_EQ(full->timeLabel()->text(), "已结束");
  EXPECT_EQ(full->progressLabel1()->text(), "已结束");
  driver().advance(1);
  // The row closes 3602 seconds after the answer was written; one second later 3601 are left,
  // which is one hour, no minutes and one second.
  EXPECT_EQ(open->timeLabel()->text(), "0天1时0分1秒");
  driver().advance(1);
  EXPECT_EQ(open->timeLabel()->text(), "0天1时0分0秒");

  chooseSegment(FinancialViewController::kTransfers);
  auto onSale = std::dynamic_pointer_cast<TheTransferCell>(row(list_->TheTransferTableView(), 0));
  auto sold = std::dynamic_pointer_cast<TheTransferCell>(row(list_->TheTransferTableView(), 1));
  ASSERT_TRUE(onSale && sold);
  EXPECT_EQ(sold->timeLabel()->text(), "成功");
  driver().advance(1);
  // Three seconds have passed since the answer was written.
  EXPECT_EQ(onSale->timeLabel()->text(), "0天0时0分57秒");
}

// Checks that only visible rows run a countdown, both before a scroll and after it, when rows have
// been handed back and reused.
TEST_F(FinancialViewControllerTest, OnlyRowsOnScreenCount) {
  Json items = Json::array();
  // Forty rows at 95 points each need 3800 points of height, so that the list is longer than the
  // screen. The check on the visible count below confirms it.
  for (int i = 1; i <= 40; ++i) {
    items.push_back({{"id", i},
                     {"title", "标" + std::to_string(i)},
                     {"investmentAmountStr", "500"},
                     {"investExpireTimeStr", deviceTime(3600)}});
  }
  server_->setFixture("4001", Json{{"error", 0}, {"list", items}});
  showList();
  auto table = list_->financialtableView();
  // Counts the cells on screen whose timer runs; a cell of another type is passed over.
  auto counting = [&] {
    int n = 0;
    for (const auto& cell : table->visibleCells())
      if (auto row = std::dynamic_pointer_cast<FinancialCell>(cell); row && row->isCounting()) ++n;
    return n;
  };
  const int visible = static_cast<int>(table->visibleCells().size());
  EXPECT_LT(visible, 40);
  EXPECT_EQ(counting(), visible);
  // This copy holds on to the cells, so that those which leave the screen can still be asked about
  // their timers after the swipe.
  const auto before = table->visibleCells();
  driver().swipe(table, testing::Driver::Direction::up, 400);
  driver().advance(1);
  const auto after = table->visibleCells();
  // Rows that left the screen and were not handed out again went back to the pool without a timer.
  for (const auto& cell : before) {
    if (std::find(after.begin(), after.end(), cell) != after.end()) continue;
    EXPECT_FALSE(std::static_pointer_cast<FinancialCell>(cell)->isCounting());
  }
  // Makes sure the swipe moved the table. Otherwise every old cell would still be visible and the
  // loop above would have skipped them all.
  EXPECT_GT(table->contentOffset().y, 0);
  EXPECT_EQ(counting(), static_cast<int>(after.size()));
}

TEST_F(FinancialViewControllerTest, RowsOpenTheirDetailsInStacksOfTheirOwn) {
  showList();
  driver().tap("青岚季盈 QL-1021");
  driver().advance(1);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].screen, Screen::pushedFinancialDetail);
  EXPECT_EQ(opened_[0].arguments, (Json{{"id", 1021}}));
  // The detail is presented inside a navigation controller of its own; one presented bare or
  // pushed onto the list's stack would leave this null.
  auto presented =
      std::dynamic_pointer_cast<ui::NavigationController>(navigation_->presentedViewController());
  ASSERT_TRUE(presented);
  // The list has to be in front again before its segment control can be tapped.
  presented->dismissViewController(false);
  driver().advance(1);
  settle();

  chooseSegment(FinancialViewController::kTransfers);
  ASSERT_FALSE(list_->theArrayData().empty());
  // Taken before the row is selected, so the expected id does not depend on a later reload of the
  // list.
  const auto claimId = list_->theArrayData()[0].ID;
  list_->tableViewDidSelectRowAtIndexPath(list_->TheTransferTableView(), {0, 0});
  driver().advance(1);
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_EQ(opened_[1].screen, Screen::olderTransferDetail);
  EXPECT_EQ(opened_[1].arguments, (Json{{"id", claimId}}));
}

TEST_F(FinancialViewControllerTest, RefusalsAndTimeOutsAreShown) {
  // The refusal code is the text "5" here, while other answers send the number 0, so the error
  // field has to be understood in both forms.
  server_->enqueue("4001", standin::Canned{.answer = Json{{"error", "5"}, {"msg", "系统维护"}}});
  list_ = FinancialViewController::create();
  navigation_ = showInNavigation(list_);
  ASSERT_TRUE(runUntil([&] { return !ui::MessageHUD::history().empty(); }));
  EXPECT_EQ(ui::MessageHUD::history().back().text, "系统维护");
  EXPECT_TRUE(list_->arrayData().empty());

  // The answer is held for 40 seconds and the clock moves 30.5, so what shows up below comes from
  // the time-out and not from a late answer.
  server_->enqueue("4001", standin::Canned{.delaySeconds = 40});
  // waitForRequests() takes a total, so the requests already made by the first load are counted
  // first.
  const auto sent = server_->requestsWithOpt("4001").size();
  list_->products()->headerRereshing();
  ASSERT_TRUE(waitForRequests("4001", sent + 1));
  driver().advance(30.5);
  ASSERT_TRUE(runUntil([&] { return !driver().alerts().empty(); }));
  EXPECT_EQ(driver().alerts()[0].title, "网速不给力啊");
  // A failed refresh has to end the header's refreshing state as well, or the table would stay
  // pulled down.
  EXPECT_FALSE(ui::RefreshHeader::headerOf(list_->financialtableView())->isRefreshing());
}

TEST_F(FinancialViewControllerTest, CombinedListMatchesItsReference) {
  // The clock is set before the list loads because the remaining times in the picture depend on
  // it.
  setClockToSampleDay();
  showList();
  window_->layoutIfNeeded();
  // One tick lets the counting rows write their time before the picture is taken.
  driver().advance(1);
  EXPECT_TRUE(
      ::testing::ImageCompare::matches(driver().snapshot("combined_list.png"), golden("combined_list")));
}

}  // namespace
