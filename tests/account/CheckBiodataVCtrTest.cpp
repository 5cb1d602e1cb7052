/*
 * Checks the list of audit items behind the user's credit score: how an answer becomes rows, how
 * pulling up and down moves through the pages, and what happens on refusals, missing items and an
 * early exit. Requests with operation "2007" are answered from a fixture keyed by user and page,
 * unless a test queues an answer of its own. The tests compare the list's data, its table and the
 * parameters the server received, so a wrong page number shows up as well as a wrong row.
 */
#include "account/CheckBiodataVCtr.h"

#include <gtest/gtest.h>

#include "account/CheckBiodataCell.h"
#include "account/MemberFixture.h"
#include "platform/base/Clock.h"
#include "platform/ui/views/TableView.h"

namespace {

// 13 December 2026, 20:30 in UTC: already the 14th in the device's UTC+8.
constexpr long long kLateEvening = 1797193800000LL;

// Item n lies n days after the base time. Odd items send their score as text and even ones as a
// number, so both forms have to be read.
Json item(int n) {
  return Json{{"audit_item_name", "审核项目" + std::to_string(n)},
              {"audit_time", Json{{"time", kLateEvening + n * 86400000LL}}},
              {"score", n % 2 ? Json(std::to_string(n)) : Json(n)},
              {"suggestion", "建议" + std::to_string(n)}};
}

// Holds items from to from + count - 1, so page(11, 2) has items 11 and 12, while a count of 0
// gives a valid answer with an empty list. totalCount stays 12 whatever the count.
Json page(int from, int count) {
  Json items = Json::array();
  for (int n = from; n < from + count; ++n) items.push_back(item(n));
  return Json{{"error", 0}, {"msg", "成功"}, {"list", Json{{"totalCount", 12}, {"page", items}}}};
}

class CheckBiodataVCtrTest : public support::MemberFixture {
 protected:
  void SetUp() override {
    MemberFixture::SetUp();
    // The audit items of user 10086: ten on page 1, two on page 2 (the second without a time).
    Json last = page(11, 2);
    last["list"]["page"][1]["audit_time"] = nullptr;
    // User 10086 gets a full and a short page, user 10099 is refused, and other combinations get
    // an empty page.
    server_->setFixture(
        "2007", Json{{"cases",
                      {{{"when", {{"id", "10086"}, {"currPage", "1"}}}, {"answer", page(1, 10)}},
                       {{"when", {{"id", "10086"}, {"currPage", "2"}}}, {"answer", last}},
                       {{"when", {{"id", "10099"}}}, {"answer", {{"error", 1}, {"msg", "用户不存在"}}}}}},
                     {"default", page(1, 0)}});
  }

  // The argument is the total number of "2007" requests the server must have seen once the list is
  // open.
  std::shared_ptr<CheckBiodataVCtr> openList(std::size_t asked = 1) {
    auto list = CheckBiodataVCtr::create();
    list->setTitleName("审核材料积分明细");
    list->setOPT("115");
    present(list);
    EXPECT_TRUE(waitForRequests("2007", asked));
    return list;
  }
  std::shared_ptr<CheckBiodataCell> row(const std::shared_ptr<CheckBiodataVCtr>& list, int n) {
    // Laid out first, so that the table has cells for the new data when it is asked for one.
    list->tableView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<CheckBiodataCell>(
        list->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, n}));
  }
};

TEST_F(CheckBiodataVCtrTest, TheRowsAreTheAuditItemsOfTheAnswer) {
  logInAs("10086");
  // Set before the list opens, as the header takes the total from the user record and not from the
  // answer.
  UserInfoHolder::userInfo()->setCreditScore("86");
  auto list = openList();
  EXPECT_EQ(list->title(), "审核材料积分明细");
  EXPECT_EQ(asked("2007", "id"), std::vector<std::string>{"10086"});
  EXPECT_EQ(asked("2007", "currPage"), std::vector<std::string>{"1"});
  EXPECT_EQ(list->totalLabel()->text(), "86") << "the header shows the user's own total";
  ASSERT_EQ(list->dataArrays().size(), 10u);
  ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 10) << "the table follows the answer at once";
  struct Case {
    int row;
    const char* name;
    const char* date;
    const char* points;
  };
  // Item 1 falls on the 14th at 20:30 UTC, which is the 15th at 04:30 in UTC+8; a date formatted
  // in UTC would show the 14th. The scores "1" and 2 both appear with a plus sign.
  const Case cases[] = {{0, "审核项目1", "2026-12-15", "+1"}, {1, "审核项目2", "2026-12-16", "+2"}};
  for (const auto& c : cases) {
    auto cell = row(list, c.row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameTitle()->text(), c.name);
    EXPECT_EQ(cell->useTime()->text(), c.date);
    EXPECT_EQ(cell->account()->text(), c.points);
  }
  EXPECT_TRUE(driver().showsText("我的信用积分"));
}

TEST_F(CheckBiodataVCtrTest, PullingUpAddsThePageAfterAndPullingDownStartsOver) {
  logInAs("10086");
  auto list = openList();
  pullUp(list->tableView());
  ASSERT_TRUE(waitForRequests("2007", 2));
  // Ten rows from page 1 and two from page 2: the second page is appended.
  ASSERT_EQ(list->dataArrays().size(), 12u);
  EXPECT_FALSE(list->dataArrays()[11].auditTime) << "an item without a time keeps none";
  EXPECT_EQ(list->dataArrays()[11].auditItemName, "审核项目12");
  EXPECT_EQ(list->dataArrays()[11].suggestion, "建议12");
  // Built through the list's own data source method, so row 11 need not be scrolled into view.
  auto last = std::dynamic_pointer_cast<CheckBiodataCell>(
      list->tableViewCellForRowAtIndexPath(list->tableView(), ui::IndexPath{0, 11}));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->useTime()->text(), "");
  pullDown(list->tableView());
  ASSERT_TRUE(waitForRequests("2007", 3));
  EXPECT_EQ(asked("2007", "currPage"), (std::vector<std::string>{"1", "2", "1"}));
  EXPECT_EQ(list->dataArrays().size(), 10u) << "page 1 replaces the rows";
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 10);
}

TEST_F(CheckBiodataVCtrTest, RefusalsAndFailuresAreSaidAndAddNothing) {
  struct Case {
    const char* name;
    const char* user;
    bool reachable;
    const char* message;
    std::size_t asked;
  };
  // Without a login or a network the list must stop before sending, hence 0 requests; the refusal
  // comes from the server and costs one.
  const Case cases[] = {
      {"not logged in", nullptr, true, "请登录!", 0},
      {"refusal", "10099", true, "用户不存在", 1},
      {"no network", "10086", false, "无可用网络", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    beginCase(c.user, c.reachable);
    auto list = CheckBiodataVCtr::create();
    present(list);
    ASSERT_TRUE(runUntil([&] { return lastMessage() == c.message; }));
    EXPECT_EQ(requestCount("2007"), c.asked);
    EXPECT_TRUE(list->dataArrays().empty());
    // The refresh header has to stop on failure too, or it would keep spinning over an empty list.
    EXPECT_FALSE(ui::RefreshHeader::headerOf(list->tableView())->isRefreshing());
    endCase();
  }
}

TEST_F(CheckBiodataVCtrTest, AnAnswerWithoutItemsLeavesTheRows) {
  logInAs("10086");
  auto list = openList();
  // The answer reports success but has no list, so neither the rows nor the page counter may move.
  server_->enqueue("2007", {.answer = Json{{"error", 0}}});
  pullUp(list->tableView());
  ASSERT_TRUE(waitForRequests("2007", 2));
  EXPECT_EQ(list->dataArrays().size(), 10u);
  EXPECT_EQ(list->currPage(), 1) << "the page without items is asked for again";
}

TEST_F(CheckBiodataVCtrTest, LeavingTheListStopsItsRequest) {
  logInAs("10086");
  // Held back for 60 seconds, so the request is still open when the back item is tapped.
  server_->enqueue("2007", {.delaySeconds = 60});
  auto list = CheckBiodataVCtr::create();
  presenter_ = ui::ViewController::create();
  window_ = showInWindow(presenter_);
  presenter_->presentViewController(ui::NavigationController::initWithRootViewController(list), false);
  // The request must have reached the server before the page is left; otherwise there would be
  // nothing to stop.
  ASSERT_TRUE(runUntil([&] { return requestCount("2007") == 1; }));
  tapBackItem();
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_FALSE(presentedStack());
  EXPECT_TRUE(driver().runUntilIdle()) << "nothing is left waiting for the items";
  // The test's own pointer keeps the list alive, so the request has to be stopped by leaving the
  // page and not by the list's destruction.
  EXPECT_FALSE(list->requestClient()->isLoading());
}

}  // namespace
