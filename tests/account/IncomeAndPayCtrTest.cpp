/*
 * Exercises the list of fund records: opening on all kinds, choosing a kind from the menu, paging
 * by pull-up, and the states without rows. A load sends request "2007" with the kind as purpose
 * and the page as currPage, so the tests read the server's log to learn what the screen asked for.
 * open() has to come first in a test, because the menu helpers work on the records_ it stores.
 */
#include "account/IncomeAndPayCtr.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/MoneyFixture.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/RefreshFooter.h"

namespace {

class IncomeAndPayCtrTest : public account_test::MoneyFixture {
 protected:
  // Returns once the first load has settled, so callers can read rows at once. A screen of the
  // wrong class gives null, and then nothing is waited for.
  std::shared_ptr<IncomeAndPayCtr> open() {
    records_ = presentScreen<IncomeAndPayCtr>(ScreenFactory::Screen::incomeRecords);
    if (records_) settle(records_->pagedList());
    return records_;
  }

  // A failed ASSERT leaves only this helper, not the test that called it, so the caller runs on
  // with the menu closed.
  void openMenu() {
    ASSERT_TRUE(driver().tap(records_->menu()->titles()[0]));
    driver().advance(1);
    ASSERT_TRUE(records_->menu()->isShow());
  }

  // Chooses the menu row; the rows are looked at before its answer comes.
  void chooseWithoutWaiting(int row) {
    openMenu();
    auto cell = records_->menu()->tableView()->cellForRowAtIndexPath({0, row});
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver().tap(cell));
  }

  // The buttons laid over the menu bar, left to right: the back arrow and the two blank ones.
  std::vector<std::shared_ptr<ui::Button>> barButtons() const {
    std::vector<std::shared_ptr<ui::Button>> buttons;
    for (const auto& view : records_->menu()->subviews())
      if (auto button = std::dynamic_pointer_cast<ui::Button>(view)) buttons.push_back(button);
    return buttons;
  }

  std::shared_ptr<IncomeAndPayCtr> records_;
};

TEST_F(IncomeAndPayCtrTest, OpensOnAllRecordsWithAmountsAsReceived) {
  auto records = open();
  ASSERT_TRUE(records);
  EXPECT_EQ(records->menu()->titles()[0]->text(), "全部");
  const auto sent = server_->requestsWithOpt("2007");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params.at("purpose"), "0");
  EXPECT_EQ(sent[0].params.at("currPage"), "1");
  EXPECT_EQ(sent[0].params.at("id"), "10086");
  EXPECT_EQ(recordRow(records->tableView(), 0), (std::vector<std::string>{"充值", "2026-12-28", "1000.00"}));
  EXPECT_EQ(recordRow(records->tableView(), 4), (std::vector<std::string>{"手续费", "2026-12-14", "-2.00"}));

  pullUp(records->tableView(), records->pagedList());
  EXPECT_EQ(records->dataArrays().size(), 13u);
  // These are the page numbers, so one pull-up must have asked for page 2 and nothing else.
  EXPECT_EQ(asked("2007"), (std::vector<std::string>{"1", "2"}));
}

TEST_F(IncomeAndPayCtrTest, EachMenuRowAsksForItsKindAndClearsTheRowsAtOnce) {
  // Menu row and purpose part ways after row 2: row 3 sends "4" and row 4 sends "5". Row 0 comes
  // last so that choosing it is a real change back from another kind.
  const std::pair<int, const char*> cases[] = {{1, "1"}, {2, "2"}, {3, "4"}, {4, "5"}, {0, "0"}};
  auto records = open();
  for (const auto& [row, purpose] : cases) {
    SCOPED_TRACE(purpose);
    // Without rows to begin with, the check that the choice clears them would pass for nothing.
    ASSERT_FALSE(records->dataArrays().empty());
    chooseWithoutWaiting(row);
    EXPECT_TRUE(records->dataArrays().empty()) << "cleared before any answer";
    settle(records->pagedList());
    EXPECT_EQ(records->menu()->titles()[0]->text(), IncomeAndPayCtr::kTitles[row]);
    EXPECT_EQ(asked("2007", "purpose").back(), purpose);
    EXPECT_FALSE(records->dataArrays().empty());
  }
  // One request per choice, none for the frozen records.
  EXPECT_EQ(asked("2007", "purpose"), (std::vector<std::string>{"0", "1", "2", "4", "5", "0"}));
}

TEST_F(IncomeAndPayCtrTest, EmptyFirstPageShowsNoRecordsNotice) {
  logInAs("10087");
  auto records = open();
  EXPECT_TRUE(records->dataArrays().empty());
  EXPECT_TRUE(driver().showsText("暂无记录"));
}

TEST_F(IncomeAndPayCtrTest, TheLoadMoreStripShowsOnlyUnderRows) {
  struct Case {
    const char* name;
    const char* user;
    bool refused;
    bool rows;
  };
  // Two cases end without rows for different reasons: an empty answer and a refused one.
  const Case cases[] = {{"records", "10086", false, true},
                        {"no records", "10087", false, false},
                        {"refused", "10086", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    logInAs(c.user);
    // Queued before open(), which sends the first load.
    if (c.refused) server_->enqueue("2007", {.answer = Json{{"error", 1}, {"msg", "系统繁忙"}}});
    auto records = open();
    ASSERT_TRUE(records);
    EXPECT_EQ(!records->dataArrays().empty(), c.rows);
    auto footer = ui::RefreshFooter::footerOf(records->tableView());
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->isHidden(), !c.rows);
    EXPECT_FALSE(driver().showsText("上拉可以加载更多")) << "never floating in a blank page";
    // The notice belongs to an answer that held no records. After a refusal it stays away, since
    // nothing is known about the records then.
    EXPECT_EQ(driver().showsText("暂无记录"), !c.rows && !c.refused);
    if (c.rows) {
      // The strip starts at or below the end of the content, so it never covers a row.
      EXPECT_GE(footer->frame().y(), records->tableView()->contentSize().height);
    } else {
      // A pull-up has nothing to go under: the list takes no pull there.
      driver().drag(records->tableView(), {0, -200});
      driver().runUntilIdle();
      EXPECT_EQ(footer->refreshCount(), 0);
    }
    // Closed without animation so that the next case presents its screen from a bare tab.
    presented_->dismissViewController(false);
    driver().runUntilIdle();
  }
}

TEST_F(IncomeAndPayCtrTest, AKindChosenAfterARefusedFirstPageStartsAtItsFirstPage) {
  auto records = open();
  pullUp(records->tableView(), records->pagedList());
  ASSERT_EQ(asked("2007"), (std::vector<std::string>{"1", "2"}));

  // The refusal meets the next "2007" request, which is the first page of the kind chosen on the
  // line below.
  server_->enqueue("2007", {.answer = Json{{"error", 1}, {"msg", "系统繁忙"}}});
  chooseWithoutWaiting(1);
  settle(records->pagedList());
  EXPECT_TRUE(records->dataArrays().empty());
  pullUp(records->tableView(), records->pagedList());
  // Pages 1 and 2 belong to all records, the next 1 is the refused load of the new kind, and the
  // last 1 is the pull-up. A page count kept from the old kind, or moved on by the refusal, would
  // show another number here.
  EXPECT_EQ(asked("2007"), (std::vector<std::string>{"1", "2", "1", "1"}))
      << "no page of the new kind is skipped";
  EXPECT_EQ(asked("2007", "purpose").back(), "1");
  EXPECT_FALSE(records->dataArrays().empty());
}

TEST_F(IncomeAndPayCtrTest, WithoutALoginEveryLoadSaysSoAndSendsNothing) {
  logOut();
  auto records = open();
  EXPECT_EQ(lastHud(), IncomeAndPayCtr::kPleaseLogIn);
  pullDown(records->tableView(), records->pagedList());
  // One message from opening and one from the pull-down. The refresh must also end by itself,
  // although no answer will ever come to end it.
  EXPECT_EQ(driver().hudMessages().size(), 2u);
  EXPECT_TRUE(server_->requestsWithOpt("2007").empty());
  EXPECT_FALSE(isRefreshing(records->tableView()));
}

TEST_F(IncomeAndPayCtrTest, OnlyTheMiddleOfTheBarOpensTheMenuAndTheArrowCloses) {
  auto records = open();
  auto buttons = barButtons();
  ASSERT_EQ(buttons.size(), 3u);
  // The blank buttons are tried before the arrow, because the arrow closes the screen they sit on.
  for (std::size_t blank : {1u, 2u}) {
    driver().tap(buttons[blank]);
    driver().advance(1);
    EXPECT_FALSE(records->menu()->isShow()) << blank;
  }
  driver().tap(buttons[0]);
  driver().advance(1);
  EXPECT_TRUE(backOnTheTab());
}

}  // namespace
