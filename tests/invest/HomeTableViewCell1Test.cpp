/*
 * Checks a product row: the status, stamp, colour and countdown it derives from the amount left
 * and the end time, plus its texts and layout. The fixture puts one cell into a shown window and
 * sets the clock, so end times can be written relative to now and advancing the driver moves the
 * countdown. Several tests configure that same cell repeatedly, so what an earlier model left
 * behind matters.
 */
#include "invest/HomeTableViewCell1.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/pictures/Image.h"

namespace {

const ui::Color kRed = ui::Color::rgb255(191, 46, 46);
const ui::Color kGrey = ui::Color::rgb255(210, 210, 210);

// The cell has to be in the window before a test configures it, because the countdown does not run
// for a row outside one.
class HomeTableViewCell1Test : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Set before a model is built: product() formats end times from this clock, and the cell
    // counts down against it.
    clock().set(1'800'000'000);
    screen_ = ui::ViewController::create();
    window_ = showInWindow(screen_);
    cell_ = std::make_shared<HomeTableViewCell1>(ui::TableViewCellStyle::defaultStyle, "Cell1");
    cell_->setFrame(ui::Rect(0, 0, 320, 278));
    screen_->view()->addSubview(cell_);
  }

  // A product whose subscription ends `seconds` from now.
  FinancialCellModel product(const char* amount, double seconds) const {
    FinancialCellModel m;
    m.title = "青岚季盈";
    m.investmentAmountStr = amount;
    m.aprStr = "12.00%";
    m.period_unit = 0;
    m.period = "3";
    m.min_invest_amount = 100;
    // The pattern keeps whole seconds, so the offsets used are whole too; a negative one, such as
    // -60, gives a product that has already ended.
    m.startStoptimeLabel = base::formatDate(clock_now() + seconds, "yyyy-MM-dd HH:mm:ss");
    return m;
  }
  double clock_now() const { return base::Clock::current().now(); }
  std::string stamp() const {
    auto image = cell_->stampImg()->image();
    return image ? image->name() : "";
  }
  std::string status() const { return cell_->countdownButton()->text(); }
  ui::Color statusColor() const {
    return cell_->countdownButton()->backgroundColor().value_or(ui::Color::clearColor());
  }

  std::shared_ptr<ui::ViewController> screen_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<HomeTableViewCell1> cell_;
};

TEST_F(HomeTableViewCell1Test, StatusFollowsTheAmountLeftAndTheEndTime) {
  struct Case {
    const char* amount;
    double endsIn;
    const char* status;
    const char* stamp;
    bool red;
    bool ticking;
  };
  // The amount is judged before the time: 0.00 left with an end 60 s ago reads 已满标, not 已结束.
  // Grouped digits such as 12,000.00 count as money left, while empty or unreadable text counts as
  // none.
  const Case cases[] = {
      {"12,000.00", 3600, "立即投资", "", true, true},
      {"12,000.00", -60, "已结束", "end", false, false},
      {"0.00", 3600, "已满标", "invest_all", false, false},
      {"0.00", -60, "已满标", "invest_all", false, false},
      {"", 3600, "已满标", "invest_all", false, false},
      {"abc", 3600, "已满标", "invest_all", false, false},
  };
  for (const auto& c : cases) {
    cell_->configCellWithModel(product(c.amount, c.endsIn));
    window_->layoutIfNeeded();
    EXPECT_EQ(status(), c.status) << c.amount << " " << c.endsIn;
    EXPECT_EQ(stamp(), c.stamp) << c.amount << " " << c.endsIn;
    EXPECT_EQ(statusColor(), c.red ? kRed : kGrey) << c.amount << " " << c.endsIn;
    EXPECT_EQ(cell_->isTimerRunning(), c.ticking) << c.amount << " " << c.endsIn;
  }
}

TEST_F(HomeTableViewCell1Test, AnOpenProductCountsDownOnTheClockAndEndsWhenTimeRunsOut) {
  cell_->configCellWithModel(product("500.00", 3));
  // The end is 3 s away; the immediate tick makes it 2, and two advances of 1 s bring it to 1 and
  // then 0, where the status flips.
  EXPECT_EQ(cell_->time(), 2) << "the first tick comes at once";
  EXPECT_EQ(status(), "立即投资");
  EXPECT_EQ(stamp(), "");
  driver().advance(1.0);
  EXPECT_EQ(cell_->time(), 1);
  EXPECT_EQ(status(), "立即投资");
  driver().advance(1.0);
  EXPECT_EQ(cell_->time(), 0);
  EXPECT_EQ(status(), "已结束");
  EXPECT_EQ(stamp(), "end");
  EXPECT_EQ(statusColor(), kGrey);
  EXPECT_FALSE(cell_->isTimerRunning()) << "an ended row needs no more ticks";
}

TEST_F(HomeTableViewCell1Test, TheCountdownStopsWhenTheRowIsReusedOrLeavesTheWindow) {
  cell_->configCellWithModel(product("500.00", 3600));
  ASSERT_TRUE(cell_->isTimerRunning());
  cell_->prepareForReuse();
  EXPECT_FALSE(cell_->isTimerRunning());

  cell_->configCellWithModel(product("500.00", 3600));
  cell_->removeFromSuperview();
  EXPECT_FALSE(cell_->isTimerRunning());
  driver().advance(600);
  const long before = cell_->time();
  driver().advance(5);
  EXPECT_EQ(cell_->time(), before) << "a row out of the window does not tick";

  // Back in the window it picks up from the end time, the ten minutes away included.
  screen_->view()->addSubview(cell_);
  EXPECT_TRUE(cell_->isTimerRunning());
  // Worked out again from the end time: 3600 less 605 s away less the immediate tick is 2994, give
  // or take 1. Carrying on from the value held at removal would give about 3599.
  EXPECT_NEAR(cell_->time(), 3600 - 605 - 1, 1);
}

TEST_F(HomeTableViewCell1Test, TermUnitsAndTexts) {
  struct Case {
    Json unit;
    const char* period;
    const char* want;
  };
  // The order matters: unit 2 is unknown, so the last case expects the 15 天 left by the one before
  // it, and its own period of 9 is not shown.
  const Case cases[] = {{-1, "2", "2 年"},
                        {0, "6", "6 个月"},
                        {1, "30", "30 天"},
                        {"1", "15", "15 天"},
                        {2, "9", "15 天"} /* an unknown unit keeps the previous term */};
  for (const auto& c : cases) {
    auto m = product("100.00", 3600);
    m.period_unit = c.unit;
    m.period = c.period;
    cell_->configCellWithModel(m);
    EXPECT_EQ(cell_->timeValueLabel()->text(), c.want) << c.unit.dump();
  }

  // A rate that comes without a percent sign still gets one from a separate label, and a null
  // minimum amount reads as 0.
  auto m = product("100.00", 3600);
  m.aprStr = "9.6";
  m.min_invest_amount = Json();
  m.investmentAmountStr = "86,500.00";
  cell_->configCellWithModel(m);
  EXPECT_EQ(cell_->earningsValueLabel()->text(), "9.6");
  EXPECT_EQ(cell_->percentLabel()->text(), "%");
  EXPECT_EQ(cell_->investmentLabel()->text(), "0元起投");
  EXPECT_EQ(cell_->remainingAmountValueLabel()->text(), "86,500.00");
  EXPECT_EQ(cell_->liquidityLabel()->text(), "青岚季盈");
}

TEST_F(HomeTableViewCell1Test, FramesFollowTheScreen) {
  // At a width of 320 the side margins are 15: the right badge ends at 269 + 36 = 305, the button
  // spans 15 to 305, and the stamp is centred at (320 - 90) / 2 = 115.
  EXPECT_EQ(cell_->liquidityLabel()->frame(), ui::Rect(15, 17, 160, 20));
  EXPECT_EQ(cell_->investmentLabel()->frame(), ui::Rect(15, 42, 160, 15));
  EXPECT_EQ(cell_->creditBorrowImg()->frame(), ui::Rect(218, 0, 36, 38));
  EXPECT_EQ(cell_->interestImg()->frame(), ui::Rect(269, 0, 36, 38));
  EXPECT_EQ(cell_->countdownButton()->frame(), ui::Rect(15, 210, 290, 40));
  EXPECT_EQ(cell_->stampImg()->frame(), ui::Rect(115, 89, 90, 90));
  EXPECT_FALSE(cell_->interestImg()->backImg()->image()->isPlaceholder()) << "our own badge drawing is found";
}

}  // namespace
