/*
 * Tests the paged list of bids on one loan, fetched with the code 4003, against the loopback
 * server. open() pushes the screen for an id and waits for page 1; pullUp() and pullDown() start
 * the footer or header refreshing and wait again. A pull-up adds the next page, while a pull-down
 * or a return to the screen starts over from page 1. The failure tests prepare a bad answer or a
 * broken connection before the request goes out, then check the message, the rows kept and the
 * page counter.
 */
#include "invest/TheBidRecordsViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

#include "invest/InvestFixture.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/RefreshFooter.h"
#include "platform/ui/views/RefreshHeader.h"

namespace {

class TheBidRecordsViewControllerTest : public invest_test::InvestFixture {
 protected:
  // Pushes the screen onto a plain page so that it can be covered and returned to. The id is set
  // before the push, because showing the screen sends the first request, which carries it as
  // borrowId.
  std::shared_ptr<TheBidRecordsViewController> open(long id) {
    showInNavigation(ui::ViewController::create());
    auto records = TheBidRecordsViewController::create();
    records->setID(id);
    navigation_->pushViewController(records, false);
    settle(records);
    return records;
  }

  // Lets the request in flight come back.
  void settle(const std::shared_ptr<TheBidRecordsViewController>& records) {
    // The flag tells when the answer has been dealt with; the idle run afterwards lets the
    // remaining work of the screen finish before anything is checked.
    EXPECT_TRUE(runUntil([&] { return !records->pagedList()->isLoading(); }));
    driver().runUntilIdle();
  }

  void pullUp(const std::shared_ptr<TheBidRecordsViewController>& records) {
    ui::RefreshFooter::footerOf(records->tableView())->beginRefreshing();
    settle(records);
  }

  void pullDown(const std::shared_ptr<TheBidRecordsViewController>& records) {
    ui::RefreshHeader::headerOf(records->tableView())->beginRefreshing();
    settle(records);
  }

  std::vector<std::string> pagesAsked() const {
    std::vector<std::string> pages;
    // at() makes a request without currPage an error instead of listing it as an empty text.
    for (const auto& r : server_->requestsWithOpt("4003")) pages.push_back(r.params.at("currPage"));
    return pages;
  }
};

TEST_F(TheBidRecordsViewControllerTest, PagesThroughTheRecordsAndPullDownStartsAgain) {
  auto records = open(1);
  EXPECT_TRUE(driver().showsText("投标记录"));
  ASSERT_EQ(records->modelData().size(), 10u);
  EXPECT_EQ(server_->requestsWithOpt("4003")[0].params.at("borrowId"), "1");
  EXPECT_TRUE(records->stateLabel()->isHidden());
  // Each record has a section of its own, so 10 records make 10 sections.
  EXPECT_EQ(records->tableView()->numberOfSections(), 10);

  pullUp(records);
  EXPECT_EQ(records->modelData().size(), 12u);
  // Loan 1 has 12 records: 10 on page 1 and 2 on page 2. Page 3 comes back empty and adds no row,
  // yet it counts as taken, so currPage() moves to 3.
  pullUp(records);
  EXPECT_EQ(records->modelData().size(), 12u);
  EXPECT_EQ(records->currPage(), 3);
  pullDown(records);
  EXPECT_EQ(records->modelData().size(), 10u);
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "3", "1"}));
  EXPECT_FALSE(ui::RefreshHeader::headerOf(records->tableView())->isRefreshing());
  EXPECT_FALSE(ui::RefreshFooter::footerOf(records->tableView())->isRefreshing());
}

TEST_F(TheBidRecordsViewControllerTest, ComingBackDoesNotAppendAPageTwice) {
  auto records = open(1);
  pullUp(records);
  ASSERT_EQ(records->modelData().size(), 12u);
  navigation_->pushViewController(ui::ViewController::create(), false);
  // Coming back asks for page 1 again and replaces the rows: 12 become 10, not 22.
  navigation_->popViewControllerAnimated(false);
  settle(records);
  EXPECT_EQ(records->modelData().size(), 10u);
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "1"}));
  // Time and name together serve as a record's identity; a set smaller than the list would mean
  // that some record is in it twice.
  std::set<std::string> times;
  for (const auto& r : records->modelData()) times.insert(r.time + r.name);
  EXPECT_EQ(times.size(), records->modelData().size());
}

TEST_F(TheBidRecordsViewControllerTest, EmptyFirstPageShowsTheEmptyLine) {
  auto records = open(3);
  EXPECT_TRUE(records->modelData().empty());
  EXPECT_FALSE(records->stateLabel()->isHidden());
  EXPECT_TRUE(driver().showsText("暂无投标记录"));
}

TEST_F(TheBidRecordsViewControllerTest, NullListEmptiesTheFirstPageButKeepsLaterOnes) {
  // setFixture() answers this way until removeFixture(), whereas the answer queued further down is
  // used for one request only.
  server_->setFixture("4003", Json{{"error", 0}, {"list", nullptr}});
  auto empty = open(1);
  EXPECT_EQ(lastHud(), "暂无投资记录");
  EXPECT_TRUE(empty->modelData().empty());

  server_->removeFixture("4003");
  auto records = open(1);
  // Clears the message left by the first half, so that the same text can only come from the
  // pull-up.
  ui::MessageHUD::reset();
  server_->enqueue("4003", standin::Canned{.answer = Json{{"error", 0}, {"list", nullptr}}});
  pullUp(records);
  EXPECT_EQ(lastHud(), "暂无投资记录");
  EXPECT_EQ(records->modelData().size(), 10u);
  // No page was taken, so the next pull-up asks for page 2 again.
  pullUp(records);
  EXPECT_EQ(records->modelData().size(), 12u);
}

TEST_F(TheBidRecordsViewControllerTest, ServerErrorShowsItsMessageOrTheSystemBusyText) {
  struct Case {
    Json answer;
    const char* shown;
  };
  // An error without msg falls back to the general text; in both cases the list stays empty.
  const Case cases[] = {{{{"error", 5}, {"msg", "参数错误"}}, "参数错误"},
                        {{{"error", 5}}, "系统繁忙,请稍后再试"}};
  for (const auto& c : cases) {
    server_->setFixture("4003", c.answer);
    auto records = open(1);
    EXPECT_EQ(lastHud(), c.shown);
    EXPECT_TRUE(records->modelData().empty());
  }
}

TEST_F(TheBidRecordsViewControllerTest, UnreachableNetworkSaysSoAndEndsTheRefreshing) {
  auto records = open(1);
  failNext("4003", Failure::unreachable);
  // Refreshing is started directly, not through pullUp(), because awaitFailure() does the waiting
  // here. The failed page must not count: currPage() stays at 1 and the 10 rows remain.
  ui::RefreshFooter::footerOf(records->tableView())->beginRefreshing();
  ASSERT_TRUE(awaitFailure());
  EXPECT_EQ(lastHud(), "无可用网络");
  EXPECT_FALSE(ui::RefreshFooter::footerOf(records->tableView())->isRefreshing());
  EXPECT_EQ(records->modelData().size(), 10u);
  EXPECT_EQ(records->currPage(), 1);
}

TEST_F(TheBidRecordsViewControllerTest, OneTimeOutAlertPerAppearance) {
  auto records = open(1);
  auto header = ui::RefreshHeader::headerOf(records->tableView());
  failNext("4003", Failure::timeOut);
  header->beginRefreshing();
  ASSERT_TRUE(awaitFailure());
  EXPECT_FALSE(header->isRefreshing());
  expectTimeoutAlertThenClose();
  // network() goes up with each time-out, to 1 here and to 2 after the next, but only the first
  // one brings up the alert.
  EXPECT_EQ(records->network(), 1);

  // A second time-out while the screen stays shows nothing more.
  failNext("4003", Failure::timeOut);
  header->beginRefreshing();
  // The third request is this one: the first came from open() and the second from the pull that
  // timed out. Waiting for it ensures that it is under way before the clock jumps 30.5 seconds.
  ASSERT_TRUE(waitForRequests("4003", 3));
  driver().advance(30.5);
  ASSERT_TRUE(runUntil([&] { return records->network() == 2; }));
  // Gives an alert a second to appear, so that finding none means something.
  driver().advance(1);
  EXPECT_TRUE(driver().alerts().empty());

  // Leaving and coming back allows one again.
  navigation_->pushViewController(ui::ViewController::create(), false);
  // The failure is set up before the pop, because coming back sends a request by itself.
  failNext("4003", Failure::timeOut);
  navigation_->popViewControllerAnimated(false);
  ASSERT_TRUE(awaitFailure());
  expectTimeoutAlertThenClose();
}

TEST_F(TheBidRecordsViewControllerTest, RowShowsTheRecordAsSentScaledToTheScreen) {
  ui::Screen::main().setSize(ui::Size{375, 667});
  // The error code is the text "0" here and still counts as success; the amount arrives as a
  // number and is shown without a currency sign or decimals.
  server_->setFixture(
      "4003", Json{{"error", "0"},
                   {"list", {{{"name", "张**"}, {"invest_amount", 1000}, {"time", "2026-12-01 10:00:00"}}}}});
  auto records = open(1);
  auto cell = std::dynamic_pointer_cast<TheBidRecordsCell>(
      records->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->name()->text(), "张**");
  EXPECT_EQ(cell->investAmount()->text(), "1000");
  EXPECT_EQ(cell->time()->text(), "2026-12-01 10:00:00");
  const ui::Rect amount = cell->investAmount()->frame();
  // Frames are laid out for 320 by 568 and stretched separately across and down: x becomes 160 *
  // 375 / 320 = 187.5, while heights use 667 / 568. The tolerance only absorbs floating-point
  // rounding.
  EXPECT_NEAR(amount.x(), 160 * 375 / 320.0, 1e-9);
  EXPECT_NEAR(amount.y(), 13 * 667 / 568.0, 1e-9);
  EXPECT_NEAR(amount.width(), 145 * 375 / 320.0, 1e-9);
  EXPECT_NEAR(amount.height(), 30 * 667 / 568.0, 1e-9);
  // The 64 points taken off the height are not scaled: 667 - 64 = 603.
  EXPECT_EQ(records->tableView()->frame().height(), 667 - 64);
}

TEST_F(TheBidRecordsViewControllerTest, FirstPageMatchesItsReference) {
  open(1);
  EXPECT_TRUE(matchesGolden("bid_records"));
}

}  // namespace
