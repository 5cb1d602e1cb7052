/*
 * Checks a single claim row placed on a bare screen: the texts of its card, the strip that shows
 * either a final state or the time left, and the timer behind that strip. A claim goes in through
 * setModel() followed by stopModel(), and the clock is then advanced to see the strip change. The
 * timer also depends on the row being on screen, so the tests take the row off its view and put it
 * back.
 */
#include "transfer/TheTransferCell.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"

namespace {

class TheTransferCellTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // A whole second, so that closing times written without fractions lose nothing and the
    // countdown figures come out exact.
    clock().set(1'800'000'000);
    screen_ = ui::ViewController::create();
    window_ = showInWindow(screen_);
    cell_ = TheTransferCell::cellWithTableView(nullptr);
    cell_->setFrame(ui::Rect(0, 0, 320, 95));
    screen_->view()->addSubview(cell_);
  }

  // A claim in state `status` whose transfer closes `seconds` from now.
  static TheTransferModel claim(int status, double seconds) {
    // The closing time is relative to the clock at the moment of the call; negative seconds give a
    // claim that is already past.
    return TheTransferModel::fromItem(
        {{"title", "青岚季盈 QL-0988 债权"},
         {"transferPriceStr", "1,000.00"},
         {"debtAmountStr", "1,050.00"},
         {"repaymentTimeStr", "2027-01-15"},
         {"aprStr", "12.00%"},
         {"id", 501},
         {"endTimeStr", base::formatDate(base::Clock::current().now() + seconds, "yyyy-MM-dd HH:mm:ss")},
         {"status", status}});
  }

  void show(const TheTransferModel& m) {
    cell_->setModel(m);
    cell_->stopModel(m);
  }

  std::shared_ptr<ui::ViewController> screen_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<TheTransferCell> cell_;
};

TEST_F(TheTransferCellTest, FillsTheCardFromTheClaim) {
  show(claim(1, 3600));
  EXPECT_EQ(cell_->title()->text(), "青岚季盈 QL-0988 债权");
  const auto price = *cell_->transferPriceStr()->attributedText();
  EXPECT_EQ(price.string(), "抢拍价： 1,000.00");
  // Positions 0 to 3 are the label with its full-width colon, in grey; the red begins at 4, with
  // the space before the amount.
  EXPECT_EQ(price.attributesAt(3).color, ui::Color::rgb255(200, 200, 200));
  EXPECT_EQ(price.attributesAt(4).color, ui::Color::redColor());
  EXPECT_EQ(cell_->debtAmountStr()->text(), "1,050.00");
  EXPECT_EQ(cell_->repaymentTimeStr()->text(), "2027-01-15");
  EXPECT_EQ(cell_->aprStr()->text(), "12.00%");
  // An empty text and a JSON null both stand for a claim without a repayment date and must read
  // the same on the card.
  for (const Json& repaid : {Json(""), Json(nullptr)}) {
    auto m = claim(1, 3600);
    m.repaymentTimeStr = repaid;
    cell_->setModel(m);
    EXPECT_EQ(cell_->repaymentTimeStr()->text(), "已还款");
  }
}

TEST_F(TheTransferCellTest, StateSettlesTheStripOrStartsTheCountdown) {
  struct Case {
    const char* name;
    int status;
    double seconds;
    const char* shown;
    bool counting;
  };
  // States 3 and -1 win over an hour still left, while state 1 depends on the closing time. State
  // 0 writes nothing and starts no timer. The open row is empty at first because the time appears
  // only with the first tick.
  const Case cases[] = {
      {"sold", 3, 3600, "成功", false}, {"closed", -1, 3600, "结束", false},
      {"open", 1, 3600, "", true},      {"open but past", 1, -5, "结束", false},
      {"no state", 0, 3600, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cell_ = TheTransferCell::cellWithTableView(nullptr);
    screen_->view()->addSubview(cell_);
    show(claim(c.status, c.seconds));
    EXPECT_EQ(cell_->timeLabel()->text(), c.shown);
    EXPECT_EQ(cell_->isCounting(), c.counting);
  }
}

TEST_F(TheTransferCellTest, CountsDownFromTheClosingTimeAndEnds) {
  show(claim(1, 2));
  driver().advance(1);
  EXPECT_EQ(cell_->timeLabel()->text(), "0天0时0分1秒");
  driver().advance(1);
  EXPECT_EQ(cell_->timeLabel()->text(), "结束");
  EXPECT_FALSE(cell_->isCounting());

  // Off screen the row stops; back on screen it has lost no time.
  show(claim(1, 600));
  cell_->removeFromSuperview();
  EXPECT_FALSE(cell_->isCounting());
  driver().advance(100);
  screen_->view()->addSubview(cell_);
  driver().advance(1);
  // Closing was 600 seconds away and 101 have passed, 100 of them off screen; the 499 left are 8
  // minutes and 19 seconds.
  EXPECT_EQ(cell_->timeLabel()->text(), "0天0时8分19秒");
}

TEST_F(TheTransferCellTest, ReusedRowForgetsTheLastClaim) {
  show(claim(3, 3600));
  EXPECT_EQ(cell_->timeLabel()->text(), "成功");
  cell_->prepareForReuse();
  // State 0 ends with an empty strip, so a text kept from the sold claim would show here.
  show(claim(0, 3600));
  EXPECT_EQ(cell_->timeLabel()->text(), "");
  show(claim(1, 3600));
  // The row is still on its view, so it is the preparation for reuse, not leaving the screen, that
  // has to stop the timer.
  cell_->prepareForReuse();
  EXPECT_FALSE(cell_->isCounting());
}

}  // namespace
