/*
 * Tests a banner pager that turns its images on a timer, with a row of dots on top. With two or
 * more images the scroll view holds a copy of the last image before the first and a copy of the
 * first after the last, so page k shows image k − 1 and the ends can wrap. A test calls show() to
 * build the pager in a window, then setNames() or setImageArray() to fill it, then moves it by
 * clock, finger or keyboard. shownPage() counts the copies, while indicator() counts images only.
 */
#include "core/widgets/JLAdPageView.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/net/ImageCache.h"
#include "platform/testing/AppTest.h"
#include "platform/testing/ImageCompare.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/focus/TouchDispatch.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/web/ImageViewWebCache.h"

namespace {

// Cairo may deliver one PNG in several chunks, so each is appended. The closure is the string that
// bannerPng passes in, and the success status tells cairo to carry on.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Channels run from 0 to 1, as cairo takes them.
struct Rgb {
  double r, g, b;
};

// A banner drawn here: a coloured field with a light disc and a bar, `width` × `height` pixels.
std::string bannerPng(int width, int height, Rgb colour) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
  cairo_paint(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
  // The shapes scale with the picture: at 640 × 300 the disc has its centre at (160, 150) and
  // radius 90, and the bar covers x 320 to 576 and y 120 to 180.
  cairo_arc(cr, width * 0.25, height * 0.5, height * 0.3, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_rectangle(cr, width * 0.5, height * 0.4, width * 0.4, height * 0.2);
  cairo_fill(cr);
  // The context goes before the pixels are read out, the surface only after, since the PNG is
  // encoded from the surface.
  cairo_destroy(cr);
  std::string bytes;
  cairo_surface_write_to_png_stream(surface, appendBytes, &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

// Addresses on a loopback port nobody serves: preloaded ones come from the cache, others fail.
std::string bannerAddress(int n) {
  return "http://127.0.0.1:1/banner" + std::to_string(n) + ".png";
}

// Keeps every reported number in order, so a test can tell one tap from two, or from none.
class RecordingAdDelegate : public JLAdPageViewDelegate {
 public:
  void didSelectPageViewWithNumber(int number) override { numbers.push_back(number); }
  std::vector<int> numbers;
};

// A pager as the home page lays it out: at the top, screen-wide, H × 150/568 high, in a window.
class JLAdPageViewTest : public testing::AppTest {
 protected:
  // Lets go of the pager first, then the window and controller, all before the base fixture is
  // torn down, so no view of this test outlives the environment it ran in.
  void TearDown() override {
    pager_.reset();
    window_.reset();
    controller_.reset();
    AppTest::TearDown();
  }

  // Can be called again within a test: the new controller, window and pager replace the earlier
  // ones, while delegate_ stays and keeps its numbers. The pager gets no images here, so its
  // scroll view does not exist until a list is set. At 320 × 480 its height is 480 × 150 / 568,
  // about 126.76.
  void show(ui::Size screen = {320, 568}) {
    ui::Screen::main().setSize(screen);
    controller_ = ui::ViewController::create();
    window_ = showInWindow(controller_);
    pager_ = JLAdPageView::initPageViewFrame(ui::Rect(0, 0, screen.width, screen.height * 150 / 568));
    pager_->setDelegate(delegate_);
    controller_->view()->addSubview(pager_);
    window_->layoutIfNeeded();
  }

  double width() const { return pager_->bounds().width(); }
  // Needs a list to have been set and a pager with width. An offset of 640 on a 320-wide pager is
  // page 2, which holds image 1; rounding picks the nearer page while a scroll is under way.
  int shownPage() const {
    return static_cast<int>(std::lround(pager_->scrollView()->contentOffset().x / width()));
  }
  // Needs at least one page whose image has arrived; it is not meant for an empty list.
  std::string shownImage() const {
    return pager_->pageImageViews()[static_cast<std::size_t>(shownPage())]->image()->name();
  }
  int indicator() const { return pager_->pageControl()->currentPage(); }
  void setNames(int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("banner" + std::to_string(i));
    pager_->setImageArray(names);
  }

  std::shared_ptr<ui::ViewController> controller_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<JLAdPageView> pager_;
  std::shared_ptr<RecordingAdDelegate> delegate_ = std::make_shared<RecordingAdDelegate>();
};

TEST_F(JLAdPageViewTest, PagesAndIndicatorFollowTheImageCountOnEveryScreen) {
  for (ui::Size screen : {ui::Size{320, 480}, ui::Size{320, 568}, ui::Size{375, 667}}) {
    for (int n : {0, 1, 2, 3}) {
      show(screen);
      setNames(n);
      const double w = screen.width;
      const double h = screen.height * 150 / 568;
      const std::string at = std::to_string(int(screen.width)) + "x" + std::to_string(int(screen.height)) +
                             ", " + std::to_string(n) + " images";
      auto scroll = pager_->scrollView();
      ASSERT_TRUE(scroll) << at;
      EXPECT_EQ(scroll->frame(), ui::Rect(0, 0, w, h)) << at;
      EXPECT_TRUE(scroll->isPagingEnabled()) << at;
      EXPECT_FALSE(scroll->showsHorizontalScrollIndicator()) << at;
      const auto& pages = pager_->pageImageViews();
      // Three images on a 320-wide screen make 5 pages and a content width of 1600, starting at x
      // = 320, the first image itself. The content height of 0 leaves nothing to scroll
      // vertically.
      if (n >= 2) {
        ASSERT_EQ(pages.size(), static_cast<std::size_t>(n + 2)) << at;
        for (int k = 0; k < n + 2; ++k) {
          EXPECT_EQ(pages[k]->frame(), ui::Rect(k * w, 0, w, h)) << at << ", page " << k;
          EXPECT_EQ(pages[k]->superview(), scroll) << at;
          EXPECT_EQ(pages[k]->contentMode(), ui::ContentMode::scaleToFill) << at;
        }
        EXPECT_EQ(pages.front()->image()->name(), "banner" + std::to_string(n - 1)) << at;
        EXPECT_EQ(pages.back()->image()->name(), "banner0") << at;
        EXPECT_EQ(scroll->contentSize(), (ui::Size{(n + 2) * w, 0})) << at;
        EXPECT_EQ(scroll->contentOffset(), (ui::Point{w, 0})) << at;
      } else {
        // Below two images there is nothing to turn to, so no copies are made and the content is
        // one page wide.
        EXPECT_EQ(scroll->contentSize(), (ui::Size{w, 0})) << at;
        EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 0})) << at;
        ASSERT_EQ(pages.size(), static_cast<std::size_t>(n)) << at;
        if (n == 1) {
          // On the pager itself, above the scroll view, so it never moves.
          EXPECT_EQ(pages[0]->superview(), pager_) << at;
          EXPECT_EQ(pages[0]->frame(), ui::Rect(0, 0, w, h)) << at;
          const auto& subviews = pager_->subviews();
          // Later subviews lie on top, so the image's place in the list has to come after the
          // scroll view's.
          EXPECT_GT(std::find(subviews.begin(), subviews.end(), pages[0]),
                    std::find(subviews.begin(), subviews.end(), scroll))
              << at;
        }
      }
      auto dots = pager_->pageControl();
      EXPECT_EQ(dots->numberOfPages(), n) << at;
      EXPECT_EQ(dots->currentPage(), 0) << at;
      EXPECT_EQ(dots->frame().size, ui::PageControl::sizeForNumberOfPages(n)) << at;
      // The dots are centred 15 points above the bottom edge: at (160, 135) on a 320 × 568 screen,
      // where the pager is 150 high.
      EXPECT_EQ(dots->center(), (ui::Point{w / 2, h - 15})) << at;
      EXPECT_EQ(dots->pageIndicatorTintColor(), ui::Color::lightGrayColor()) << at;
      EXPECT_EQ(dots->currentPageIndicatorTintColor(), ui::Color::whiteColor()) << at;
      EXPECT_EQ(pager_->subviews().back(), dots) << at;  // the indicator lies on top
    }
  }
}

TEST_F(JLAdPageViewTest, ThreeImagesAdvanceEveryThreeSecondsAndWrapRoundOntoTheFirst) {
  show();
  setNames(3);
  // `page` counts the copies and `indicator` does not: indicator = (page − 1) mod 3, so page 4
  // gives 0.
  struct Step {
    double at;
    int page;
    const char* image;
    int indicator;
  };
  // At 9 s the copy of image 0 after image 2; at 12 s the jump back onto image 0 itself.
  const Step steps[] = {{0, 1, "banner0", 0},  {3, 2, "banner1", 1},  {6, 3, "banner2", 2},
                        {9, 4, "banner0", 0},  {12, 1, "banner0", 0}, {15, 2, "banner1", 1},
                        {18, 3, "banner2", 2}, {21, 4, "banner0", 0}, {24, 1, "banner0", 0}};
  double now = 0;
  for (const auto& step : steps) {
    // `at` is counted from the start of the test, so only the difference is advanced. The jump
    // from page 4 to page 1 takes up a tick of its own, which is why image 0 stays on show from 9
    // s to 15 s.
    driver().advance(step.at - now);
    now = step.at;
    EXPECT_EQ(shownPage(), step.page) << "at " << step.at << " s";
    EXPECT_EQ(shownImage(), step.image) << "at " << step.at << " s";
    EXPECT_EQ(indicator(), step.indicator) << "at " << step.at << " s";
  }
}

TEST_F(JLAdPageViewTest, DurationSetsTheIntervalAndZeroMeansThreeSeconds) {
  struct Case {
    double duration;
    double firstAdvance;
  };
  for (const Case c : {Case{5, 5}, Case{0, 3}, Case{1.5, 1.5}}) {
    show();
    setNames(3);
    // Set after the images, when a timer is already running, so the new interval has to replace
    // the running one. With 1.5 the banner must still be on image 0 at 1.49 s and on image 1 at
    // 1.5 s.
    pager_->setDuration(c.duration);
    driver().advance(c.firstAdvance - 0.01);
    EXPECT_EQ(indicator(), 0) << c.duration;
    driver().advance(0.01);
    EXPECT_EQ(indicator(), 1) << c.duration;
  }
}

TEST_F(JLAdPageViewTest, DraggingRightFromTheFirstImageShowsTheLastOne) {
  show();
  setNames(3);
  // From page 1 the swipe lands on page 0, the copy of image 2, and the pager then moves the
  // offset to page 3. Both pages show the same picture, so the jump cannot be seen.
  driver().swipe(pager_->scrollView(), testing::Driver::Direction::right, 200);
  EXPECT_EQ(shownImage(), "banner2");
  EXPECT_EQ(indicator(), 2);
  EXPECT_EQ(shownPage(), 3);  // image 2 itself, not its copy before image 0
}

TEST_F(JLAdPageViewTest, DraggingLeftFromTheLastImageContinuesWithTheFirst) {
  show();
  setNames(3);
  driver().advance(6);
  ASSERT_EQ(indicator(), 2);
  // Image 2 is on page 3, so this lands on page 4, the copy of image 0. The page number is left
  // unchecked, as the copy and the original look the same.
  driver().swipe(pager_->scrollView(), testing::Driver::Direction::left, 200);
  EXPECT_EQ(shownImage(), "banner0");
  EXPECT_EQ(indicator(), 0);
}

TEST_F(JLAdPageViewTest, ShortSlowDragSpringsBackToTheSameImage) {
  show();
  setNames(3);
  const ui::Point centre = pager_->convertPointToView(pager_->bounds().center(), nullptr);
  ui::TouchSequence finger(window_, centre);
  // Five moves of 12 points make 60 in all, at a slow 60 points a second: well under half of the
  // 320-point page, so the release returns to image 0. The offset is then near 260, and rounding
  // would still name page 1; the indicator goes by the page at the left edge instead, which is
  // page 0 with image 2.
  for (int step = 1; step <= 5; ++step) {
    finger.moveTo(centre + ui::Point{12.0 * step, 0}, 0.2);
    // Image 2's copy slides in from the left: the indicator already names it.
    EXPECT_EQ(indicator(), 2) << step;
  }
  finger.end();
  EXPECT_EQ(shownImage(), "banner0");
  EXPECT_EQ(indicator(), 0);
}

TEST_F(JLAdPageViewTest, DragPausesTheAdvanceUntilAFullIntervalAfterItEnds) {
  show();
  setNames(3);
  // Two of the three seconds have run when the finger goes down. If the rest of the interval were
  // merely resumed, the banner would turn 1 s after the release instead of 3 s.
  driver().advance(2);
  const ui::Point centre = pager_->convertPointToView(pager_->bounds().center(), nullptr);
  ui::TouchSequence finger(window_, centre);
  finger.moveTo(centre + ui::Point{-15, 0}, 0.5);
  finger.moveTo(centre + ui::Point{-30, 0}, 0.5);
  EXPECT_FALSE(pager_->isTimerRunning());
  driver().advance(5);
  // Back to where the drag began, so the release changes no page and only the timer is under test.
  finger.moveTo(centre, 0.5);
  finger.end();
  EXPECT_EQ(indicator(), 0);
  driver().advance(2.99);
  EXPECT_EQ(indicator(), 0);
  driver().advance(0.01);
  EXPECT_EQ(indicator(), 1);
}

// The banner holds still while the keyboard is on it (a reader reads it, a press opens what is read),
// and turns again once the focus leaves it or a pointer is used.
TEST_F(JLAdPageViewTest, TheBannerHoldsStillWhileTheKeyboardIsOnIt) {
  show();
  setNames(3);
  auto elsewhere = ui::Button::create(ui::Rect(20, 400, 200, 44));
  elsewhere->setTitleForState("别处", ui::ControlState::normal);
  controller_->view()->addSubview(elsewhere);
  // `focus` is the name that tabTo looks for, and `holds` says whether the banner must stay still
  // with the focus there.
  struct Case {
    const char* focus;
    bool pointerAfter;
    bool holds;
  };
  const Case cases[] = {
      {"广告", false, true},    // the dots
      {"广告 1", false, true},  // the banner itself
      {"别处", false, false},   // elsewhere on the screen
      {"广告", true, false},    // the ring went with a pointer
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.focus) + (c.pointerAfter ? " then a pointer" : "");
    // Puts the pager back on page 1, image 0, since the pass before left it on image 1.
    pager_->scrollView()->setContentOffset({width(), 0});
    ASSERT_EQ(indicator(), 0);
    ASSERT_TRUE(driver().tabTo(c.focus)) << what;
    if (c.pointerAfter) ui::KeyboardFocus::shared().pointerPressed();
    // Longer than one interval and shorter than two, so a running timer gives exactly 1.
    driver().advance(3.5);
    EXPECT_EQ(indicator(), c.holds ? 0 : 1) << what;
    if (!c.holds) continue;
    // Ten intervals long, to show that the hold lasts as long as the focus does and is not just a
    // delayed tick.
    driver().advance(30);
    EXPECT_EQ(indicator(), 0) << what;
    ASSERT_TRUE(driver().tabTo("别处"));
    driver().advance(3);
    EXPECT_EQ(indicator(), 1) << what << ", then the focus elsewhere";
  }
}

TEST_F(JLAdPageViewTest, TapReportsTheIndicatorsNumber) {
  struct Case {
    int images;
    double wait;
    int want;
  };
  // The number is that of the image, not of the page: after 3 s page 2 is on show and 1 is
  // reported. An empty list still reports 0 once it has been set, unlike a pager that never got a
  // list.
  for (const Case c : {Case{3, 3, 1}, Case{3, 6, 2}, Case{1, 7, 0}, Case{0, 4, 0}}) {
    show();
    setNames(c.images);
    // delegate_ is shared by all passes, so the numbers of the previous one are dropped.
    delegate_->numbers.clear();
    driver().advance(c.wait);
    driver().tap(pager_->scrollView());
    EXPECT_EQ(delegate_->numbers, std::vector<int>{c.want}) << c.images << " images after " << c.wait << " s";
  }
}

TEST_F(JLAdPageViewTest, EmptyPagerBeforeAnyImagesIgnoresTaps) {
  show();
  EXPECT_FALSE(pager_->scrollView());
  EXPECT_FALSE(pager_->pageControl());
  EXPECT_FALSE(pager_->isTimerRunning());
  // Sent to the window at a point inside the pager's 320 × 150 area, because there is no scroll
  // view yet to aim at.
  ui::sendTap(window_, {160, 70});
  driver().advance(10);
  EXPECT_TRUE(delegate_->numbers.empty());
}

TEST_F(JLAdPageViewTest, SingleImageNeverMoves) {
  show();
  setNames(1);
  const auto single = pager_->pageImageViews().front();
  // Taken in window coordinates, so a move of the scroll view or of any other parent would show up
  // too, not just one of the image view itself.
  const ui::Rect before = single->convertRectToView(single->bounds(), nullptr);
  for (int i = 0; i < 5; ++i) {
    driver().advance(3);
    EXPECT_EQ(single->convertRectToView(single->bounds(), nullptr), before);
    EXPECT_EQ(indicator(), 0);
    EXPECT_TRUE(driver().isVisible(*single));
  }
  EXPECT_EQ(pager_->pageControl()->numberOfPages(), 1);
}

TEST_F(JLAdPageViewTest, NewShorterListReplacesEveryPageAndTheTimer) {
  show();
  setNames(3);
  // Half of the first timer's interval is used up before the list is replaced.
  driver().advance(1.5);
  pager_->setImageArray({"other0", "other1"});
  for (const auto& view : pager_->pageImageViews()) EXPECT_TRUE(view->image()->name().starts_with("other"));
  // Nothing of the first set is left anywhere in the pager.
  std::vector<std::shared_ptr<ui::View>> stack{pager_};
  int imageViews = 0;
  // Walks the whole view tree from the pager down, so an image view of the old list is found
  // wherever it might still hang.
  while (!stack.empty()) {
    auto view = stack.back();
    stack.pop_back();
    if (auto image = std::dynamic_pointer_cast<ui::ImageView>(view)) {
      ++imageViews;
      EXPECT_FALSE(image->image()->name().starts_with("banner"));
    }
    for (const auto& sub : view->subviews()) stack.push_back(sub);
  }
  // Two images and their two copies; a higher count would mean that pages of the first list were
  // left behind.
  EXPECT_EQ(imageViews, 4);
  EXPECT_EQ(pager_->pageControl()->numberOfPages(), 2);
  // The old timer would have advanced at 3 s; the new one counts from the new list.
  driver().advance(1.5);
  EXPECT_EQ(indicator(), 0);
  driver().advance(1.5);
  EXPECT_EQ(indicator(), 1);
}

TEST_F(JLAdPageViewTest, TappingBesideTheDotsScrollsToThatImage) {
  show();
  setNames(3);
  driver().advance(3);
  ASSERT_EQ(indicator(), 1);
  auto dots = pager_->pageControl();
  const ui::Rect r = dots->convertRectToView(dots->bounds(), nullptr);
  // Two points inside the right end of the dots, and below two points inside the left end. The
  // left tap is on the side of dot 0 yet leads from image 2 to image 1: a tap moves one image
  // towards its side instead of going to the dot nearest to it.
  ui::sendTap(window_, {r.maxX() - 2, r.midY()});
  EXPECT_EQ(indicator(), 2);
  EXPECT_EQ(shownImage(), "banner2");
  ui::sendTap(window_, {r.minX() + 2, r.midY()});
  EXPECT_EQ(indicator(), 1);
  EXPECT_EQ(shownImage(), "banner1");
}

TEST_F(JLAdPageViewTest, TimerStopsOutsideTheWindowAndStartsAfreshOnReturn) {
  show();
  setNames(3);
  // Follows the pager's lifetime without prolonging it, for the expiry check at the end.
  std::weak_ptr<JLAdPageView> weak = pager_;
  pager_->removeFromSuperview();
  EXPECT_FALSE(pager_->isTimerRunning());
  driver().advance(10);
  EXPECT_EQ(indicator(), 0);
  controller_->view()->addSubview(pager_);
  // 2.9 s and then 0.1 s: the pager has to wait a full interval after its return, whatever had run
  // before it was taken off.
  driver().advance(2.9);
  EXPECT_EQ(indicator(), 0);
  driver().advance(0.1);
  EXPECT_EQ(indicator(), 1);

  // Nothing but its parent holds the pager: once taken off, it goes.
  auto last = std::move(pager_);
  last->removeFromSuperview();
  last.reset();
  EXPECT_TRUE(weak.expired());
  // The pager is gone by now, so a timer still scheduled for it would fire into a destroyed object
  // here.
  driver().advance(10);
}

TEST_F(JLAdPageViewTest, ZeroWidthAndEmptyListsNeverCrash) {
  show();
  // Without width, offset divided by page width has no meaning, so the timer and the indicator
  // must cope without that division; the dots are expected to stay at 0.
  auto flat = JLAdPageView::initPageViewFrame(ui::Rect(0, 0, 0, 150));
  controller_->view()->addSubview(flat);
  flat->setImageArray({"banner0", "banner1", "banner2"});
  driver().advance(10);
  EXPECT_EQ(flat->pageControl()->currentPage(), 0);
  flat->setImageArray({});
  driver().advance(10);
  EXPECT_EQ(flat->pageControl()->numberOfPages(), 0);

  setNames(0);
  driver().advance(10);
  EXPECT_EQ(indicator(), 0);
  // Setting an interval on an empty list must not start any turning; five intervals pass to show
  // it.
  pager_->setDuration(1);
  driver().advance(5);
  EXPECT_EQ(indicator(), 0);
}

TEST_F(JLAdPageViewTest, RemoteImagesComeThroughTheImageCacheAndAFailedOneLeavesItsPageEmpty) {
  show();
  auto& cache = net::ImageCache::sharedImageCache();
  // Widths tell the pictures apart.
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(cache.storeImage(bannerAddress(i), bannerPng(100 + i, 50, {0, 0, 1})));
  pager_->setIsRemoteImage(true);
  // The copies make the page order 9, 0, 1, 9, 0. Pages 1, 2 and 4 therefore get pictures 100, 101
  // and 100 wide, while pages 0 and 3 belong to the address that fails.
  pager_->setImageArray({bannerAddress(0), bannerAddress(1), bannerAddress(9)});
  const auto& pages = pager_->pageImageViews();
  ASSERT_EQ(pages.size(), 5u);
  for (const auto& page : pages) EXPECT_FALSE(page->image());  // nothing until it arrives, no placeholder
  ASSERT_TRUE(
      driver().runUntil([&] { return pages[1]->image() && pages[2]->image() && pages[4]->image(); }, 10));
  // Lets the failing requests finish as well; otherwise the empty pages below might only be ones
  // still waiting.
  ASSERT_TRUE(driver().runUntilIdle(10));
  EXPECT_EQ(pages[1]->image()->size().width, 100);
  EXPECT_EQ(pages[2]->image()->size().width, 101);
  EXPECT_EQ(pages[4]->image()->size().width, 100);
  EXPECT_FALSE(pages[0]->image());  // the unserved third banner, shown before image 0
  EXPECT_FALSE(pages[3]->image());
  // The flag takes effect at the next list: names again.
  pager_->setIsRemoteImage(false);
  EXPECT_EQ(pager_->pageImageViews()[1]->image()->size().width, 100);
  pager_->setImageArray({"banner0", "banner1"});
  EXPECT_EQ(pager_->pageImageViews()[1]->image()->name(), "banner0");
}

TEST_F(JLAdPageViewTest, BannerWithIndicatorMatchesItsReferencePicture) {
  show();
  controller_->view()->setBackgroundColor(ui::Color::rgb255(245, 240, 236));
  auto& cache = net::ImageCache::sharedImageCache();
  const Rgb colours[] = {{0.75, 0.18, 0.18}, {0.2, 0.45, 0.75}, {0.25, 0.6, 0.35}};
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(cache.storeImage(bannerAddress(i), bannerPng(640, 300, colours[i])));
  pager_->setIsRemoteImage(true);
  pager_->setImageArray({bannerAddress(0), bannerAddress(1), bannerAddress(2)});
  // All five pages, copies included, need their picture before the clock moves on, or the snapshot
  // could catch an empty one.
  ASSERT_TRUE(driver().runUntil(
      [&] {
        for (const auto& page : pager_->pageImageViews())
          if (!page->image()) return false;
        return true;
      },
      10));
  driver().advance(3);  // image 1 with the second dot lit
  // Pins the image on show, so a shift in timing fails here and not as a puzzling picture
  // difference.
  ASSERT_EQ(indicator(), 1);
  const std::string shot = driver().snapshot("banner_pager.png");
  ASSERT_FALSE(shot.empty());
  const auto golden = std::filesystem::path(QINGLAN_GOLDEN_DIR) / "banner_pager.png";
  EXPECT_TRUE(testing::ImageCompare::matches(shot, golden.string()));
}

}  // namespace
