/*
 * Runs the three record pages against the fixture's server and checks the rows, messages, requests
 * and opened screens. kPages lets the paging, refusal and network tests repeat the same steps on
 * each page. The page for "2003" has tests of its own, because a tap on its rows depends on the
 * transfer state. Opened screens collect in opened_, so the loops clear it before each tap they
 * count.
 */
#include "invest/InvestmentRecordPages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "core/session/AppDefaultUtil.h"
#include "invest/RecordsFixture.h"
#include "platform/ui/controllers/ActionSheet.h"

namespace {

using ::testing::ElementsAre;
using Screen = ScreenFactory::Screen;

// The page is made by a function, so each one is created inside a running test and not while the
// static table is being built. The expected rows list title, date, caption, amount, second
// caption, second amount and status, in that order.
struct PageCase {
  const char* opt;
  std::function<std::shared_ptr<RecordListPage>()> make;
  std::vector<std::string> firstRow;
  std::vector<std::string> thirdRow;
};

// Only "2003" fills the second caption and amount, and "2002" has no date. The empty strings
// matter: they check that nothing stands in those labels.
const PageCase kPages[] = {
    {"2002",
     [] { return WaitMoneyVCtr::create(); },
     {"青岚季盈 QL-1021", "", "本息", "￥1000", "", "", "正常"},
     {"青岚年丰 QL-1018", "", "本息", "￥5000.00", "", "", "已过期"}},
    {"2003",
     [] { return DoingMoneyVCtr::create(); },
     {"青岚季盈 QL-1021", "2027-01-01", "本息", "￥1200.50", "应收", "￥1000.25", "正常"},
     {"青岚年丰 QL-1018", "2027-03-07", "本息", "￥10800.00", "应收", "￥7200.00", "转让中"}},
    {"2004",
     [] { return AlreadyMoneyVCtr::create(); },
     {"青岚季盈 QL-1021", "2026-01-02", "本息", "￥1000", "", "", "成功"},
     {"青岚年丰 QL-1018", "2026-03-12", "本息", "￥5000.00", "", "", "成功"}},
};

class InvestmentRecordPagesTest : public invest_test::RecordsFixture {
 protected:
  // Shows the page and waits for its first load to end, so tests can read rows at once. The
  // template keeps the concrete page type, which openDoing's callers need for ID() and ID1().
  template <class T>
  std::shared_ptr<T> open(std::shared_ptr<T> page) {
    showInNavigation(page);
    settle(page->pagedList());
    return page;
  }
  std::shared_ptr<DoingMoneyVCtr> openDoing() { return open(DoingMoneyVCtr::create()); }
};

TEST_F(InvestmentRecordPagesTest, EachPagePagesThroughTheUsersRecordsAndPullDownStartsAgain) {
  // The id kept on the device is not the session's: every page sends the session record's.
  AppDefaultUtil::sharedInstance().setDefaultUserId("555");
  for (const auto& c : kPages) {
    SCOPED_TRACE(c.opt);
    auto page = open(c.make());
    auto table = page->tableView();
    // The user has 23 records in pages of ten, so the count goes 10, 20, 23. The fourth page is
    // empty, and the pull-down then returns to 10.
    EXPECT_EQ(page->rows().size(), 10u);
    EXPECT_EQ(table->rowHeight(), 60);
    EXPECT_EQ(rowTexts(table, 0), c.firstRow);
    EXPECT_EQ(rowTexts(table, 2), c.thirdRow);
    EXPECT_EQ(cellAt(table, 0)->account()->textColor(), ui::Color::rgb255(191, 46, 46));
    EXPECT_FALSE(isRefreshing(table));

    pullUp(table, page->pagedList());
    EXPECT_EQ(page->rows().size(), 20u);
    pullUp(table, page->pagedList());
    EXPECT_EQ(page->rows().size(), 23u);
    pullUp(table, page->pagedList());
    EXPECT_EQ(page->rows().size(), 23u) << "a page past the last adds nothing";
    EXPECT_TRUE(lastHud().empty()) << "and says nothing";
    pullDown(table, page->pagedList());
    EXPECT_EQ(page->rows().size(), 10u);
    // The table's own count must shrink together with the rows, or it would ask for row 22 of a
    // list that now holds ten.
    EXPECT_EQ(table->numberOfRowsInSection(0), 10);
    EXPECT_FALSE(isRefreshing(table));
    EXPECT_THAT(asked(c.opt), ElementsAre("1", "2", "3", "4", "1"));
    EXPECT_THAT(asked(c.opt, "id"), ElementsAre("10086", "10086", "10086", "10086", "10086"));
  }
}

TEST_F(InvestmentRecordPagesTest, UserWithoutRecordsSeesAnEmptyPage) {
  // This user is known to the server but has no records, which is a normal answer and so brings no
  // message. The unknown user 99999 in the next test is refused instead.
  logInAs("10087");
  for (const auto& c : kPages) {
    auto page = open(c.make());
    EXPECT_TRUE(page->rows().empty()) << c.opt;
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0) << c.opt;
    EXPECT_TRUE(lastHud().empty()) << c.opt;
  }
}

TEST_F(InvestmentRecordPagesTest, RefusalShowsTheServersMessageAndKeepsTheRowsShown) {
  struct Case {
    Json answer;
    // The error code may be a number or text, and either form counts as a refusal. Without a msg
    // the page falls back to its general text.
    const char* shown;
  } refusals[] = {{{{"error", 1}, {"msg", "系统维护中"}}, "系统维护中"},
                  {{{"error", "3"}}, "服务器繁忙,请稍后再试"}};
  for (const auto& c : kPages) {
    // Without a fixture the server answers with its usual records, so the page has ten rows to
    // lose before the refusals begin.
    server_->removeFixture(c.opt);
    auto page = open(c.make());
    ASSERT_EQ(page->rows().size(), 10u);
    for (const auto& refusal : refusals) {
      server_->setFixture(c.opt, refusal.answer);
      pullDown(page->tableView(), page->pagedList());
      EXPECT_EQ(lastHud(), refusal.shown) << c.opt;
      EXPECT_EQ(page->rows().size(), 10u) << c.opt;
      EXPECT_FALSE(isRefreshing(page->tableView())) << c.opt;
    }
    // A null list is no page: the rows stay.
    server_->setFixture(c.opt, Json{{"error", 0}, {"list", nullptr}});
    pullDown(page->tableView(), page->pagedList());
    EXPECT_EQ(page->rows().size(), 10u) << c.opt;
    server_->removeFixture(c.opt);
  }
  // A user the server does not know is refused from the first page.
  logInAs("99999");
  auto page = open(WaitMoneyVCtr::create());
  EXPECT_EQ(lastHud(), "用户不存在");
  EXPECT_TRUE(page->rows().empty());
}

TEST_F(InvestmentRecordPagesTest, UnreachableNetworkSaysSoAndTheSamePageIsAskedAgain) {
  for (const auto& c : kPages) {
    auto page = open(c.make());
    // Clears the message of the previous round, so the text checked below can only come from this
    // failure.
    ui::MessageHUD::reset();
    failNext(c.opt, Failure::unreachable);
    ui::RefreshFooter::footerOf(page->tableView())->beginRefreshing();
    ASSERT_TRUE(awaitFailure()) << c.opt;
    EXPECT_EQ(lastHud(), "无可用网络") << c.opt;
    EXPECT_FALSE(isRefreshing(page->tableView())) << c.opt;
    EXPECT_EQ(page->rows().size(), 10u) << c.opt;
    // Makes the network reachable again so that the retry can be sent.
    net::Reachability::shared().forceState(true);
    pullUp(page->tableView(), page->pagedList());
    EXPECT_EQ(page->rows().size(), 20u) << c.opt;
    // The page number may move on only after a success. Had the failed pull-up counted, the retry
    // would ask for page 3 and records 11 to 20 would be missing.
    EXPECT_THAT(asked(c.opt), ElementsAre("1", "2")) << "page 2 was never sent, then asked once";
  }
}

TEST_F(InvestmentRecordPagesTest, AWaitingAndRepaidRowsOpenTheProductOfTheirBid) {
  // kPages[1] is left out because its rows open according to their transfer state, which the next
  // tests cover.
  for (const auto& c : {kPages[0], kPages[2]}) {
    opened_.clear();
    auto page = open(c.make());
    ASSERT_TRUE(driver().tap(cellAt(page->tableView(), 1)));
    driver().advance(1);
    ASSERT_EQ(opened_.size(), 1u) << c.opt;
    EXPECT_EQ(opened_[0].screen, Screen::financialDetail);
    EXPECT_EQ(opened_[0].arguments, (Json{{"id", 1022}}));
    EXPECT_EQ(driver().topController()->title(), ScreenFactory::nameOf(Screen::financialDetail));
    EXPECT_EQ(navigation_->viewControllers().size(), 2u) << "pushed on the page's navigation";
  }
}

TEST_F(InvestmentRecordPagesTest, RepayingRowOpensByItsTransferState) {
  // Rows 1 to 3 are in states that open the product directly, without an action sheet in between.
  auto page = openDoing();
  struct Case {
    int row;
    const char* what;
    Screen screen;
    long id;
  } direct[] = {
      {1, "held, not transferable", Screen::financialDetail, 1022},
      {2, "being offered", Screen::financialDetail, 1018},
      {3, "transferred", Screen::financialDetail, 1015},
  };
  for (const auto& c : direct) {
    opened_.clear();
    ASSERT_TRUE(driver().tap(cellAt(page->tableView(), c.row))) << c.what;
    driver().advance(1);
    EXPECT_TRUE(driver().alerts().empty()) << c.what;
    ASSERT_EQ(opened_.size(), 1u) << c.what;
    EXPECT_EQ(opened_[0].screen, c.screen) << c.what;
    EXPECT_EQ(opened_[0].arguments, (Json{{"id", c.id}})) << c.what;
    // The opened screen covers the list, so it has to go before the next row can be tapped.
    navigation_->popViewControllerAnimated(false);
    driver().advance(1);
  }
  EXPECT_EQ(page->rows().size(), 10u) << "coming back reloads nothing";
  // One request after three visits shows that reappearing does not reload a page that already has
  // its rows.
  EXPECT_EQ(server_->requestsWithOpt("2003").size(), 1u);

  // An unknown state opens nothing.
  opened_.clear();
  ASSERT_TRUE(driver().tap(cellAt(page->tableView(), 5)));
  driver().advance(1);
  EXPECT_TRUE(opened_.empty());
  EXPECT_TRUE(driver().alerts().empty());
}

TEST_F(InvestmentRecordPagesTest, TransferableClaimOffersTheTransferFormOrTheProduct) {
  auto page = openDoing();
  // The transfer form takes the investment's id, 7000, and the product detail takes the bid's id,
  // 1021. The two must not be swapped. For the cancel button the arguments are not compared, since
  // no screen is expected.
  struct Case {
    const char* button;
    std::vector<Screen> screens;
    Json arguments;
  } cases[] = {{"债权转让", {Screen::claimTransferForm}, Json{{"id", 7000}}},
               {"标详情", {Screen::financialDetail}, Json{{"id", 1021}}},
               {"取消", {}, Json()}};
  for (const auto& c : cases) {
    opened_.clear();
    ASSERT_TRUE(driver().tap(cellAt(page->tableView(), 0)));
    driver().advance(1);
    auto sheets = ui::ActionSheet::visibleActionSheets();
    ASSERT_EQ(sheets.size(), 1u) << c.button;
    EXPECT_EQ(sheets[0]->title(), "");
    EXPECT_EQ(sheets[0]->numberOfButtons(), 3);
    EXPECT_EQ(sheets[0]->buttonTitleAtIndex(0), "债权转让");
    EXPECT_EQ(sheets[0]->buttonTitleAtIndex(1), "标详情");
    // Index 2 is the cancel button, which is styled as the destructive one.
    EXPECT_EQ(sheets[0]->destructiveButtonIndex(), 2);
    EXPECT_EQ(sheets[0]->actionSheetStyle(), ui::ActionSheetStyle::blackTranslucent);
    ASSERT_TRUE(driver().tapAlertButton(c.button));
    // Lets the sheet finish closing before the checks that it is gone and that a screen was
    // opened.
    driver().advance(1);
    EXPECT_TRUE(ui::ActionSheet::visibleActionSheets().empty());
    ASSERT_EQ(opened_.size(), c.screens.size()) << c.button;
    if (!c.screens.empty()) {
      EXPECT_EQ(opened_[0].screen, c.screens[0]) << c.button;
      EXPECT_EQ(opened_[0].arguments, c.arguments) << c.button;
      EXPECT_EQ(navigation_->viewControllers().size(), 2u) << c.button;
      navigation_->popViewControllerAnimated(false);
      driver().advance(1);
    }
  }
  // The page holds both ids of the tapped row, and they are still there after the sheet was
  // cancelled.
  EXPECT_EQ(page->ID(), 1021);
  EXPECT_EQ(page->ID1(), 7000);
}

TEST_F(InvestmentRecordPagesTest, RowsWithoutIdsOpenNothing) {
  // The first row has no bid id, so its direct opening has no target. The second has bid 5 and a
  // state that brings up the sheet, but no investment id, so only its transfer button leads
  // nowhere.
  server_->setFixture(
      "2003", Json{{"error", 0},
                   {"list",
                    {{{"title", "无标号"}, {"transfer_status", 1}},
                     {{"title", "无投资号"}, {"bid_id", 5}, {"transfer_status", 0}, {"is_debt", 1}}}}});
  auto page = openDoing();
  ASSERT_TRUE(driver().tap(cellAt(page->tableView(), 0)));
  driver().advance(1);
  EXPECT_TRUE(opened_.empty());
  ASSERT_TRUE(driver().tap(cellAt(page->tableView(), 1)));
  driver().advance(1);
  ASSERT_TRUE(driver().tapAlertButton("债权转让"));
  driver().advance(1);
  EXPECT_TRUE(opened_.empty()) << "no transfer form for a made-up investment";
}

TEST_F(InvestmentRecordPagesTest, LeavingThePageStopsItsRequest) {
  // The answer is held back for 40 seconds, so the page is left while its request is still under
  // way. The open helper is not used here because it would wait for the load to end.
  server_->enqueue("2002", standin::Canned{.delaySeconds = 40});
  auto page = WaitMoneyVCtr::create();
  showInNavigation(page);
  // The request must have reached the server first; otherwise the test would not show that a
  // running one is stopped.
  ASSERT_TRUE(waitForRequests("2002", 1));
  ASSERT_TRUE(page->pagedList()->isLoading());
  navigation_->pushViewController(ui::ViewController::create(), false);
  EXPECT_FALSE(page->pagedList()->isLoading());
  EXPECT_FALSE(isRefreshing(page->tableView()));
  driver().advance(1);
  // Runs the remaining work before the last check, so rows added after leaving would be noticed.
  driver().runUntilIdle();
  EXPECT_TRUE(page->rows().empty());
}

}  // namespace
