/*
 * Puts one FinancialCell on a screen in a window and checks what the card shows for a product: its
 * labels, ring, stamp and countdown. The fixture sets the test clock, product() builds a model
 * whose deadline is counted from that clock, and show() hands the model to the cell in two calls.
 * Tests then advance the driver and compare the countdown text with the deadline less the seconds
 * passed. The countdown runs only while the cell is in the window, so the fixture adds it to the
 * screen first.
 */
#include "invest/FinancialCell.h"

#include <gtest/gtest.h>

#include "core/widgets/ProgressBarView.h"
#include "invest/FinancialCellModel.h"
#include "platform/base/Clock.h"
#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/pictures/Image.h"

namespace {

const ui::Color kGrey = ui::Color::rgb255(194, 194, 194);

class FinancialCellTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Must come before any product is built, because product() adds its seconds to this clock's
    // present time.
    clock().set(1'800'000'000);
    screen_ = ui::ViewController::create();
    window_ = showInWindow(screen_);
    cell_ = FinancialCell::cellWithTableView(nullptr);
    cell_->setFrame(ui::Rect(0, 0, 320, 95));
    screen_->view()->addSubview(cell_);
  }

  // A product open with `amount` until `seconds` from now, filled as the combined list fills it.
  FinancialCellModel product(const char* amount, double seconds) const {
    // With is_debt at 0 an unchanged product carries the stamp, and with loan_schedule at 35 its
    // ring is partly filled.
    FinancialCellModel m;
    m.applyItemMapping({{"title", "青岚季盈"},
                        {"investmentAmountStr", amount},
                        {"aprStr", "12.00"},
                        {"period_unit", "0"},
                        {"period", "6"},
                        {"product_name", "季盈"},
                        {"minInvestAmountStr", "100.00"},
                        {"investExpireTimeStr",
                         base::formatDate(base::Clock::current().now() + seconds, "yyyy-MM-dd HH:mm:ss")},
                        {"is_debt", 0},
                        {"id", 7},
                        {"loan_schedule", "35"}},
                       Json{{"currentTime", 1}}, false);
    return m;
  }

  // The countdown tests need both calls; tests that look only at labels, ring or stamp can stop
  // after setModel.
  void show(const FinancialCellModel& m) {
    cell_->setModel(m);
    cell_->stopModel(m);
  }

  std::shared_ptr<ui::ViewController> screen_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<FinancialCell> cell_;
};

TEST_F(FinancialCellTest, FillsTheCardFromTheProduct) {
  show(product("5000.00", 3600));
  EXPECT_EQ(cell_->title()->text(), "青岚季盈");
  const auto amount = *cell_->numberLabel()->attributedText();
  EXPECT_EQ(amount.string(), "5000.00元");
  EXPECT_EQ(amount.attributesAt(0).color, ui::Color::redColor());
  // The seven characters of 5000.00 take positions 0 to 6, so position 7 is the unit.
  EXPECT_EQ(amount.attributesAt(7).color, kGrey);
  EXPECT_EQ(cell_->earningsNumber()->text(), "12.00");
  EXPECT_EQ(cell_->imageLabel()->text(), "季盈");
  EXPECT_EQ(cell_->progressLabel()->text(), "100");
  EXPECT_EQ(cell_->progressLabel1()->text(), "起投");
  // The ring takes a fraction, so the mapped 35 becomes 0.35.
  EXPECT_DOUBLE_EQ(cell_->progress()->currentProgress(), 0.35);
  EXPECT_EQ(cell_->progress()->progressBarColor(), ui::Color::rgb255(191, 46, 46));
}

TEST_F(FinancialCellTest, TermTakesItsUnitSmallAndGrey) {
  struct Case {
    const char* unit;
    const char* period;
    const char* shown;
  };
  // An empty unit reads as months, the same as "0".
  for (const auto& c :
       {Case{"-1", "2", "2年"}, Case{"0", "6", "6月"}, Case{"1", "30", "30天"}, Case{"", "3", "3月"}}) {
    auto m = product("100", 60);
    m.periodUnit = c.unit;
    m.financialTime = c.period;
    cell_->setModel(m);
    const auto term = *cell_->financialTime()->attributedText();
    EXPECT_EQ(term.string(), c.shown);
    // The unit is one character in all four cases, so it sits at the last position.
    const std::size_t unitAt = term.length() - 1;
    EXPECT_DOUBLE_EQ(term.attributesAt(unitAt).font->pointSize(), 8) << c.shown;
    EXPECT_EQ(term.attributesAt(unitAt).color, kGrey) << c.shown;
    EXPECT_DOUBLE_EQ(term.attributesAt(0).font->pointSize(), 16) << c.shown;
  }
}

TEST_F(FinancialCellTest, RingAndStampFollowTheProduct) {
  struct Case {
    Json progress;
    const char* caption;
    bool redArc;
  };
  // Caption and arc colour are decided apart: 99 and 200 keep the minimum's caption with a red
  // arc, while 0 and null turn the arc grey.
  const Case cases[] = {{"100", "已结束", true}, {"199.9", "已结束", true}, {"200", "起投", true},
                        {"99", "起投", true},    {"0", "起投", false},      {nullptr, "起投", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progress.dump());
    auto m = product("100", 60);
    m.progress = c.progress;
    cell_->setModel(m);
    EXPECT_EQ(cell_->progressLabel1()->text(), c.caption);
    EXPECT_EQ(cell_->progress()->progressBarColor(),
              c.redArc ? ui::Color::rgb255(191, 46, 46) : ui::Color::rgb255(196, 196, 196));
  }
  // The minimum loses its last three characters; a shorter or missing one shows what is left.
  struct Cut {
    Json minimum;
    const char* shown;
  };
  // The cut counts characters and does not look for a decimal point, which is why "1000" comes out
  // as "1".
  for (const auto& c : {Cut{"100.00", "100"}, Cut{"50", ""}, Cut{nullptr, ""}, Cut{"1000", "1"}}) {
    auto m = product("100", 60);
    m.progressLabel = c.minimum;
    cell_->setModel(m);
    EXPECT_EQ(cell_->progressLabel()->text(), c.shown) << c.minimum.dump();
  }
  // 0 stamps, 1 clears, anything else leaves the stamp as it was.
  auto m = product("100", 60);
  cell_->setModel(m);
  ASSERT_TRUE(cell_->imageView1()->image());
  // The same cell is reused throughout, since a value that leaves the stamp alone shows itself
  // only against the state before: first with a stamp, later without one.
  m.isDebt = "2";
  cell_->setModel(m);
  EXPECT_TRUE(cell_->imageView1()->image());
  m.isDebt = "1";
  cell_->setModel(m);
  EXPECT_FALSE(cell_->imageView1()->image());
  m.isDebt = "2";
  cell_->setModel(m);
  EXPECT_FALSE(cell_->imageView1()->image());
}

TEST_F(FinancialCellTest, CountsDownToTheDeadlineAndEnds) {
  // One second later 90060 seconds are left: 86400 + 3600 + 60, or one day, one hour, one minute
  // and none over. Until that first tick the label stays empty.
  show(product("100", 86400 + 3600 + 60 + 1));
  EXPECT_TRUE(cell_->isCounting());
  EXPECT_EQ(cell_->timeLabel()->text(), "");
  driver().advance(1);
  EXPECT_EQ(cell_->timeLabel()->text(), "1天1时1分0秒");

  // A new product on the same cell takes over the countdown without prepareForReuse, and the tick
  // that reaches the deadline ends it.
  show(product("100", 1));
  driver().advance(1);
  EXPECT_EQ(cell_->timeLabel()->text(), "已结束");
  EXPECT_FALSE(cell_->isCounting());

  // Less than one whole unit open, or the deadline past or missing: ended at once.
  auto noDeadline = product("100", 3600);
  noDeadline.startStoptimeLabel = nullptr;
  for (const auto& m : {product("0.50", 3600), product("100", -5), noDeadline}) {
    show(m);
    EXPECT_EQ(cell_->timeLabel()->text(), "已结束");
    EXPECT_FALSE(cell_->isCounting());
  }
}

TEST_F(FinancialCellTest, CountdownFollowsTheClockNotTheTicksAndStopsOffScreen) {
  show(product("100", 600));
  driver().advance(1);
  EXPECT_EQ(cell_->timeLabel()->text(), "0天0时9分59秒");
  cell_->removeFromSuperview();
  EXPECT_FALSE(cell_->isCounting());
  driver().advance(120);
  // Coming back into the window restarts the countdown without another stopModel call.
  screen_->view()->addSubview(cell_);
  EXPECT_TRUE(cell_->isCounting());
  driver().advance(1);
  // 1 + 120 + 1 seconds have gone from 600, leaving 478, or 7 minutes 58. A countdown that only
  // subtracted its own ticks would still show 9 minutes 58.
  EXPECT_EQ(cell_->timeLabel()->text(), "0天0时7分58秒");
  // A row handed out again stops counting for the product it showed.
  cell_->prepareForReuse();
  EXPECT_FALSE(cell_->isCounting());
}

}  // namespace
