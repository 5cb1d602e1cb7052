/*
 * Checks a half-circle gauge made of a fixed track, an arc whose stroke end shows the percent, and
 * a dot that sits on the circle at that percent. Most tests load the gauge from its nib, set a
 * percent and read back the label, the stroke end and the dot's centre. The expected positions
 * share one geometry: the circle's centre lies at half the width and 15 points above the bottom,
 * with a radius of 47. One test builds the gauge from a bare frame instead, and the last renders
 * it and compares the picture with a stored reference.
 */
#include "core/widgets/ProgressView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/render/Painter.h"
#include "platform/testing/AppTest.h"
#include "platform/testing/ImageCompare.h"
#include "platform/ui/controllers/ViewController.h"

namespace {

// Takes the name without its extension; ".png" is added here.
std::string golden(const std::string& name) {
  return (std::filesystem::path(QINGLAN_GOLDEN_DIR) / (name + ".png")).string();
}

class ProgressViewTest : public testing::AppTest {
 protected:
  // A gauge on a screen, as a product row shows it.
  std::shared_ptr<ProgressView> showGauge() {
    // The origin moves but the nib's size is kept, so the arc built at load time and the dot
    // placed from the current bounds share one centre.
    auto screen = ui::ViewController::create();
    auto gauge = ProgressView::loadFromNib();
    gauge->setFrame(ui::Rect(200, 20, gauge->frame().size.width, gauge->frame().size.height));
    screen->view()->addSubview(gauge);
    showInWindow(screen);
    return gauge;
  }
};

TEST_F(ProgressViewTest, LayoutBringsBothLabelsAndSetUpBuildsTheTrackTheArcAndTheDot) {
  auto gauge = ProgressView::loadFromNib();
  const double w = ProgressView::kNibSize.width, h = ProgressView::kNibSize.height;
  // These stop the test on null because the checks below go through the pointers.
  ASSERT_NE(gauge->rateL(), nullptr);
  ASSERT_NE(gauge->statusL(), nullptr);
  ASSERT_NE(gauge->trackLayer(), nullptr);
  ASSERT_NE(gauge->progressLayer(), nullptr);
  EXPECT_EQ(gauge->strokeColor(), ui::Color::rgb255(0xAA, 0xAA, 0xAA));

  // The angles run from -pi, the left end, to 0, the right end, so the path covers the upper half.
  // The progress layer has the same path and differs in how much of it is stroked.
  const ArcShapeLayer::Arc arc{{w / 2, h - 15}, 47, -M_PI, 0, true};
  EXPECT_EQ(gauge->trackLayer()->path(), arc);
  EXPECT_EQ(gauge->trackLayer()->strokeColor(), gauge->strokeColor());
  EXPECT_EQ(gauge->trackLayer()->opacity(), 0.25);
  EXPECT_EQ(gauge->trackLayer()->lineWidth(), 2);
  EXPECT_EQ(gauge->trackLayer()->lineCap(), ui::LineCap::round);
  EXPECT_EQ(gauge->progressLayer()->path(), arc);
  EXPECT_EQ(gauge->progressLayer()->strokeEnd(), 0);
  EXPECT_EQ(gauge->progressLayer()->lineWidth(), 2);

  auto dot = gauge->dot();
  EXPECT_EQ(dot->frame().size, (ui::Size{10, 10}));
  EXPECT_EQ(dot->backgroundColor(), ui::Color::rgb255(0xBF, 0x2E, 0x2E));
  // Half of the 10-point side, which turns the square view into a circle.
  EXPECT_EQ(dot->layer().cornerRadius(), 5);
  EXPECT_TRUE(dot->clipsToBounds());
  EXPECT_EQ(dot->superview().get(), gauge.get());
}

TEST_F(ProgressViewTest, PercentMovesTheArcsEndAndTheDotAlongTheUpperHalfCircle) {
  struct Case {
    double percent;
    const char* text;
    double dx, dy;  // the dot's centre from the arc's centre
  };
  const double r = ProgressView::kRadius;
  // The dot's offset is (-r cos(p pi), -r sin(p pi)) with p = percent / 100. For 30.4 the label
  // drops the fraction, but the arc and the dot keep it: about (-27.1, -38.4) from the centre.
  // Nothing is clamped at 120: the stroke end becomes 1.2 and the dot drops about 27.6 points
  // below the centre line.
  const Case cases[] = {
      {0, "0%", -r, 0},
      {50, "50%", 0, -r},
      {100, "100%", r, 0},
      {30.4, "30%", -r * std::cos(0.304 * M_PI), -r * std::sin(0.304 * M_PI)},
      {120, "120%", -r * std::cos(1.2 * M_PI), -r * std::sin(1.2 * M_PI)},  // past the right end
  };
  auto gauge = showGauge();
  const ui::Point centre{gauge->bounds().width() / 2, gauge->bounds().height() - 15};
  for (const auto& c : cases) {
    gauge->setPercentAnimated(c.percent, false);
    EXPECT_EQ(gauge->rateL()->text(), c.text);
    EXPECT_TRUE(driver().showsText(c.text));
    EXPECT_DOUBLE_EQ(gauge->progressLayer()->strokeEnd(), c.percent / 100);
    EXPECT_NEAR(gauge->dot()->center().x, centre.x + c.dx, 1e-9) << c.percent;
    EXPECT_NEAR(gauge->dot()->center().y, centre.y + c.dy, 1e-9) << c.percent;
  }
}

TEST_F(ProgressViewTest, AnimatedArcTakesTenSecondsWhileTheDotIsThereAtOnce) {
  auto gauge = showGauge();
  // Sets the 0.2 that the animation below must start from.
  gauge->setPercentAnimated(20, false);
  EXPECT_EQ(gauge->progressLayer()->layer().animationForKey("strokeEnd"), nullptr) << "not animated";

  gauge->setPercentAnimated(60, true);
  const auto* grow = gauge->progressLayer()->layer().animationForKey("strokeEnd");
  ASSERT_NE(grow, nullptr);
  EXPECT_EQ(grow->fromValue, 0.2);
  EXPECT_EQ(grow->toValue, 0.6);
  EXPECT_EQ(grow->duration, 10);
  // The clock has not moved yet, so the dot is already at 60 percent while the arc still has its
  // ten seconds to run.
  EXPECT_NEAR(gauge->dot()->center().y, gauge->bounds().height() - 15 - 47 * std::sin(0.6 * M_PI), 1e-9);

  // Stops at 9.9 and then 10.1 seconds, one on either side of the animation's end.
  driver().advance(9.9);
  EXPECT_NE(gauge->progressLayer()->layer().animationForKey("strokeEnd"), nullptr);
  driver().advance(0.2);
  EXPECT_EQ(gauge->progressLayer()->layer().animationForKey("strokeEnd"), nullptr);
}

TEST_F(ProgressViewTest, ArcKeepsItsSetUpGeometryWhileTheDotFollowsTheCurrentSize) {
  auto gauge = ProgressView::loadFromNib();
  const auto arc = gauge->trackLayer()->path();
  gauge->setFrame(ui::Rect(0, 0, 200, 100));
  gauge->setPercentAnimated(50, false);
  EXPECT_EQ(gauge->trackLayer()->path(), arc);
  // x is 200 / 2 and y is 38, both from the new frame, while the track's path is still the one
  // copied before the resize.
  EXPECT_EQ(gauge->dot()->center(), (ui::Point{100, 100 - 15 - 47}));
}

TEST_F(ProgressViewTest, ADotIsMadeOnFirstUseWhenNoneWasSetUp) {
  auto gauge = std::make_shared<ProgressView>(ui::Rect(0, 0, 110, 72));
  gauge->setPercentAnimated(50, true);  // no layout: no labels, no layers
  ASSERT_NE(gauge->dot(), nullptr);
  // 110 / 2 = 55 and 72 - 15 - 47 = 10.
  EXPECT_EQ(gauge->dot()->center(), (ui::Point{55, 10}));
}

TEST_F(ProgressViewTest, GaugeAtThirtyPercentLooksAsItsReference) {
  auto host = ui::View::create(ui::Rect(0, 0, 130, 90));
  host->setBackgroundColor(ui::Color::whiteColor());
  auto gauge = ProgressView::loadFromNib();
  gauge->setFrame(ui::Rect(10, 10, gauge->frame().size.width, gauge->frame().size.height));
  host->addSubview(gauge);
  gauge->setPercentAnimated(30, true);
  gauge->statusL()->setText("抢标中");
  gauge->statusL()->setTextColor(ui::Color::rgb255(191, 46, 46));

  const std::string shot = testing::ImageCompare::outputDir() + "/progress_gauge.png";
  // A failed write ends the test here, so a picture left from an earlier run is not compared.
  ASSERT_TRUE(render::writePNG(*host, shot));
  EXPECT_TRUE(testing::ImageCompare::matches(shot, golden("progress_gauge")));
}

}  // namespace
