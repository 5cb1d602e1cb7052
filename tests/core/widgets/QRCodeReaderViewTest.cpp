/*
 * Checks a scanning overlay: a clear window framed by four dark masks, a border, corner marks and
 * a prompt, with a line that sweeps down the window. A test sets the main screen's size, creates
 * the overlay, starts the line and then moves the clock by whole ticks of 0.02 seconds to read the
 * line's position. Whether a tick restarts the line from the top or moves it on depends on a mark
 * shared by the line views, so the fixture resets that mark before each test.
 */
#include "core/widgets/QRCodeReaderView.h"

#include <gtest/gtest.h>

#include "core/widgets/QRCodeReaderAanimationLineView.h"
#include "core/widgets/QRCodeReaderMaskView.h"
#include "platform/base/RunLoop.h"
#include "platform/testing/AppTest.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace {

// Geometry in single precision, as the overlay computes it, compared to a thousandth of a point.
constexpr double kNear = 1e-3;

void expectRectNear(const ui::Rect& actual, const ui::Rect& expected, const char* what) {
  EXPECT_NEAR(actual.x(), expected.x(), kNear) << what;
  EXPECT_NEAR(actual.y(), expected.y(), kNear) << what;
  EXPECT_NEAR(actual.width(), expected.width(), kNear) << what;
  EXPECT_NEAR(actual.height(), expected.height(), kNear) << what;
}

class QRCodeReaderViewTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The mark is static and would otherwise carry over from the test that ran before.
    QRCodeReaderAanimationLineView::resetSharedStateForTesting();
  }

  void make(ui::Size screen) {
    // The size must be set before the overlay is created, because its geometry is worked out from
    // the screen and not from a frame passed in.
    ui::Screen::main().setSize(screen);
    overlay_ = QRCodeReaderView::create();
  }

  // Starts the line and keeps the clock half a tick off the ticks, so each advance fires whole ticks.
  void start() {
    overlay_->startScanning();
    // Ticks fall at 0.02, 0.04 and so on, while the test reads at 0.01, 0.03, 0.05. A rounding
    // error in the summed time therefore cannot add or lose a tick.
    driver().advance(0.01);
  }
  void ticks(int n) { driver().advance(0.02 * n); }
  double lineTop() { return overlay_->animationLine()->frame().y(); }

  std::shared_ptr<QRCodeReaderView> overlay_;
};

TEST_F(QRCodeReaderViewTest, WindowMasksBorderCornersAndPromptFollowTheScreenSize) {
  struct Case {
    ui::Size screen;
    double side, top, bottom, strip;
  };
  // The side is 0.72 of the screen's width, and the window's centre lies 30 points above the
  // screen's. For 320 by 568: side 230.4, top 284 - 115.2 - 30 = 138.8, bottom 138.8 + 230.4 =
  // 369.2, strip (320 - 230.4) / 2 = 44.8.
  const Case cases[] = {
      {{320, 480}, 230.4, 94.8, 325.2, 44.8},
      {{320, 568}, 230.4, 138.8, 369.2, 44.8},
      {{375, 667}, 270, 168.5, 438.5, 52.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen);
    make(c.screen);
    const double w = c.screen.width, h = c.screen.height, s = c.side, t = c.top, b = c.bottom, l = c.strip;
    EXPECT_NEAR(overlay_->readerViewSideLength(), s, kNear);
    EXPECT_NEAR(overlay_->animationLineMinY(), t, kNear);
    EXPECT_NEAR(overlay_->animationLineMaxY(), b, kNear);
    EXPECT_EQ(overlay_->frame(), ui::Rect()) << "init gives a zero frame";

    const auto& views = overlay_->subviews();
    ASSERT_EQ(views.size(), 11u);
    auto line = std::dynamic_pointer_cast<QRCodeReaderAanimationLineView>(views[0]);
    ASSERT_TRUE(line) << "the line lies beneath the masks";
    // The line keeps y 0 until its first tick. Its height scales with the window: 230.4 * 12 / 320
    // = 8.64.
    expectRectNear(line->frame(), {l, 0, s, s * 12 / w}, "line");
    EXPECT_NEAR(line->minY(), t, kNear);
    EXPECT_NEAR(line->maxY(), b, kNear);

    // Top, left, right, bottom. They meet without overlapping, since an overlap of two
    // half-transparent views would show as a darker band.
    const ui::Rect masks[] = {{0, 0, w, t}, {0, t, l, s}, {w - l, t, l, s}, {0, b, w, h - b}};
    for (int i = 0; i < 4; ++i) {
      auto mask = std::dynamic_pointer_cast<QRCodeReaderMaskView>(views[1 + static_cast<std::size_t>(i)]);
      ASSERT_TRUE(mask);
      expectRectNear(mask->frame(), masks[i], "mask");
      EXPECT_EQ(mask->alpha(), 0.5);
      EXPECT_EQ(mask->backgroundColor(), ui::Color::blackColor());
    }

    const auto& border = views[5];
    // The frame reaches half a point past the window at the sides and one point above and below.
    expectRectNear(border->frame(), {l - 0.5, t - 1, s + 1, s + 2}, "border");
    EXPECT_EQ(border->layer().borderWidth(), 1);
    EXPECT_EQ(border->layer().borderColor(), ui::Color::whiteColor());

    struct Corner {
      const char* name;
      bool right, bottom;
    };
    const Corner corners[] = {{"QRCodeTopLeft", false, false},
                              {"QRCodeTopRight", true, false},
                              {"QRCodeBottomLeft", false, true},
                              {"QRCodeBottomRight", true, true}};
    for (int i = 0; i < 4; ++i) {
      auto mark = std::dynamic_pointer_cast<ui::ImageView>(views[6 + static_cast<std::size_t>(i)]);
      ASSERT_TRUE(mark && mark->image());
      EXPECT_EQ(mark->image()->name(), corners[i].name);
      EXPECT_FALSE(mark->image()->isPlaceholder()) << corners[i].name;
      const ui::Size size = mark->image()->size();
      // Marks stand slightly outside the window: one point at the left, right and top, two points
      // at the bottom.
      const double x = corners[i].right ? w - l - size.width + 1 : l - 1;
      const double y = corners[i].bottom ? b - size.height + 2 : t - 1;
      expectRectNear(mark->frame(), {x, y, size.width, size.height}, corners[i].name);
    }

    auto prompt = std::dynamic_pointer_cast<ui::Label>(views[10]);
    ASSERT_TRUE(prompt);
    expectRectNear(prompt->frame(), {l, b + 25, s, 20}, "prompt");
    EXPECT_EQ(prompt->text(), "将二维码置于框内, 即可自动扫描");
    EXPECT_EQ(prompt->font(), ui::Font::boldSystemFontOfSize(13));
    EXPECT_EQ(prompt->textColor(), ui::Color::whiteColor());
    EXPECT_EQ(prompt->textAlignment(), ui::TextAlignment::center);
  }
}

TEST_F(QRCodeReaderViewTest, LineRestsAtTheTopUntilTheFirstTickThenSweepsTwoPointsATick) {
  make({320, 568});
  EXPECT_EQ(lineTop(), 0);
  EXPECT_FALSE(overlay_->animationLine()->image()->isPlaceholder());
  start();
  EXPECT_EQ(lineTop(), 0);
  ticks(1);
  EXPECT_NEAR(lineTop(), 138.8 + 2, kNear) << "the first tick moves to the window's top and on 2 points";
  ticks(9);
  EXPECT_NEAR(lineTop(), 138.8 + 20, kNear);
}

TEST_F(QRCodeReaderViewTest, LineJumpsBackToTheTopTwelvePointsAboveTheBottom) {
  make({375, 667});  // the window's side less 12 is a whole number of steps here
  start();
  // 129 steps of 2 points make 258 = 270 - 12, so the line stands exactly on the threshold, at
  // 426.5. The next tick goes to the top without adding a step, and the one after it adds 2 again.
  ticks(129);
  EXPECT_NEAR(lineTop(), 438.5 - 12, kNear);
  ticks(1);
  EXPECT_NEAR(lineTop(), 168.5, kNear);
  ticks(1);
  EXPECT_NEAR(lineTop(), 168.5 + 2, kNear);
}

TEST_F(QRCodeReaderViewTest, LinePassingTheThresholdBetweenStepsAlsoJumpsBack) {
  make({320, 568});
  start();
  // After 109 ticks the line is at 356.8, still short of 357.2, so it takes one more full step to
  // 358.8. The tick after that finds it past the threshold.
  ticks(110);  // 138.8 + 220 lies past 369.2 - 12
  EXPECT_NEAR(lineTop(), 138.8 + 220, kNear);
  ticks(1);
  EXPECT_NEAR(lineTop(), 138.8, kNear);
}

TEST_F(QRCodeReaderViewTest, StoppedLineStaysWhereItIsAndResumesFromThere) {
  make({320, 568});
  overlay_->stopScanning();  // nothing runs yet: nothing happens
  EXPECT_FALSE(overlay_->isScanning());
  start();
  EXPECT_TRUE(overlay_->isScanning());
  ticks(5);
  overlay_->stopScanning();
  EXPECT_FALSE(overlay_->isScanning());
  ticks(50);
  EXPECT_NEAR(lineTop(), 138.8 + 10, kNear);
  // The stop left the shared mark alone, so the next tick adds 2 to the resting place instead of
  // restarting at the top.
  start();
  ticks(1);
  EXPECT_NEAR(lineTop(), 138.8 + 12, kNear);
}

TEST_F(QRCodeReaderViewTest, StartingTwiceKeepsOneTimer) {
  make({320, 568});
  overlay_->startScanning();
  start();
  ticks(3);
  // A second timer would have doubled the way to 12 points.
  EXPECT_NEAR(lineTop(), 138.8 + 6, kNear);
}

TEST_F(QRCodeReaderViewTest, LineAboveItsRangeWaitsOneTickBeforeRestarting) {
  // The line is driven without a timer here: one call to startAnimation does the work of one tick,
  // within a range of 50 to 150.
  auto line = QRCodeReaderAanimationLineView::create(ui::Rect(0, 0, 100, 4), 50, 150);
  line->startAnimation();  // the shared mark is set when the program starts
  EXPECT_EQ(line->frame().y(), 52);
  // 10 is less than the minimum of 50. The first call has already used up the mark, so this call
  // leaves the frame alone and sets the mark, and the third call restarts at 50 + 2.
  line->setFrame(ui::Rect(0, 10, 100, 4));
  line->startAnimation();  // above the range: only the mark turns
  EXPECT_EQ(line->frame().y(), 10);
  EXPECT_TRUE(QRCodeReaderAanimationLineView::restartsFromTop());
  line->startAnimation();
  EXPECT_EQ(line->frame().y(), 52);
}

TEST_F(QRCodeReaderViewTest, OverlayGoneStopsItsTimer) {
  make({320, 568});
  std::weak_ptr<QRCodeReaderView> weak = overlay_;
  start();
  // Drops the fixture's owning pointer while the timer runs. The overlay can expire only if its
  // timer does not own it.
  overlay_.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_LT(base::RunLoop::main().nextTimerDelay(), 0) << "no timer left behind";
}

}  // namespace
