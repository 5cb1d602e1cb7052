/*
 * Checks the available balance page: it shows the amount it is handed without asking the server,
 * and just one of its three tapped rows leads on to the records. Pages are made through
 * ScreenFactory from a JSON argument.
 */
#include "account/CanUseMoneyCtr.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/IncomeAndPayCtr.h"
#include "account/MoneyFixture.h"

namespace {

class CanUseMoneyCtrTest : public account_test::MoneyFixture {
 protected:
  std::shared_ptr<CanUseMoneyCtr> open(const Json& moneyCount) {
    return present<CanUseMoneyCtr>(
        ScreenFactory::make(ScreenFactory::Screen::availableBalance, Json{{"moneyCount", moneyCount}}));
  }
};

TEST_F(CanUseMoneyCtrTest, ShowsTheBalanceExactlyAsHandedOver) {
  // Strings pass through unrounded and ungrouped, an empty one leaves the bare unit, and a JSON
  // number is accepted too, 12580.5 giving "12580.5元".
  const std::pair<Json, const char*> cases[] = {
      {"1234567.891", "1234567.891元"}, {"0", "0元"}, {"", "元"}, {12580.5, "12580.5元"}};
  for (const auto& [given, shown] : cases) {
    SCOPED_TRACE(shown);
    auto page = open(given);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "可用余额");
    EXPECT_TRUE(driver().showsText(shown));
    // Closed without animation so that the next case starts from the tab.
    presented_->dismissViewController(false);
    driver().runUntilIdle();
  }
  EXPECT_TRUE(server_->requests().empty()) << "the page asks the server nothing";
}

TEST_F(CanUseMoneyCtrTest, OnlyTheBalanceRowOpensTheRecords) {
  auto page = open("88.00");
  ASSERT_TRUE(page);
  for (const char* row : {"充值", "取现"}) {
    SCOPED_TRACE(row);
    driver().tap(row);
    // Gives a wrongly opened screen a second to appear before its absence is checked.
    driver().advance(1);
    EXPECT_FALSE(page->presentedViewController());
  }
  driver().tap("账户余额");
  driver().advance(1);
  auto records = std::dynamic_pointer_cast<ui::NavigationController>(page->presentedViewController());
  ASSERT_TRUE(records);
  EXPECT_TRUE(std::dynamic_pointer_cast<IncomeAndPayCtr>(records->viewControllers().front()));
}

TEST_F(CanUseMoneyCtrTest, BackItemClosesThePage) {
  open("1");
  tapBarBack();
  driver().advance(1);
  EXPECT_TRUE(backOnTheTab());
}

}  // namespace
