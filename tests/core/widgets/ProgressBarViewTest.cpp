/*
 * Checks a progress ring: how values are limited, how the arc is laid out and animated, what its
 * delegate hears and what is painted. A new value reaches the arc's path and starts its animation
 * in a layout pass, so most tests set a value, force a pass and then advance the driver's clock to
 * play the animation. The later tests look at painted pixels, and the last compares a picture with
 * a stored reference.
 */
#include "core/widgets/ProgressBarView.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/Painter.h"
#include "platform/testing/AppTest.h"
#include "platform/testing/ImageCompare.h"
#include "platform/ui/controllers/ViewController.h"
#include "support/DamageCheck.h"

namespace {

// Takes the name without its extension: "progress_ring" becomes progress_ring.png in the directory
// given by the QINGLAN_GOLDEN_DIR macro.
std::string golden(const std::string& name) {
  return (std::filesystem::path(QINGLAN_GOLDEN_DIR) / (name + ".png")).string();
}

// Puts starts and stops into one list, so that tests can check their order relative to each other
// as well as their number.
class RecordingDelegate : public ProgressBarViewDelegate {
 public:
  void animationDidStart(ProgressBarView&) override { events.push_back("start"); }
  void animationDidStopFinished(ProgressBarView&, bool finished) override {
    events.push_back(finished ? "stop finished" : "stop early");
  }
  std::vector<std::string> events;
};

class ProgressBarViewTest : public testing::AppTest {
 protected:
  // The ring of the combined product list's row: 60 by 60, arc and circle 4 wide, a grey circle.
  std::shared_ptr<ProgressBarView> showRing() {
    auto screen = ui::ViewController::create();
    auto ring = ProgressBarView::create(ui::Rect(232, 10, 60, 60));
    ring->setBackgroundColor(ui::Color::clearColor());
    ring->setProgressBarArcWidth(4);
    ring->setWrapperArcWidth(4);
    ring->setWrapperColor(ui::Color::rgb255(196, 196, 196));
    screen->view()->addSubview(ring);
    showInWindow(screen);
    return ring;
  }
};

// Every setter of what the ring shows marks it for the window's repaint.
TEST_F(ProgressBarViewTest, EachChangeOfWhatTheRingShowsIsMarkedForRepaint) {
  struct Case {
    const char* what;
    std::function<void(ProgressBarView&)> change;
  };
  // Each change departs from what the ring already shows, such as an arc width from 4 to 12 or
  // progress from 0.5 to 0.8. A setter given the current value would change no pixels and prove
  // nothing.
  const Case cases[] = {
      {"arc colour", [](ProgressBarView& r) { r.setProgressBarColor(ui::Color::rgb255(191, 46, 46)); }},
      {"circle colour", [](ProgressBarView& r) { r.setWrapperColor(ui::Color::rgb255(0, 90, 200)); }},
      {"arc shadow", [](ProgressBarView& r) { r.setProgressBarShadowOpacity(1); }},
      {"arc width", [](ProgressBarView& r) { r.setProgressBarArcWidth(12); }},
      {"circle width", [](ProgressBarView& r) { r.setWrapperArcWidth(1); }},
      {"progress",
       [this](ProgressBarView& r) {
         // Progress appears through an animation, so the clock is advanced within the change
         // itself; 1 second outlasts the half-second duration.
         r.setCurrentProgress(0.8);
         driver().advance(1);
       }},
  };
  const ui::View::DamageTracking tracking;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new ring for every case keeps one change from carrying over into the next.
    auto ring = showRing();
    ring->setProgressBarColor(ui::Color::rgb255(40, 40, 40));
    ring->run(0.5);
    // Lets the first animation finish, so that the ring is at rest and what follows is due to the
    // change under test.
    driver().advance(1);
    EXPECT_EQ(support::damageMissAfter([&] { c.change(*ring); }), "");
  }
}

TEST_F(ProgressBarViewTest, StartsWhiteAndThinWithHalfSecondAnimationsAndNoProgress) {
  // Made directly and not through showRing(), which replaces the default widths and circle colour
  // checked here.
  auto ring = ProgressBarView::create(ui::Rect(0, 0, 60, 60));
  EXPECT_EQ(ring->progressBarColor(), ui::Color::whiteColor());
  EXPECT_EQ(ring->wrapperColor(), ui::Color::whiteColor());
  EXPECT_EQ(ring->progressBarShadowOpacity(), 0.1);
  EXPECT_EQ(ring->progressBarArcWidth(), 2);
  EXPECT_EQ(ring->wrapperArcWidth(), 1);
  EXPECT_EQ(ring->duration(), 0.5);
  EXPECT_EQ(ring->currentProgress(), 0);
  EXPECT_EQ(ring->lastProgress(), 0);
  EXPECT_EQ(ring->delegate(), nullptr);
}

TEST_F(ProgressBarViewTest, RingRunsClockwiseFromTheTopOverTheShareOfTheCircle) {
  auto ring = showRing();
  for (double progress : {0.25, 0.5, 1.0}) {
    ring->setCurrentProgress(progress);
    ring->setNeedsLayout();
    ring->layoutIfNeeded();
    auto path = ring->shapeLayer()->path();
    ASSERT_TRUE(path.has_value()) << progress;
    EXPECT_EQ(path->center, (ui::Point{30, 30}));
    // Half the line width is taken off the radius, 30 - 2 = 28, so the outer edge of the stroke
    // meets the edge of the view and is not cut off.
    EXPECT_EQ(path->radius, 30 - 4 / 2.0);
    EXPECT_EQ(path->startAngle, -M_PI / 2);
    // Angles count clockwise from three o'clock, and the arc starts a quarter turn earlier, at the
    // top. Progress 0.25 ends at 0, 0.5 at π/2 (the bottom) and 1.0 at 3π/2, a full turn from the
    // start.
    EXPECT_DOUBLE_EQ(path->endAngle, 2 * M_PI * progress - M_PI / 2) << progress;
    EXPECT_TRUE(path->clockwise);
  }
  EXPECT_EQ(ring->shapeLayer()->lineWidth(), 4);
  EXPECT_EQ(ring->shapeLayer()->lineJoin(), ui::LineJoin::bevel);
}

TEST_F(ProgressBarViewTest, RunKeepsTheValueWithinZeroAndOne) {
  struct Case {
    double value, want;
  };
  // NaN needs its own case because each ordered comparison with it is false, so a plain range
  // check could let it through. It has to become 0.
  const Case cases[] = {{1.7, 1}, {-0.2, 0}, {0.4, 0.4}, {NAN, 0}};
  auto ring = showRing();
  for (const auto& c : cases) {
    // Clears a pending layout first, so that needsLayout() below can be put down to run().
    ring->layoutIfNeeded();
    ring->run(c.value);
    EXPECT_EQ(ring->currentProgress(), c.want) << c.value;
    EXPECT_TRUE(ring->needsLayout()) << c.value;
  }
}

TEST_F(ProgressBarViewTest, AfterPauseRunOnlyResumesAndDropsTheValue) {
  auto ring = showRing();
  ring->run(0.3);
  ring->pause();
  EXPECT_EQ(ring->shapeLayer()->speed(), 0);
  // On a paused ring this call is spent on setting the layer's speed back to 1 and its 0.9 is
  // discarded. It takes a second call to move the value.
  ring->run(0.9);
  EXPECT_EQ(ring->currentProgress(), 0.3);
  EXPECT_EQ(ring->shapeLayer()->speed(), 1);
  ring->run(0.9);
  EXPECT_EQ(ring->currentProgress(), 0.9);
}

TEST_F(ProgressBarViewTest, ResetGoesBackToZeroWithoutALayoutPass) {
  auto ring = showRing();
  ring->run(0.5);
  // Clears the request for layout that run() left behind; otherwise the check below could not tell
  // whether reset() had made one.
  ring->layoutIfNeeded();
  ring->reset();
  EXPECT_EQ(ring->currentProgress(), 0);
  EXPECT_FALSE(ring->needsLayout());
}

TEST_F(ProgressBarViewTest, FromPointThreeToPointSixTheStrokeGrowsFromHalfOfTheNewArc) {
  auto ring = showRing();
  auto delegate = std::make_shared<RecordingDelegate>();
  ring->setDelegate(delegate);
  ring->setCurrentProgress(0.3);
  ring->setNeedsLayout();
  ring->layoutIfNeeded();
  // Plays the first animation to its end, and the events are then cleared, so that what is
  // recorded later belongs to the second one.
  driver().advance(ring->duration());
  delegate->events.clear();

  ring->setCurrentProgress(0.6);
  ring->setNeedsLayout();
  ring->layoutIfNeeded();
  const auto* grow = ring->shapeLayer()->layer().animationForKey(ProgressBarView::kAnimationKey);
  ASSERT_NE(grow, nullptr);
  EXPECT_EQ(grow->keyPath, "strokeEnd");
  // The path already covers the new arc to 0.6, and strokeEnd is a fraction of that path. Starting
  // at 0.3 / 0.6 = 0.5 makes the stroke begin where the old arc ended, without a jump.
  EXPECT_DOUBLE_EQ(*grow->fromValue, 0.5);
  EXPECT_EQ(grow->toValue, 1);
  EXPECT_EQ(grow->duration, 0.5);
  // The last progress is brought up to date in the layout pass, before the animation has played.
  EXPECT_EQ(ring->lastProgress(), 0.6);

  // Runs what is due without advancing the clock by the duration, so the start is reported and the
  // stop is not yet.
  driver().runUntilIdle();
  EXPECT_EQ(delegate->events, std::vector<std::string>{"start"});
  driver().advance(0.5);
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "stop finished"}));
}

TEST_F(ProgressBarViewTest, ALayoutPassWithTheSameValueStartsNoAnimation) {
  auto ring = showRing();
  ring->setCurrentProgress(0.4);
  ring->setNeedsLayout();
  ring->layoutIfNeeded();
  // Outlasts the first animation, so an animation found after the next pass could only be a new
  // one.
  driver().advance(1);
  ring->setNeedsLayout();
  ring->layoutIfNeeded();
  EXPECT_EQ(ring->shapeLayer()->layer().animationForKey(ProgressBarView::kAnimationKey), nullptr);
  EXPECT_EQ(ring->currentProgress(), 0.4) << "a pass does not move the value";
}

TEST_F(ProgressBarViewTest, ANewValueReplacesARunningAnimationWhichStopsEarly) {
  auto ring = showRing();
  auto delegate = std::make_shared<RecordingDelegate>();
  ring->setDelegate(delegate);
  ring->run(0.2);
  ring->layoutIfNeeded();
  ring->run(0.8);
  ring->layoutIfNeeded();
  driver().advance(0.5);
  // The loop does not run between the two passes, so the stop of the replaced animation is
  // recorded ahead of both starts. The second animation then plays its full 0.5 seconds and
  // finishes.
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"stop early", "start", "start", "stop finished"}));
}

TEST_F(ProgressBarViewTest, ArcWidthIsTakenWhenTheArcIsFirstMade) {
  auto ring = showRing();
  ring->layoutIfNeeded();
  ring->setProgressBarArcWidth(8);
  ring->setCurrentProgress(0.5);
  ring->setNeedsLayout();
  ring->layoutIfNeeded();
  // The layer took its line width of 4 in the first layout pass and keeps it, while the path is
  // worked out anew with a radius of 30 - 8 / 2 = 26.
  EXPECT_EQ(ring->shapeLayer()->lineWidth(), 4);
  EXPECT_EQ(ring->shapeLayer()->path()->radius, 30 - 8 / 2.0) << "the path follows the width now";
}

// Pixels of a picture of the view, premultiplied ARGB.
std::vector<std::uint32_t> paint(ui::View& view) {
  auto surface = render::paintToSurface(view, 2);
  // Cairo requires a flush before the pixel memory is read directly, or drawing still pending
  // might be missing from it.
  cairo_surface_flush(surface.get());
  const int w = cairo_image_surface_get_width(surface.get());
  const int h = cairo_image_surface_get_height(surface.get());
  // The stride is the length of a row in bytes and may exceed w * 4. Rows are therefore stepped on
  // the byte pointer, and the cast to 32-bit pixels comes after that.
  const int stride = cairo_image_surface_get_stride(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pixels.push_back(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x]);
  return pixels;
}

TEST_F(ProgressBarViewTest, AtExactlyZeroNeitherArcNorCircleIsDrawn) {
  auto ring = ProgressBarView::create(ui::Rect(0, 0, 60, 60));
  // With no background at all, a pixel with alpha can come only from the ring. The black set below
  // is opaque, so whatever is drawn will show in the top byte.
  ring->setBackgroundColor(std::nullopt);
  ring->setWrapperColor(ui::Color::blackColor());
  ring->setProgressBarColor(ui::Color::blackColor());
  ring->layoutIfNeeded();
  EXPECT_FALSE(ring->ringPath().has_value());
  for (std::uint32_t pixel : paint(*ring)) ASSERT_EQ(pixel >> 24, 0u) << "nothing is painted";

  // One hundredth of the circle is an arc of just 3.6 degrees, so the pixel count asked for below
  // leans on the whole circle being drawn too.
  ring->setCurrentProgress(0.01);
  ring->setNeedsLayout();
  std::size_t painted = 0;
  for (std::uint32_t pixel : paint(*ring)) painted += (pixel >> 24) != 0;
  EXPECT_GT(painted, 100u) << "the circle shows as soon as there is progress";
}

TEST_F(ProgressBarViewTest, RingsWithoutRoomForTheirLineDrawNothingAndNeverFail) {
  // With the default arc width of 2, half the shorter side less half the line leaves 0 - 1 = -1, 1
  // - 1 = 0 and 0.5 - 1 = -0.5. None is a radius an arc could have, so no path is made.
  for (ui::Rect frame : {ui::Rect(0, 0, 0, 0), ui::Rect(0, 0, 2, 40), ui::Rect(0, 0, 60, 1)}) {
    auto ring = ProgressBarView::create(frame);
    ring->setCurrentProgress(0.5);
    ring->layoutIfNeeded();
    EXPECT_FALSE(ring->ringPath().has_value()) << frame;
    // A frame without area has no pixels to paint. For the other two it is enough that painting
    // returns.
    if (frame.width() > 0 && frame.height() > 0) paint(*ring);
  }
}

TEST_F(ProgressBarViewTest, RingAtSixtyFivePercentLooksAsItsReference) {
  // The white host gives the picture an opaque ground and a margin of 10 around the ring, 10 + 60
  // + 10 = 80, so strokes at the ring's edge are in view.
  auto host = ui::View::create(ui::Rect(0, 0, 80, 80));
  host->setBackgroundColor(ui::Color::whiteColor());
  auto ring = ProgressBarView::create(ui::Rect(10, 10, 60, 60));
  ring->setBackgroundColor(ui::Color::clearColor());
  ring->setProgressBarArcWidth(4);
  ring->setWrapperArcWidth(4);
  ring->setWrapperColor(ui::Color::rgb255(196, 196, 196));
  ring->setProgressBarColor(ui::Color::rgb255(0xBF, 0x2E, 0x2E));
  // 0.65 of the circle is 234 degrees clockwise from the top, which puts the end of the arc at the
  // lower left.
  ring->setCurrentProgress(0.65);
  host->addSubview(ring);

  // The picture is written to the output directory under the same base name as its reference, so
  // the two can be laid side by side when they differ.
  const std::string shot = testing::ImageCompare::outputDir() + "/progress_ring.png";
  ASSERT_TRUE(render::writePNG(*host, shot));
  EXPECT_TRUE(testing::ImageCompare::matches(shot, golden("progress_ring")));
}

}  // namespace
