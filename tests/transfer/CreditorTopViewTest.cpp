/*
 * Checks the top panel of a claim's detail on its own, without a server or a controller. An answer
 * goes in through filled(), which lays the panel out, and texts and frames are read back. The
 * countdown is driven by calling calcuRemainTime by hand on a clock that stands still, so each
 * call is one second.
 */
#include "transfer/CreditorTopView.h"

#include <gtest/gtest.h>

#include "core/widgets/NSStringDate.h"
#include "support/ManualClockTest.h"
#include "transfer/AssignmentModel.h"

namespace {

class CreditorTopViewTest : public support::ManualClockTest {
 protected:
  // The frame has to be set before the layout runs, since the positions checked below hold for a
  // panel 320 wide.
  std::shared_ptr<CreditorTopView> filled(const Json& answer) {
    auto panel = CreditorTopView::initWithFrame();
    panel->setFrame(ui::Rect(0, 0, 320, 305));
    panel->setModel(*AssignmentModel::initWithDic(answer));
    panel->layoutIfNeeded();
    return panel;
  }

  // The cast drops fractions of a second; the formatter takes milliseconds, hence the factor 1000.
  std::string deviceTime(double seconds) const {
    const auto at = static_cast<std::int64_t>(clock_->now() + seconds);
    return NSStringDate::converDateWithFormat(std::to_string(at * 1000), "yyyy-MM-dd HH:mm:ss");
  }
};

TEST_F(CreditorTopViewTest, LongRepaymentMethodsShowTheirFirstFourCharacters) {
  struct Case {
    const char* name;
    const char* shown;
  };
  // Five characters still show whole; the nine of the first name are cut to four.
  const Case cases[] = {
      {"按月付息,到期还本", "按月付息"}, {"先息后本还", "先息后本还"}, {"等额本", "等额本"}};
  for (const auto& c : cases) {
    auto panel = filled({{"repaymentName", c.name}});
    EXPECT_EQ(panel->paymentLable()->text(), c.shown) << c.name;
    // The method ends 20 points before the divider, its picture 5 points before the method.
    EXPECT_DOUBLE_EQ(panel->paymentLable()->frame().maxX(), panel->verticalBarLable()->frame().minX() - 20);
    EXPECT_DOUBLE_EQ(panel->paymentImage()->frame().maxX(), panel->paymentLable()->frame().minX() - 5);
  }
}

TEST_F(CreditorTopViewTest, ColumnsDividerAndMarkStandWhereThePanelPutsThem) {
  auto panel = filled({{"apr", "9.6"}, {"endTimeStr", deviceTime(60)}});
  EXPECT_DOUBLE_EQ(panel->capitalLable()->frame().minX(), 45);
  // Half the panel's 320 points lie between the columns: 45 + 160 = 205.
  EXPECT_DOUBLE_EQ(panel->priceLable()->frame().minX(), 205);
  EXPECT_DOUBLE_EQ(panel->verticalBarLable()->frame().minX(), 159);
  EXPECT_DOUBLE_EQ(panel->assigenmentImage()->frame().minX(), 169.5);
  EXPECT_DOUBLE_EQ(panel->assigenmentLable()->frame().minX(), 194.5);
  const auto& rate = panel->yearForYieldLable()->attributedText();
  ASSERT_TRUE(rate);
  EXPECT_EQ(rate->string(), "9.6%");
  EXPECT_EQ(rate->attributesAt(0).font->pointSize(), 75);
  // In "9.6%" index 3 is the percent sign, the only small character.
  EXPECT_EQ(rate->attributesAt(3).font->pointSize(), 14);
}

TEST_F(CreditorTopViewTest, CountdownShowsEachSecondAndEndsOnce) {
  int ends = 0;
  // 90061 = 86400 + 3600 + 60 + 1, so one call leaves exactly 1 day, 1 hour and 1 minute.
  auto panel = filled({{"endTimeStr", deviceTime(90061)}});
  panel->setOnEnded([&] { ++ends; });
  EXPECT_TRUE(panel->isCounting());
  panel->calcuRemainTime();
  EXPECT_EQ(panel->timeSurplusLable()->text(), "1天1时1分0秒");

  panel = filled({{"endTimeStr", deviceTime(2)}});
  panel->setOnEnded([&] { ++ends; });
  panel->calcuRemainTime();
  EXPECT_EQ(panel->timeSurplusLable()->text(), "0天0时0分1秒");
  panel->calcuRemainTime();
  EXPECT_EQ(panel->timeSurplusLable()->text(), "已结束");
  EXPECT_TRUE(panel->hasEnded());
  EXPECT_FALSE(panel->isCounting());
  EXPECT_EQ(ends, 1);

  // An end in the past shows at once, without a call.
  panel = filled({{"endTimeStr", deviceTime(-1)}});
  EXPECT_EQ(panel->timeSurplusLable()->text(), "已结束");
  EXPECT_FALSE(panel->isCounting());
}

}  // namespace
