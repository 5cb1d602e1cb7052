/*
 * Drives a paged product list against a test server and checks which pages it asks for, which rows
 * it keeps, and how its table behaves while loading, failing, scrolling and opening a product. All
 * tests but the first begin with showList(), which shows the screen in a navigation controller and
 * lets settle() run the loop until the pager is idle; a pull or a tap then starts the next step.
 * An answer has to be queued before the gesture that sends its request. Where none is queued, the
 * fixture answers with four products on page one and two more on page two.
 */
#include "invest/A3TwoViewController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "invest/InvestItemCell.h"
#include "invest/MarketFixture.h"
#include "platform/base/value.h"
#include "platform/net/Reachability.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/views/ProgressHUD.h"
#include "platform/ui/views/RefreshFooter.h"
#include "platform/ui/views/RefreshHeader.h"
#include "platform/ui/views/TableView.h"
#include "support/HostileInput.h"

namespace {

using ::testing::ElementsAre;

class A3TwoViewControllerTest : public support::MarketFixture {
 protected:
  void showList() {
    list_ = A3TwoViewController::create();
    list_->setTitle("投资项目");
    navigation_ = showInNavigation(list_);
    settle();
  }
  // The pager is tested for null first, so this may be called before the screen has made one. A
  // timeout marks the test as failed, but ASSERT_TRUE returns from this helper alone, so the
  // calling test still runs on.
  void settle() {
    ASSERT_TRUE(runUntil([&] { return list_->pagedList() && !list_->pagedList()->isLoading(); }));
  }
  std::shared_ptr<ui::TableView> table() { return list_->tableView(); }
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const auto& m : list_->arrayData()) out.push_back(base::textOf(m.title));
    return out;
  }
  // Makes a successful answer whose ids count up from 1 in the order of the names: two names give
  // ids 1 and 2. The time stands beside the list, not inside its items.
  static Json page(std::initializer_list<const char*> names) {
    Json list = Json::array();
    int id = 1;
    for (const char* name : names) {
      list.push_back({{"id", id++},
                      {"title", name},
                      {"aprStr", "9.00%"},
                      {"period_unit", 0},
                      {"period", "3"},
                      {"loan_schedule", "10"},
                      {"minInvestAmountStr", "100.00"}});
    }
    return {{"error", 0}, {"currentTime", "2026-12-14 09:00:00"}, {"list", list}};
  }

  std::shared_ptr<A3TwoViewController> list_;
  std::shared_ptr<ui::NavigationController> navigation_;
};

TEST_F(A3TwoViewControllerTest, TheFirstShowLoadsPageOneWithABandAboveEachProductAndTheLineUnderTheLast) {
  // The delay holds the first request open, so the header can be seen refreshing before settle()
  // waits for the answer. showList() would already have waited past that moment.
  server_->enqueue("4001", standin::Canned{.delaySeconds = 1.5});
  list_ = A3TwoViewController::create();
  navigation_ = showInNavigation(list_);
  EXPECT_TRUE(ui::RefreshHeader::headerOf(table())->isRefreshing());
  settle();
  EXPECT_FALSE(ui::RefreshHeader::headerOf(table())->isRefreshing());
  EXPECT_THAT(pagesAsked("4001"), ElementsAre("1"));
  EXPECT_THAT(titles(),
              ElementsAre("青岚季盈 QL-1021", "青岚月享 QL-1022", "青岚年丰 QL-1018", "青岚季盈 QL-1015"));
  ASSERT_EQ(table()->numberOfSections(), 4);
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(table()->rectForHeaderInSection(s).height(), 15) << s;
    EXPECT_EQ(table()->rectForRowAtIndexPath({s, 0}).height(), 127) << s;
    // Products are sections of one row each, so the closing line is the footer of section 3, while
    // sections 0 to 2 have footers of height 0.
    EXPECT_EQ(table()->rectForFooterInSection(s).height(), s == 3 ? 48 : 0) << s;
  }
  EXPECT_EQ(base::textOf(list_->arrayData()[1].progress), "98") << "99.5 per cent shows as 98";
  EXPECT_EQ(list_->arrayData()[0].user_type, 1) << "the product list keeps the borrower kind";
  EXPECT_TRUE(driver().showsText("青岚季盈 QL-1021"));
  EXPECT_TRUE(driver().showsText("抢标中"));
}

TEST_F(A3TwoViewControllerTest, PullingUpAppendsTheNextPageAndPullingDownStartsAgain) {
  showList();
  pullUp(table());
  settle();
  EXPECT_EQ(list_->arrayData().size(), 6u);
  // Page one fills indexes 0 to 3, so index 4 is the first product of page two.
  EXPECT_EQ(base::textOf(list_->arrayData()[4].title), "青岚稳健 QL-1009");
  EXPECT_FALSE(ui::RefreshFooter::footerOf(table())->isRefreshing());

  pullUp(table());  // past the last page: nothing more, and the next pull-up asks one page further
  settle();
  pullUp(table());
  settle();
  EXPECT_EQ(list_->arrayData().size(), 6u);

  pullDown(table());
  settle();
  EXPECT_EQ(list_->arrayData().size(), 4u);
  EXPECT_THAT(pagesAsked("4001"), ElementsAre("1", "2", "3", "4", "1"));
}

TEST_F(A3TwoViewControllerTest, RepliesFollowTheReplyConvention) {
  struct Case {
    const char* name;
    Json answer;
    std::vector<std::string> titles;
    std::vector<std::string> messages;
  };
  // The cases share one screen and depend on their order: the first puts 甲 and 乙 in the list, the
  // next three must leave them there, and the last empties it. A null list therefore keeps the
  // rows, while an empty array clears them.
  const std::vector<Case> cases = {
      {"error as the number 0", page({"甲", "乙"}), {"甲", "乙"}, {}},
      {"error with msg", {{"error", 5}, {"msg", "系统维护中"}}, {"甲", "乙"}, {"系统维护中"}},
      {"error without msg", {{"error", "-3"}}, {"甲", "乙"}, {"服务器繁忙,请稍后再试"}},
      {"null list", {{"error", "0"}, {"list", nullptr}}, {"甲", "乙"}, {}},
      {"empty list", {{"error", "0"}, {"list", Json::array()}}, {}, {}},
  };
  showList();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what earlier cases showed, so hudMessages() can be compared with the messages of this
    // case alone.
    ui::MessageHUD::reset();
    ui::ProgressHUD::clearHistory();
    server_->enqueue("4001", standin::Canned{.answer = c.answer});
    pullDown(table());
    settle();
    EXPECT_EQ(titles(), c.titles);
    EXPECT_EQ(table()->numberOfSections(), static_cast<int>(c.titles.size()))
        << "the table and the list agree";
    EXPECT_EQ(driver().hudMessages(), c.messages);
    EXPECT_FALSE(ui::RefreshHeader::headerOf(table())->isRefreshing());
  }
}

TEST_F(A3TwoViewControllerTest, ALatePageTwoAnswerNeverLandsOnAFreshPageOne) {
  showList();
  server_->enqueue("4001", standin::Canned{.answer = page({"旧的第二页"}), .delaySeconds = 0.5});
  server_->enqueue("4001", standin::Canned{.answer = page({"新的第一页"})});
  pullUp(table());
  // The count of 2 includes the first load. Waiting here lets the page-two request take the slow
  // answer; if the pull-down came sooner, the two queued answers could go to the wrong requests.
  ASSERT_TRUE(waitForRequests("4001", 2));
  pullDown(table());
  settle();
  // The condition is never true, so the loop runs for the full 0.8 seconds, longer than the 0.5
  // second delay, and the late answer has time to arrive.
  base::RunLoop::main().runUntil([] { return false; }, 0.8);
  EXPECT_THAT(titles(), ElementsAre("新的第一页"));
  EXPECT_FALSE(ui::RefreshFooter::footerOf(table())->isRefreshing());
}

TEST_F(A3TwoViewControllerTest, ATapCoversTheListAndOpensTheProductLater) {
  showList();
  auto cell = table()->cellForRowAtIndexPath({1, 0});
  ASSERT_TRUE(driver().tap(cell));
  ASSERT_TRUE(list_->backView());
  EXPECT_EQ(list_->backView()->superview(), table());
  // The two advances bracket the wait before opening: after 0.29 seconds nothing has been pushed,
  // and at 0.31 seconds plus the transition the detail is there.
  driver().advance(0.29);
  EXPECT_EQ(navigation_->viewControllers().size(), 1u);
  driver().advance(0.02 + ui::ViewController::kTransitionDuration);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].screen, ScreenFactory::Screen::financialDetail);
  EXPECT_EQ(opened_[0].arguments, (Json{{"id", 1022}}));
  EXPECT_EQ(navigation_->viewControllers().size(), 2u);
  EXPECT_TRUE(navigation_->viewControllers().back()->hidesBottomBarWhenPushed());

  navigation_->popViewControllerAnimated(true);
  driver().advance(ui::ViewController::kTransitionDuration);
  // The cover has to come off on return, or the rows beneath it would go on refusing taps.
  EXPECT_EQ(list_->backView()->superview(), nullptr);
  EXPECT_EQ(server_->requestsWithOpt("4001").size(), 1u) << "coming back does not reload";
}

TEST_F(A3TwoViewControllerTest, WhileTheCoverIsUpNoRowOnScreenTakesASecondTap) {
  showList();
  ASSERT_TRUE(driver().tap(table()->cellForRowAtIndexPath({0, 0})));
  // The lowest rows on screen are the ones a cover laid too high would leave open.
  for (const auto& cell : table()->visibleCells()) EXPECT_FALSE(driver().tryTap(cell));
  // The cover is a child of the table, so its place is compared with the table's bounds, which are
  // in the table's own coordinates, not with its frame.
  EXPECT_EQ(list_->backView()->frame(), table()->bounds()) << "the cover lies over what is on screen";
  driver().advance(0.31 + ui::ViewController::kTransitionDuration);
  ASSERT_EQ(opened_.size(), 1u) << "one product opened, not two";
  EXPECT_EQ(opened_[0].arguments, (Json{{"id", 1021}}));
}

TEST_F(A3TwoViewControllerTest, AnUnreachableNetworkSaysSoAndKeepsThePage) {
  showList();
  net::Reachability::shared().forceState(false);
  pullUp(table());
  settle();
  EXPECT_THAT(driver().hudMessages(), ElementsAre("无可用网络"));
  // The forced state belongs to a shared object, so it has to be set back before the second
  // pull-up can reach the server.
  net::Reachability::shared().forceState(true);
  pullUp(table());
  settle();
  // The failed pull-up left no request on the server and did not move the page count, so the retry
  // asks for page 2.
  EXPECT_THAT(pagesAsked("4001"), ElementsAre("1", "2")) << "no page is skipped after the failure";
  EXPECT_EQ(list_->arrayData().size(), 6u);
}

TEST_F(A3TwoViewControllerTest, AnAnswerNestedTooDeepKeepsThePageAndSkipsNone) {
  showList();
  server_->enqueue("4001", standin::Canned{.rawBody = support::deeplyNestedAnswer()});
  pullUp(table());
  settle();
  EXPECT_EQ(list_->arrayData().size(), 4u);
  EXPECT_TRUE(driver().hudMessages().empty());
  pullUp(table());
  settle();
  // Unlike a pull-up without a network, this one did reach the server, so page 2 is listed twice.
  EXPECT_THAT(pagesAsked("4001"), ElementsAre("1", "2", "2")) << "the failed page is asked again";
  EXPECT_EQ(list_->arrayData().size(), 6u);
}

TEST_F(A3TwoViewControllerTest, SectionBandsScrollAwayInsteadOfStayingPinned) {
  showList();
  struct Case {
    double offset;
    double top;
  };
  // The top inset is minus the offset, held between -15, the height of a band, and 0: an offset of
  // 5 gives -5, and 40 gives -15. The row for 0 must come before the one for -10, which expects
  // the inset to stay as it was.
  const Case cases[] = {{5, -5}, {15, -15}, {40, -15}, {0, 0}, {-10, 0} /* pulling down leaves it alone */};
  for (const auto& c : cases) {
    table()->setContentOffset({0, c.offset});
    EXPECT_EQ(table()->contentInset().top, c.top) << c.offset;
    EXPECT_EQ(table()->contentInset().bottom, 0) << c.offset;
  }
  // While a strip is refreshing it owns its share of the inset, which it gives back when it ends.
  server_->enqueue("4001", standin::Canned{.delaySeconds = 0.3});
  pullUp(table());
  const double bottom = table()->contentInset().bottom;
  // Moving by one point makes the table scroll during the refresh, which must not overwrite the
  // bottom inset held by the footer.
  table()->setContentOffset({0, table()->contentOffset().y - 1});
  EXPECT_EQ(table()->contentInset().bottom, bottom);
  settle();
  EXPECT_EQ(table()->contentInset().bottom, 0);
}

}  // namespace
