/*
 * Puts the two claim record pages through the same checks by looping over kPages, where each entry
 * holds what differs between them: the request, the factory, the id key and the expected rows. A
 * page is opened by open(), which returns once its first answer is in, and is then pulled, tapped
 * or made to fail. The signs, the login and the opened_ list are shared by both rounds of a loop,
 * so tests clear or reset them on the way. The last test looks at the pages inside the records
 * screen that holds them.
 */
#include "transfer/ClaimRecordPages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "invest/MyFinancialRecordVCtr.h"
#include "invest/RecordsFixture.h"
#include "transfer/TransferScreens.h"

namespace {

using ::testing::ElementsAre;
using Screen = ScreenFactory::Screen;

struct PageCase {
  const char* opt;
  std::function<std::shared_ptr<RecordListPage>()> make;
  // The key under which this page's items carry the claim's id. The changed answer in the tap test
  // is built with it, since an item using the other page's key would count as having no id.
  const char* idKey;
  // Rows 0 and 1 of the first page.
  std::vector<std::string> firstRow;
  std::vector<std::string> secondRow;
};

// The seven texts are compared with rowTexts in order, empty ones included, so blanks must keep
// their places. The second page shows a missing date as a single space.
const PageCase kPages[] = {
    {"2005",
     [] { return TranslateYouVCtr::create(); },
     "id",
     {"青岚季盈 QL-0988 债权", "2026-01-03", "转让价", "￥5120.00", "", "", "转让中"},
     {"青岚年丰 QL-0975 债权", "2026-02-04", "转让价", "￥10300.00", "", "", "成功"}},
    {"2006",
     [] { return TranslateMeVCtr::create(); },
     "transer_id",
     {"青岚季盈 QL-0988 债权", "2026-01-05", "成交价", "￥5120.00", "", "", "成功"},
     {"青岚年丰 QL-0975 债权", " ", "成交价", "￥10300.00", "", "", "竞拍中"}},
};

class ClaimRecordPagesTest : public invest_test::RecordsFixture {
 protected:
  // Makes a new page on each call, so no rows carry over from a page opened earlier in the same
  // test.
  std::shared_ptr<RecordListPage> open(const PageCase& c) {
    auto page = c.make();
    showInNavigation(page);
    settle(page->pagedList());
    return page;
  }
};

TEST_F(ClaimRecordPagesTest, EachPagePagesThroughTheUsersClaims) {
  for (const auto& c : kPages) {
    SCOPED_TRACE(c.opt);
    auto page = open(c);
    auto table = page->tableView();
    ASSERT_EQ(page->rows().size(), 10u);
    EXPECT_EQ(rowTexts(table, 0), c.firstRow);
    EXPECT_EQ(rowTexts(table, 1), c.secondRow);
    EXPECT_EQ(cellAt(table, 0)->reuseIdentifier(), page->kind().reuseIdentifier);
    // Three pull-ups ask for pages 2, 3 and 4 and bring the rows to 23. The pull-down starts again
    // at page 1 and replaces them, leaving 10 and not 33.
    pullUp(table, page->pagedList());
    pullUp(table, page->pagedList());
    pullUp(table, page->pagedList());
    EXPECT_EQ(page->rows().size(), 23u);
    pullDown(table, page->pagedList());
    EXPECT_EQ(page->rows().size(), 10u);
    EXPECT_THAT(asked(c.opt), ElementsAre("1", "2", "3", "4", "1"));
    // In these requests "id" is the logged-in user, not a claim, and every page has to send it.
    EXPECT_THAT(asked(c.opt, "id"), ElementsAre("10086", "10086", "10086", "10086", "10086"));
    EXPECT_TRUE(lastHud().empty());
  }
}

TEST_F(ClaimRecordPagesTest, EmptyRefusedAndUnreachableLists) {
  for (const auto& c : kPages) {
    SCOPED_TRACE(c.opt);
    // The user without claims comes first because the check for no sign would fail after the
    // refusal that follows. An empty list is no error and stays silent.
    logInAs("10087");
    EXPECT_TRUE(open(c)->rows().empty());
    EXPECT_TRUE(lastHud().empty());

    logInAs("99999");
    EXPECT_TRUE(open(c)->rows().empty());
    EXPECT_EQ(lastHud(), "用户不存在");

    logInAs("10086");
    auto page = open(c);
    // The failure is set only after the first page has loaded, so there are ten rows that the
    // failed request could lose.
    failNext(c.opt, Failure::unreachable);
    ui::RefreshFooter::footerOf(page->tableView())->beginRefreshing();
    ASSERT_TRUE(awaitFailure());
    EXPECT_EQ(lastHud(), "无可用网络");
    EXPECT_EQ(page->rows().size(), 10u);
    EXPECT_FALSE(isRefreshing(page->tableView()));
    // Reachability and the sign history outlive the page. Without these two resets the next round
    // would start offline and with an old sign.
    net::Reachability::shared().forceState(true);
    ui::MessageHUD::reset();
  }
}

TEST_F(ClaimRecordPagesTest, RowOpensTheTransferDetailWithItsLoanAndKeepsItsIdsAfterARefresh) {
  for (const auto& c : kPages) {
    SCOPED_TRACE(c.opt);
    opened_.clear();
    auto page = open(c);
    ASSERT_TRUE(driver().tap(cellAt(page->tableView(), 2)));
    driver().advance(1);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].screen, Screen::transferDetail);
    EXPECT_EQ(opened_[0].arguments, (Json{{"id", 498}, {"borrowId", 960}}));
    EXPECT_EQ(navigation_->viewControllers().size(), 2u);
    // The detail is taken off again so that the record page is on top for the next pull and taps.
    navigation_->popViewControllerAnimated(false);
    driver().advance(1);

    // The server's list changed: after the pull-down every row carries the ids of its new item.
    server_->setFixture(c.opt, Json{{"error", 0},
                                    {"list",
                                     {{{c.idKey, 77}, {"bid_no", "QL1234"}, {"transfer_title", "两字母"}},
                                      {{c.idKey, 78}, {"bid_no", "Q1234"}, {"transfer_title", "一字母"}},
                                      {{"bid_no", "Q5"}, {"transfer_title", "无编号"}}}}});
    pullDown(page->tableView(), page->pagedList());
    ASSERT_EQ(page->rows().size(), 3u);
    // Dropping the earlier opening leaves only the taps on the new rows to be counted.
    opened_.clear();
    for (int row : {0, 1, 2}) {
      ASSERT_TRUE(driver().tap(cellAt(page->tableView(), row)));
      driver().advance(1);
      // The third row pushes nothing, so there is a page to pop only after the first two taps.
      if (navigation_->viewControllers().size() > 1) navigation_->popViewControllerAnimated(false);
      driver().advance(1);
    }
    ASSERT_EQ(opened_.size(), 2u) << "a claim without its id opens nothing";
    // The expected loan is the number that follows the first character of bid_no: "Q1234" leaves
    // 1234, while "QL1234" leaves "L1234", which is no number and gives 0. The detail opens in
    // both cases, because only the claim's id is required.
    EXPECT_EQ(opened_[0].arguments, (Json{{"id", 77}, {"borrowId", 0}}));
    EXPECT_EQ(opened_[1].arguments, (Json{{"id", 78}, {"borrowId", 1234}}));
    server_->removeFixture(c.opt);
  }
}

TEST_F(ClaimRecordPagesTest, RegisteredRecordsScreenHoldsTheClaimPagesAfterTheInvestmentOnes) {
  // Registration has to come before ScreenFactory::make, as the records screen gets its claim
  // pages through it.
  registerTransferScreens();
  auto records =
      std::dynamic_pointer_cast<MyFinancialRecordVCtr>(ScreenFactory::make(Screen::repaymentRecords));
  ASSERT_TRUE(records);
  auto root = ui::ViewController::create();
  window_ = showInWindow(root);
  root->presentViewControllerAnimatedCompletion(ui::NavigationController::initWithRootViewController(records),
                                                true);
  driver().advance(1);
  const auto& children = records->childViewControllers();
  ASSERT_EQ(children.size(), 5u);
  EXPECT_TRUE(std::dynamic_pointer_cast<TranslateYouVCtr>(children[3]));
  EXPECT_TRUE(std::dynamic_pointer_cast<TranslateMeVCtr>(children[4]));
  EXPECT_EQ(children[3]->title(), "债权转让");
  EXPECT_EQ(children[4]->title(), "受让债权");

  // Jumps straight to the last page, past the one at index 3. Pages load when they are shown, so
  // no "2005" request may have been sent by then.
  ASSERT_TRUE(driver().tap("受让债权"));
  driver().advance(1);
  auto bought = std::dynamic_pointer_cast<TranslateMeVCtr>(children[4]);
  settle(bought->pagedList());
  EXPECT_EQ(bought->rows().size(), 10u);
  EXPECT_TRUE(server_->requestsWithOpt("2005").empty()) << "the page passed over is not loaded";
  EXPECT_TRUE(driver().showsText("竞拍中"));
}

}  // namespace
