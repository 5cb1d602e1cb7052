#include "account/MyMoneyGoVCtr.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/MoneyFixture.h"
#include "account/MoneyGoListPage.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

class MyMoneyGoVCtrTest : public account_test::MoneyFixture {
 protected:
  std::shared_ptr<MyMoneyGoVCtr> open() {
    auto screen = presentScreen<MyMoneyGoVCtr>(ScreenFactory::Screen::fundFlow);
    if (screen) settle(page(*screen, 0)->pagedList());
    return screen;
  }

  // Null when the index is past the children or the child is of another type, so a caller can
  // assert on it.
  static std::shared_ptr<MoneyGoListPage> page(MyMoneyGoVCtr& screen, std::size_t index) {
    const auto& children = screen.childViewControllers();
    return index < children.size() ? std::dynamic_pointer_cast<MoneyGoListPage>(children[index]) : nullptr;
  }

  // Taps the tab's title and lets its first answer in.
  std::shared_ptr<MoneyGoListPage> showTab(MyMoneyGoVCtr& screen, const std::string& title,
                                           std::size_t index) {
    driver().tap(title);
    driver().advance(1);
    auto list = page(screen, index);
    // A list whose view never loaded is returned unsettled, and the caller's isViewLoaded()
    // assertion reports it.
    if (list && list->isViewLoaded()) settle(list->pagedList());
    return list;
  }

  // Reads through the table view rather than dataArrays(), so sign and date are compared as the
  // cells show them.
  static Rows rows(MoneyGoListPage& list, int count) {
    Rows shown;
    for (int row = 0; row < count; ++row) shown.push_back(recordRow(list.tableView(), row));
    return shown;
  }
};

TEST_F(MyMoneyGoVCtrTest, OpeningAsksForTheFirstTabOnlyAndSignsAmountsByType) {
  auto screen = open();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->title(), "资金流水");
  const auto sent = server_->requestsWithOpt("2007");
  // One request means the other four tabs have not asked yet. It is an assertion because sent[0]
  // is read next.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params.at("purpose"), "0");
  EXPECT_EQ(sent[0].params.at("currPage"), "1");
  EXPECT_EQ(sent[0].params.at("id"), "10086");

  auto all = page(*screen, 0);
  ASSERT_EQ(all->dataArrays().size(), 10u);
  // The last days of December keep their calendar year; an amount with a sign gets no second one.
  EXPECT_EQ(rows(*all, 6), (Rows{{"充值", "2026-12-28", "+1000.00"},
                                 {"取现", "2026-12-20", "-500"},
                                 {"投资冻结", "2026-12-18", "200.00"},
                                 {"平台奖励", "2026-12-15", "8.88"},
                                 {"手续费", "2026-12-14", "-2.00"},
                                 {"利息收入", "2026-12-12", "+12.50"}}));
  // The colour follows the sign: row 0 (+1000.00) is red, row 1 (-500) green, and rows 2 and 3,
  // which carry no sign, are grey.
  const auto colour = [&](int row) {
    return std::dynamic_pointer_cast<IncomeAndPayCell>(
               all->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, row}))
        ->account()
        ->textColor();
  };
  EXPECT_EQ(colour(0), ui::Color::rgb255(0xBF, 0x2E, 0x2E));
  EXPECT_EQ(colour(1), ui::Color::rgb255(0x35, 0x91, 0x40));
  EXPECT_EQ(colour(2), ui::Color::rgb255(0x99, 0x99, 0x99));
  EXPECT_EQ(colour(3), ui::Color::rgb255(0x99, 0x99, 0x99));
}

TEST_F(MyMoneyGoVCtrTest, PullUpAddsTheNextPageAndPullDownStartsAgain) {
  auto screen = open();
  auto all = page(*screen, 0);
  pullUp(all->tableView(), all->pagedList());
  // Page 2 brings three records, which are appended to the ten of page 1.
  EXPECT_EQ(all->dataArrays().size(), 13u);
  EXPECT_EQ(all->dataArrays().back()->summary(), "回款 第7期");
  EXPECT_EQ(all->dataArrays().back()->time(), "2026-11-22");
  pullUp(all->tableView(), all->pagedList());
  EXPECT_EQ(all->dataArrays().size(), 13u) << "an empty page adds nothing";
  pullDown(all->tableView(), all->pagedList());
  // Ten and not 23: the first page replaces the rows instead of joining them.
  EXPECT_EQ(all->dataArrays().size(), 10u);
  // Opening asks for page 1, the two pulls up for 2 and 3, and the pull down for 1 again.
  EXPECT_EQ(asked("2007"), (std::vector<std::string>{"1", "2", "3", "1"}));
  EXPECT_FALSE(isRefreshing(all->tableView()));
}

TEST_F(MyMoneyGoVCtrTest, EachTabAsksForItsKindOnceAndWritesItsOwnSign) {
  struct Case {
    const char* title;
    std::size_t index;
    const char* purpose;
    Rows shown;
  };
  // "收入" and "支出" sign by the tab, whatever the record's type; the frozen tabs show no sign.
  const Case cases[] = {
      {"收入", 1, "1", {{"充值", "2026-12-28", "+1000.00"}, {"利息收入", "2026-12-12", "+12.50"}}},
      {"支出", 2, "2", {{"取现", "2026-12-20", "-500"}}},
      {"冻结", 3, "3", {{"投资冻结", "2026-12-18", "200.00"}}},
      {"解冻", 4, "4", {{"流标解冻", "2026-12-19", "200.00"}}},
  };
  auto screen = open();
  // The order of the cases matters: each step reads the latest "purpose", and the check after the
  // loop expects 0 to 4 in turn.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    auto list = showTab(*screen, c.title, c.index);
    ASSERT_TRUE(list && list->isViewLoaded());
    EXPECT_EQ(screen->selectedTitleButton()->titleForState(ui::ControlState::normal), c.title);
    EXPECT_EQ(asked("2007", "purpose").back(), c.purpose);
    EXPECT_EQ(rows(*list, static_cast<int>(c.shown.size())), c.shown);
    // rows() reads only as many rows as expected, so the size is what catches a surplus record.
    EXPECT_EQ(list->dataArrays().size(), c.shown.size());
  }
  EXPECT_EQ(asked("2007", "purpose"), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  // Back to tabs already shown: nothing is asked again.
  showTab(*screen, "全部", 0);
  showTab(*screen, "支出", 2);
  EXPECT_EQ(server_->requestsWithOpt("2007").size(), 5u);
}

TEST_F(MyMoneyGoVCtrTest, UserWithoutRecordsSeesNoRecordsNotice) {
  // The login comes before open(), because opening already sends the first request with the user's
  // id.
  logInAs("10087");
  auto screen = open();
  EXPECT_TRUE(page(*screen, 0)->dataArrays().empty());
  EXPECT_TRUE(driver().showsText("暂无记录"));
}

TEST_F(MyMoneyGoVCtrTest, RefusedOrFailedRefreshKeepsTheRowsShown) {
  auto screen = open();
  auto all = page(*screen, 0);
  server_->enqueue("2007", standin::Canned{.answer = Json{{"error", 1}, {"msg", "系统维护中"}}});
  pullDown(all->tableView(), all->pagedList());
  EXPECT_EQ(lastHud(), "系统维护中");
  EXPECT_EQ(all->dataArrays().size(), 10u);
  EXPECT_FALSE(driver().showsText("暂无记录"));

  server_->enqueue("2007", standin::Canned{.dropConnection = true});
  pullUp(all->tableView(), all->pagedList());
  EXPECT_EQ(all->dataArrays().size(), 10u);
  EXPECT_FALSE(isRefreshing(all->tableView()));
  // The failed page is asked again, not skipped.
  pullUp(all->tableView(), all->pagedList());
  EXPECT_EQ(all->dataArrays().size(), 13u);
  // The refused refresh asks for page 1 a second time, and the dropped pull for page 2 is repeated
  // as 2. The page number moves on only after a page has arrived.
  EXPECT_EQ(asked("2007"), (std::vector<std::string>{"1", "1", "2", "2"}));
}

TEST_F(MyMoneyGoVCtrTest, NoNetworkSaysSo) {
  auto screen = open();
  auto all = page(*screen, 0);
  // The network goes only after the first page is in, so there are ten rows to keep.
  net::Reachability::shared().forceState(false);
  pullDown(all->tableView(), all->pagedList());
  EXPECT_EQ(lastHud(), "无可用网络");
  EXPECT_EQ(all->dataArrays().size(), 10u);
}

TEST_F(MyMoneyGoVCtrTest, BackItemClosesTheScreen) {
  open();
  tapBarBack();
  driver().advance(1);
  EXPECT_TRUE(backOnTheTab());
}

TEST_F(MyMoneyGoVCtrTest, FundFlowLooksAsDrawn) {
  open();
  // open() has settled the first tab, so the picture is taken with its rows in place.
  EXPECT_TRUE(matchesGolden("fund_flow"));
}

}  // namespace
