/*
 * Pushes the maintenance notice over a home screen in a navigation stack and checks its scaled
 * layout, its texts and colours, the hotline that dials and the way back. The fixture installs
 * settings with a known hotline before each test and puts the defaults back afterwards. A test
 * must call show() before it uses notice_, because show() builds the stack and waits for the push
 * to end.
 */
#include "shell/SystemMaintenanceViewController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/BuildSettings.h"
#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"

namespace {

class SystemMaintenanceViewControllerTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    auto settings = base::BuildSettings::standinDefaults();
    settings.serviceHotline = "400-123-4567";
    base::BuildSettings::install(settings);
  }
  void TearDown() override {
    // The settings are installed through a static call and outlive the fixture, so the test
    // hotline would otherwise stay in force for later tests in the same process.
    base::BuildSettings::install(base::BuildSettings::standinDefaults());
    AppTest::TearDown();
  }

  // The notice pushed over a home screen, as a navigation stack shows it.
  void show(ui::Size screen = {320, 568}) {
    ui::Screen::main().setSize(screen);
    home_ = ui::ViewController::create();
    navigation_ = ui::NavigationController::create();
    navigation_->setViewControllers({home_});
    showInWindow(navigation_);
    notice_ = SystemMaintenanceViewController::create();
    navigation_->pushViewControllerAnimated(notice_, true);
    driver().runUntilIdle();
    // The push is animated; a second of driver time lets the transition end before frames are read
    // or buttons tapped.
    driver().advance(1);
  }

  std::shared_ptr<ui::ViewController> home_;
  std::shared_ptr<ui::NavigationController> navigation_;
  std::shared_ptr<SystemMaintenanceViewController> notice_;
};

TEST_F(SystemMaintenanceViewControllerTest, LayoutScalesTheDesign) {
  struct Case {
    ui::Size screen;
    ui::Rect illustration;
    double headline, caption, time, hotline;
  };
  // Vertical positions chain in design points (25, 280, 355, 376, 414) scaled by H / 568.
  auto scaled = [](ui::Size s) {
    // Widths follow the screen width and heights the screen height, each with its own factor. For
    // 320x480, x is 1 and y is about 0.845, so the headline moves from 280 to about 236.6.
    const double x = s.width / 320, y = s.height / 568;
    return Case{
        s, ui::Rect((s.width - 179 * x) / 2, 25 * y, 179 * x, 225 * y), 280 * y, 355 * y, 376 * y, 414 * y};
  };
  // The design size is written out as plain numbers, such as (320 - 179) / 2 = 70.5 for the left
  // edge, so one case does not depend on the formula in scaled().
  std::vector<Case> cases = {
      {{320, 568}, ui::Rect(70.5, 25, 179, 225), 280, 355, 376, 414},
      scaled({320, 480}),
      scaled({375, 667}),
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.width << "x" << c.screen.height);
    // Builds a new stack for every size, so no frame is left over from the case before.
    show(c.screen);
    const double w = c.screen.width, y = c.screen.height / 568;
    auto near = [](const ui::Rect& a, const ui::Rect& b) {
      return std::abs(a.origin.x - b.origin.x) < 1e-9 && std::abs(a.origin.y - b.origin.y) < 1e-9 &&
             std::abs(a.width() - b.width()) < 1e-9 && std::abs(a.height() - b.height()) < 1e-9;
    };
    EXPECT_TRUE(near(notice_->illustration()->frame(), c.illustration));
    EXPECT_TRUE(near(notice_->headlineLabel()->frame(), ui::Rect(0, c.headline, w, 50 * y)));
    EXPECT_TRUE(near(notice_->captionLabel()->frame(), ui::Rect(0, c.caption, w, 14 * y)));
    EXPECT_TRUE(near(notice_->timeButton()->frame(), ui::Rect(0, c.time, w, 14 * y)));
    EXPECT_TRUE(near(notice_->phoneButton()->frame(), ui::Rect(0, c.hotline, w, 14 * y)));
    // Font sizes follow the height factor, not the width: 24 points become about 20.3 on a screen
    // 480 high.
    EXPECT_DOUBLE_EQ(notice_->headlineLabel()->font().pointSize(), 24 * y);
    EXPECT_DOUBLE_EQ(notice_->captionLabel()->font().pointSize(), 12 * y);
    // The inset follows the width instead: -20 at 320 and -23.4375 at 375.
    EXPECT_EQ(notice_->timeButton()->imageEdgeInsets().left, -w / 16);
  }
}

TEST_F(SystemMaintenanceViewControllerTest, ShowsTheNoticeWithTheHotlineFromTheSettings) {
  show();
  EXPECT_EQ(notice_->title(), "系统维护中");
  for (const char* text : {"系统维护中...", "预计可访问时间", "19:45"})
    EXPECT_TRUE(driver().showsText(text)) << text;
  EXPECT_EQ(notice_->headlineLabel()->textColor(), ui::Color::rgb255(191, 46, 46));
  EXPECT_EQ(notice_->captionLabel()->textColor(), ui::Color::rgb255(170, 169, 169));
  EXPECT_EQ(notice_->illustration()->image()->renderingMode(), ui::Image::RenderingMode::alwaysOriginal);
  EXPECT_TRUE(ui::Image::hasNamed("xiaoren"));
  EXPECT_TRUE(ui::Image::hasNamed("yujishijain"));

  auto title = notice_->phoneButton()->attributedTitleForState(ui::ControlState::normal);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->string(), "详情请拨打热线：400-123-4567");
  auto runs = title->runs();
  // Two runs, because the prompt and the number have different colours within one title.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].attributes.color, ui::Color::rgb255(34, 34, 34));
  EXPECT_EQ(runs[1].attributes.color, ui::Color::rgb255(34, 104, 190));
  // The number is plain ASCII, so its 12 bytes are also 12 characters and size() can be compared
  // with the run's length.
  EXPECT_EQ(runs[1].range.length, std::string("400-123-4567").size());
}

TEST_F(SystemMaintenanceViewControllerTest, OnlyTheHotlineLineDials) {
  show();
  auto& application = ui::Application::shared();
  // The tap has to land, or the empty list below would prove nothing.
  EXPECT_TRUE(driver().tap(notice_->timeButton()));
  EXPECT_TRUE(application.openedURLs().empty());
  EXPECT_TRUE(driver().tap(notice_->phoneButton()));
  EXPECT_EQ(application.openedURLs(), std::vector<std::string>{"tel://400-123-4567"});
}

TEST_F(SystemMaintenanceViewControllerTest, BackButtonPops) {
  show();
  ASSERT_EQ(driver().topController(), notice_);
  EXPECT_TRUE(driver().tap(notice_->leftButton()));
  driver().advance(1);
  EXPECT_EQ(driver().topController(), home_);
}

}  // namespace
