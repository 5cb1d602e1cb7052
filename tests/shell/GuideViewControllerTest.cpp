/*
 * Checks the three-page guide: its layout on several screen sizes, the link between the strip and
 * the page dots, and the ways into the application. Gestures run through the driver and need time
 * advanced for the strip to settle. Entering is observed through the static onFinish hook, which
 * show() points at a counter and one test replaces to swap the window's root.
 */
#include "shell/GuideViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/views/ImageView.h"

namespace {

using testing::Driver;

class GuideViewControllerTest : public testing::AppTest {
 protected:
  void TearDown() override {
    // The hook is static and its lambda captures this test, so it has to be cleared before the
    // object goes, or it would outlive what it points to.
    GuideViewController::onFinish = nullptr;
    guide_.reset();
    AppTest::TearDown();
  }

  void show(ui::Size screen = {320, 568}) {
    // The screen size is set before the guide is created, because the guide's layout is measured
    // from it.
    ui::Screen::main().setSize(screen);
    guide_ = GuideViewController::create();
    window_ = showInWindow(guide_);
    GuideViewController::onFinish = [this] { ++finishes_; };
  }

  // Swipes one page towards the end and lets the strip settle.
  void swipeToNextPage() {
    driver().swipe(guide_->scrollView(), Driver::Direction::left, 200);
    driver().advance(2);
  }

  std::shared_ptr<GuideViewController> guide_;
  std::shared_ptr<ui::Window> window_;
  int finishes_ = 0;
};

TEST_F(GuideViewControllerTest, LayoutFollowsTheScreen) {
  for (ui::Size s : {ui::Size{320, 480}, ui::Size{320, 568}, ui::Size{375, 667}}) {
    SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
    show(s);
    const double w = s.width, h = s.height;
    auto strip = guide_->scrollView();
    EXPECT_EQ(strip->frame(), ui::Rect(0, 0, w, h));
    EXPECT_EQ(strip->contentSize(), (ui::Size{3 * w, h}));
    EXPECT_TRUE(strip->isPagingEnabled());
    EXPECT_FALSE(strip->showsHorizontalScrollIndicator());

    auto control = guide_->control();
    // On a 320 by 568 screen this gives x = 160 - 100 = 60 and y = 568 - 35 = 533, a strip of dots
    // centred near the bottom.
    EXPECT_EQ(control->frame(), ui::Rect(w / 2 - 100, h - 35, 200, 10));
    EXPECT_EQ(control->numberOfPages(), 3);
    EXPECT_EQ(control->currentPage(), 0);
    EXPECT_EQ(control->superview(), guide_->view()) << "the dots stay put above the strip";

    std::vector<ui::Rect> pictures;
    for (auto& v : strip->subviews())
      if (auto picture = std::dynamic_pointer_cast<ui::ImageView>(v)) {
        pictures.push_back(picture->frame());
        ASSERT_TRUE(picture->image());
        // The pictures keep their 320 by 568 size on each of the tested screens; only the views
        // showing them grow or shrink.
        EXPECT_EQ(picture->image()->size(), (ui::Size{320, 568}));
      }
    // Each picture is one point wider than its page and so overlaps the next: at width 320 they
    // cover 0 to 321, 320 to 641 and 640 to 961.
    EXPECT_EQ(pictures, (std::vector<ui::Rect>{ui::Rect(0, 0, w + 1, h), ui::Rect(w, 0, w + 1, h),
                                               ui::Rect(2 * w, 0, w + 1, h)}));
    EXPECT_EQ(guide_->enterButton()->frame(), ui::Rect((w - 160) / 2 + 2 * w, h - 115, 160, 80));
  }
}

TEST_F(GuideViewControllerTest, EnterAreaSitsOnTheThirdPictureOfTheDesignScreen) {
  show({320, 568});
  // The layout formula worked out for this screen: (320 - 160) / 2 + 2 * 320 = 720 and 568 - 115 =
  // 453.
  EXPECT_EQ(guide_->enterButton()->frame().origin, (ui::Point{720, 453}));
  // The button shows neither text nor image of its own, as the picture beneath it already contains
  // the drawn one.
  EXPECT_TRUE(guide_->enterButton()->currentTitle().empty());
  EXPECT_FALSE(guide_->enterButton()->currentImage());
}

TEST_F(GuideViewControllerTest, SwipingMovesTheDots) {
  show();
  swipeToNextPage();
  EXPECT_EQ(guide_->scrollView()->contentOffset().x, 320);
  EXPECT_EQ(guide_->control()->currentPage(), 1);
  swipeToNextPage();
  EXPECT_EQ(guide_->control()->currentPage(), 2);
  driver().swipe(guide_->scrollView(), Driver::Direction::right, 200);
  driver().advance(2);
  EXPECT_EQ(guide_->control()->currentPage(), 1);
}

TEST_F(GuideViewControllerTest, ChoosingADotScrollsToItsPicture) {
  show({375, 667});
  // Setting the page and then sending valueChanged stands for the user choosing a dot; the guide
  // reacts to the event by scrolling.
  guide_->control()->setCurrentPage(2);
  guide_->control()->sendActionsForControlEvents(ui::ControlEvents::valueChanged);
  driver().advance(GuideViewController::kPageAnimationDuration);
  // The third page starts at 2 * 375 = 750.
  EXPECT_EQ(guide_->scrollView()->contentOffset(), (ui::Point{750, 0}));
  EXPECT_TRUE(driver().checkTappable(guide_->enterButton()));
}

TEST_F(GuideViewControllerTest, AnotherScrollViewDoesNotMoveTheDots) {
  show();
  auto other = ui::ScrollView::create(ui::Rect(0, 0, 320, 568));
  // An offset of 640 would mean the third page at this width, so the dots would jump to 2 if the
  // guide did not check which scroll view is calling.
  other->setContentOffset({640, 0});
  guide_->scrollViewDidEndDecelerating(other);
  EXPECT_EQ(guide_->control()->currentPage(), 0);
}

TEST_F(GuideViewControllerTest, OnlyTheAreaOnTheLastPictureEntersTheFrame) {
  show();
  auto& application = ui::Application::shared();
  // Hides the bar first, so that its return at the end can be put down to entering the
  // application.
  application.setStatusBarHidden(true);

  EXPECT_FALSE(driver().tryTap(guide_->enterButton())) << "not reachable from the first picture";
  swipeToNextPage();
  swipeToNextPage();
  ASSERT_EQ(guide_->control()->currentPage(), 2);

  // Elsewhere on the last picture: the picture takes the touch.
  auto picture = driver().first<ui::ImageView>();
  ASSERT_TRUE(picture);
  EXPECT_TRUE(driver().tap(picture));
  EXPECT_EQ(finishes_, 0);

  EXPECT_TRUE(driver().tap(guide_->enterButton()));
  EXPECT_EQ(finishes_, 1);
  EXPECT_EQ(application.statusBarStyle(), ui::Application::StatusBarStyle::lightContent);
  EXPECT_FALSE(application.isStatusBarHidden());
}

TEST_F(GuideViewControllerTest, FinishMayReplaceTheGuideAsRoot) {
  show();
  auto frame = ui::ViewController::create();
  std::weak_ptr<GuideViewController> weakGuide = guide_;
  // Replaces the counter set by show(), so this assignment has to come after it. The lambda holds
  // the new frame but not the guide, which would otherwise be kept alive by the hook.
  GuideViewController::onFinish = [this, frame] { window_->setRootViewController(frame); };
  guide_->control()->setCurrentPage(2);
  guide_->control()->sendActionsForControlEvents(ui::ControlEvents::valueChanged);
  auto button = guide_->enterButton();
  // From here the window's root is the test's only remaining hold on the guide, so the guide is
  // released while its own button is being handled. The button was fetched beforehand because
  // guide_ can no longer be asked for it.
  guide_.reset();
  EXPECT_TRUE(driver().tap(button));
  driver().runUntilIdle();
  EXPECT_EQ(window_->rootViewController(), frame);
  // An expired pointer shows that neither the button, still held here, nor the hook keeps the old
  // guide alive.
  EXPECT_TRUE(weakGuide.expired());
}

// A reader turns the pages by the dots and finds the way in by its name, as the picture says it.
TEST_F(GuideViewControllerTest, AReaderTurnsThePagesAndEntersByName) {
  show();
  EXPECT_FALSE(driver().accessibilityElement(GuideViewController::kEnterName))
      << "off screen until the last page";
  ASSERT_TRUE(driver().adjust("页码", true));
  ASSERT_TRUE(driver().adjust("页码", true));
  driver().advance(GuideViewController::kPageAnimationDuration);
  // Two adjustments from the first page reach the third, and the spoken value follows the dots.
  EXPECT_EQ(driver().accessibilityElement("页码")->value, "第3页，共3页");
  auto enter = driver().accessibilityElement(GuideViewController::kEnterName);
  ASSERT_TRUE(enter);
  EXPECT_TRUE(enter->isFocusable());
  // Activating by name must run the same hook as a tap, once.
  ASSERT_TRUE(driver().activate(GuideViewController::kEnterName));
  EXPECT_EQ(finishes_, 1);
}

}  // namespace
