/*
 * Checks the bar that shows a load's progress by sliding a full-width strip into a clipped view. A
 * rising value creeps slowly towards its target, 1 runs to the end in half a second and then fades
 * out, and a lower or unanimated value jumps. Most tests keep the bar out of a window and read the
 * layer's animations; the last two put it in one, where the view itself moves frame by frame. Time
 * passes only through driver().advance(), so positions can be checked at exact moments.
 */
#include "shell/YHWebViewProgressView.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/RunLoop.h"
#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/web/WebView.h"
#include "shell/YHWebViewProgress.h"

namespace {

constexpr double kWidth = 320;
// Tolerance in points for positions; the same number also serves for seconds and for shares of the
// width.
constexpr double kNear = 1e-3;

class YHWebViewProgressViewTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    bar_ = YHWebViewProgressView::create(ui::Rect(0, 0, kWidth, 4));
  }

  // Where the bar's centre stands for a value.
  static double centreX(double progress) { return progress * kWidth - kWidth / 2; }
  // The place seen on screen in mid-animation, which can differ from the view's own centre.
  double shownX() const { return bar_->presentationPosition().x; }
  // Null when no move is attached, which tests use to show that a value jumped. Ask again after
  // each new value, since the animation may have been replaced.
  const ui::LayerAnimation* move() const {
    return bar_->progressBarView()->layer().animationForKey(YHWebViewProgressView::kPositionAnimationKey);
  }

  std::shared_ptr<YHWebViewProgressView> bar_;
};

TEST_F(YHWebViewProgressViewTest, StartsEmptyWithTheBarOutsideTheClippedView) {
  EXPECT_EQ(bar_->progress(), 0.0f);
  // At zero the strip lies one full width to the left, so only the clipping checked next keeps it
  // out of sight.
  EXPECT_EQ(bar_->progressBarView()->frame(), ui::Rect(-kWidth, 0, kWidth, 4));
  EXPECT_TRUE(bar_->clipsToBounds());
  EXPECT_FALSE(bar_->isUserInteractionEnabled());
  EXPECT_EQ(bar_->autoresizingMask(), ui::Autoresizing::flexibleWidth);
  EXPECT_EQ(bar_->progressBarView()->autoresizingMask(),
            ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  EXPECT_EQ(bar_->barAnimationDuration(), 0.5);
  EXPECT_EQ(bar_->fadeAnimationDuration(), 0.27);
  EXPECT_FALSE(bar_->isWkWebView());
}

TEST_F(YHWebViewProgressViewTest, BarTakesTheWindowTintOrItsOwnBlue) {
  EXPECT_EQ(bar_->progressBarColor(), ui::Color::rgb255(22, 126, 251)) << "no window yet";
  auto window = showInWindow(ui::ViewController::create());
  window->setTintColor(ui::Color::rgb255(10, 20, 30));
  // Uses a new bar, made after the window got its tint, because bar_ was created before there was
  // a window.
  EXPECT_EQ(YHWebViewProgressView::create(ui::Rect(0, 0, kWidth, 4))->progressBarColor(),
            ui::Color::rgb255(10, 20, 30));
  bar_->setProgressBarColor(ui::Color::rgb255(144, 238, 144));
  EXPECT_EQ(bar_->progressBarView()->backgroundColor(), ui::Color::rgb255(144, 238, 144));
}

TEST_F(YHWebViewProgressViewTest, FirstValueCreepsNinetyPercentOfTheWayInThreeTenthsOfItsTime) {
  bar_->setProgressAnimated(0.7f, true);
  ASSERT_TRUE(move());
  // The time is 18 seconds per unit of progress: 0.7 * 18 = 12.6. The first key frame comes at
  // three tenths of that, 3.78 seconds.
  EXPECT_NEAR(move()->duration, 12.6, kNear);
  EXPECT_EQ(bar_->progressBarView()->alpha(), 1.0);
  EXPECT_NEAR(bar_->progressBarView()->center().x, centreX(0.7), kNear) << "the model is at the value";

  // The way goes from -160 to 64, 224 points. Ninety percent of it is 201.6, so the strip's centre
  // should stand near 41.6 at the first key frame.
  const double start = centreX(0), target = centreX(0.7);
  EXPECT_NEAR(shownX(), start, kNear);
  driver().advance(1.0);
  const double early = shownX();
  EXPECT_GT(early, start);
  driver().advance(2.78);  // 3.78 seconds: the first key frame
  // The clock's seconds near 1.7e9 and the single-precision duration leave a hundredth of a point.
  EXPECT_NEAR(shownX(), start + 0.9 * (target - start), 0.01);
  EXPECT_GT(shownX(), early);
  driver().advance(4);
  // 7.78 seconds have passed, well beyond the fast part, and the strip is still short of its
  // value.
  EXPECT_LT(shownX(), target);
  driver().advance(12.6 - 7.78);
  EXPECT_NEAR(shownX(), target, kNear);
  EXPECT_EQ(bar_->progress(), 0.7f);
}

TEST_F(YHWebViewProgressViewTest, NewValueCreepsOnFromWhereTheBarShowsNow) {
  bar_->setProgressAnimated(0.7f, true);
  driver().advance(2);
  // Taken before the new value is set, as the place where the next move has to begin.
  const double shown = shownX();
  bar_->setProgressAnimated(0.9f, true);
  ASSERT_TRUE(move());
  // The three key frames are the start, the point ninety percent of the way, and the target.
  ASSERT_EQ(move()->values.size(), 3u);
  EXPECT_NEAR(move()->values[0], shown, kNear);
  EXPECT_NEAR(move()->values[2], centreX(0.9), kNear);
  // The time comes from the difference of the two values, 0.2 * 18 = 3.6 seconds, and not from the
  // longer way that the strip still has to go.
  EXPECT_NEAR(move()->duration, (0.9f - 0.7f) * 18.0, kNear);
  EXPECT_NEAR(shownX(), shown, kNear) << "no jump";
}

TEST_F(YHWebViewProgressViewTest, CompletionRunsToTheEndThenFadesOutAndForgetsTheValue) {
  bar_->setProgressAnimated(0.7f, true);
  driver().advance(5);
  const double shown = shownX();
  bar_->setProgressAnimated(1.0f, true);
  ASSERT_TRUE(move());
  // The final run is a plain move with two ends, not the key frames of a creep, so it sets
  // fromValue and toValue.
  ASSERT_TRUE(move()->fromValue && move()->toValue);
  EXPECT_NEAR(*move()->fromValue, shown, kNear);
  EXPECT_NEAR(*move()->toValue, centreX(1.0), kNear);
  EXPECT_EQ(move()->duration, 0.5);
  EXPECT_EQ(bar_->progress(), 1.0f);

  driver().advance(0.25);
  EXPECT_GT(shownX(), shown);
  EXPECT_LT(shownX(), centreX(1.0));
  EXPECT_EQ(bar_->progressBarView()->alpha(), 1.0);
  // Completes the half second. The end of the run resets the value to 0 and starts the fade.
  driver().advance(0.25);
  EXPECT_EQ(bar_->progress(), 0.0f);
  // Outside a window the alpha reads 0 at once and the fade exists only as a layer animation. In a
  // window the alpha itself falls step by step, as the last two tests check.
  EXPECT_EQ(bar_->progressBarView()->alpha(), 0.0);
  const auto* fade =
      bar_->progressBarView()->layer().animationForKey(YHWebViewProgressView::kOpacityAnimationKey);
  ASSERT_TRUE(fade);
  EXPECT_EQ(fade->keyPath, "opacity");
  EXPECT_EQ(fade->fromValue, 1.0);
  EXPECT_EQ(fade->toValue, 0.0);
  EXPECT_EQ(fade->duration, 0.27);

  // The next load fades the bar in again.
  bar_->setProgressAnimated(0.7f, true);
  EXPECT_EQ(bar_->progressBarView()->alpha(), 1.0);
}

TEST_F(YHWebViewProgressViewTest, NextLoadDuringTheFinalRunKeepsTheBarShowing) {
  bar_->setProgressAnimated(1.0f, true);
  // Leaves 0.4 seconds of the final run still to go when the next load begins.
  driver().advance(0.1);
  bar_->setProgressAnimated(0.0f, true);
  bar_->setProgressAnimated(0.7f, true);
  // Passes the moment at which the first run would have ended. Its ending must no longer reset the
  // value or start a fade, since both would hit the new load.
  driver().advance(0.5);
  EXPECT_EQ(bar_->progress(), 0.7f);
  EXPECT_EQ(bar_->progressBarView()->alpha(), 1.0);
  EXPECT_FALSE(bar_->progressBarView()->layer().animationForKey(YHWebViewProgressView::kOpacityAnimationKey));
}

TEST_F(YHWebViewProgressViewTest, LowerValueOrNoAnimationMovesAtOnce) {
  struct Case {
    const char* name;
    float first;
    float second;
    bool animated;
  };
  // The first case asks for animation and still gets none, because the bar never creeps backwards.
  const Case cases[] = {
      {"lower value", 0.8f, 0.5f, true},
      {"not animated", 0.3f, 0.6f, false},
      {"back to zero at once", 0.6f, 0.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new bar for each case, so no move or value is left from the one before.
    bar_ = YHWebViewProgressView::create(ui::Rect(0, 0, kWidth, 4));
    bar_->setProgress(c.first);
    EXPECT_FALSE(move()) << "setProgress does not animate";
    bar_->setProgressAnimated(c.second, c.animated);
    EXPECT_FALSE(move());
    EXPECT_NEAR(bar_->progressBarView()->center().x, centreX(c.second), kNear);
    EXPECT_NEAR(shownX(), centreX(c.second), kNear);
    EXPECT_EQ(bar_->progress(), c.second);
  }
}

// The web-page screens' wiring: the bar along the top of the page, the estimator between web view and
// screen.
TEST_F(YHWebViewProgressViewTest, PageLoadShowsCreepThenFinalRunThenFadesOut) {
  auto screen = ui::ViewController::create();
  auto window = showInWindow(screen);
  auto webView = ui::WebView::create(screen->view()->bounds());
  screen->view()->addSubview(webView);
  auto bar = YHWebViewProgressView::create(ui::Rect(0, 0, kWidth, 4));
  bar->setProgressBarColor(ui::Color::rgb255(144, 238, 144));
  screen->view()->addSubview(bar);
  auto estimator = YHWebViewProgress::create();
  // No screen is set behind the estimator, which then allows the navigation by itself.
  estimator->setProgressView(bar);
  webView->setDelegate(estimator);

  webView->loadHTMLStringBaseURL("<html><body>notice</body></html>",
                                 ui::URL::URLWithString("http://127.0.0.1:1/notice"));
  ASSERT_TRUE(driver().runUntilIdle());
  EXPECT_EQ(estimator->progress(), 1.0f);
  // The load has ended but the driver's clock has not been advanced, so the final run is still
  // under way and the value is not yet reset.
  EXPECT_EQ(bar->progress(), 1.0f);
  EXPECT_EQ(bar->progressBarView()->alpha(), 1.0);
  driver().advance(0.5);
  EXPECT_EQ(bar->progress(), 0.0f);
  // progress() is already 0 while the strip still stands at the end, so the two must be read
  // separately.
  EXPECT_NEAR(bar->shownProgress(), 1.0, kNear) << "the bar ran to the end";
  EXPECT_GT(bar->progressBarView()->alpha(), 0.9) << "and fades from there";
  driver().advance(0.27);
  EXPECT_EQ(bar->progressBarView()->alpha(), 0.0);
  EXPECT_EQ(estimator->progress(), 1.0f) << "the estimate stays complete while the bar forgets";
}

// On screen the bar view itself moves: it creeps, runs to the end and fades out frame by frame.
TEST_F(YHWebViewProgressViewTest, InAWindowTheBarCreepsRunsToTheEndAndFadesFrameByFrame) {
  auto screen = ui::ViewController::create();
  showInWindow(screen);
  screen->view()->addSubview(bar_);
  const auto shown = [&] { return bar_->shownProgress(); };
  // Within one display frame of where the move stands.
  const double frame = 0.01;

  bar_->setProgressAnimated(0.7f, true);
  EXPECT_NEAR(shown(), 0.0, kNear) << "the bar starts from nothing, not at its value";
  EXPECT_EQ(bar_->progressBarView()->alpha(), 1.0);
  struct Sample {
    double at;  // seconds since the value was given
    double low, high;
  };
  // Ninety percent of the way in the first 3.78 seconds, then slowly on to the value.
  const Sample creep[] = {{0.5, 0.01, 0.4},
                          {1.5, 0.2, 0.6},
                          {3.78, 0.63 - frame, 0.63 + frame},
                          {8.0, 0.64, 0.7},
                          {12.6, 0.7 - frame, 0.7 + frame}};
  double now = 0;
  double last = 0;
  for (const auto& p : creep) {
    // The samples hold times since the start, so only the difference to the last one is advanced.
    driver().advance(p.at - now);
    now = p.at;
    EXPECT_GE(shown(), p.low) << p.at;
    EXPECT_LE(shown(), p.high) << p.at;
    // Strictly greater than the last sample, so the strip may neither stop nor step back before it
    // reaches its value.
    EXPECT_GT(shown(), last) << p.at;
    // In a window the view's own centre follows the shown position, whereas outside one it stands
    // at the target from the start.
    EXPECT_NEAR(bar_->progressBarView()->center().x, bar_->presentationPosition().x, kWidth * frame) << p.at;
    last = shown();
  }
  driver().advance(1);
  EXPECT_NEAR(shown(), 0.7, kNear) << "the bar rests at its value";

  bar_->setProgressAnimated(1.0f, true);
  driver().advance(0.25);
  EXPECT_GT(shown(), 0.7);
  EXPECT_LT(shown(), 1.0);
  driver().advance(0.25);
  EXPECT_NEAR(shown(), 1.0, kNear);
  EXPECT_GT(bar_->progressBarView()->alpha(), 0.9);
  // Half of the 0.27 second fade, so the alpha has to be somewhere in the middle.
  driver().advance(0.135);
  EXPECT_GT(bar_->progressBarView()->alpha(), 0.1);
  EXPECT_LT(bar_->progressBarView()->alpha(), 0.9);
  driver().advance(0.135);
  EXPECT_EQ(bar_->progressBarView()->alpha(), 0.0) << "hidden once the fade is over";
  // A negative delay means that no timer is waiting. A frame timer left running would keep the
  // main loop busy after the bar is hidden.
  EXPECT_LT(base::RunLoop::main().nextTimerDelay(), 0) << "no frame timer runs once the bar rests";
}

}  // namespace
