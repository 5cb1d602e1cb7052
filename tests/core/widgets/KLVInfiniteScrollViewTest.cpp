/*
 * Tests a strip that pages endlessly through a short list, with a button over the pages that shows
 * the current total. The list is repeated 2 × 1000 times in a collection view and starts at the
 * middle copy, so there is room to move either way; at the ends it goes back to the middle.
 * showHomeStrip() builds the strip as the home page does, and the driver's clock or a finger then
 * moves it. item() gives the page over all copies, buttonText() the title, and delegate_ records
 * the callbacks.
 */
#include "core/widgets/KLVInfiniteScrollView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/ImageCache.h"
#include "platform/testing/AppTest.h"
#include "platform/testing/ImageCompare.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/web/ImageViewWebCache.h"

namespace {

// Both texts have the same shape: a caption of ten characters at positions 0 to 9, a space, a
// six-character figure, a space and "元" at position 18. The colour test counts on these positions.
const std::string kIncome = "为客户累计赚取的收益 1234.5 元";
const std::string kInvest = "累计交易成功投资金额 880000 元";
const ui::Color kGold = ui::Color::rgb255(194, 168, 100);
const ui::Color kGrey = ui::Color::rgb255(191, 189, 188);

// Both callbacks write to one list, so a test can check their order and also that nothing was
// sent.
class RecordingTickerDelegate : public KLVInfiniteScrollViewDelegate {
 public:
  void infiniteScrollViewDidSelectItemAtIndex(const std::shared_ptr<KLVInfiniteScrollView>&,
                                              int index) override {
    events.push_back("select " + std::to_string(index));
  }
  void infiniteScrollViewDidScrollToIndex(const std::shared_ptr<KLVInfiniteScrollView>&, int index) override {
    events.push_back("scroll " + std::to_string(index));
  }
  std::vector<std::string> events;
};

class KLVInfiniteScrollViewTest : public testing::AppTest {
 protected:
  void TearDown() override {
    strip_.reset();
    window_.reset();
    controller_.reset();
    AppTest::TearDown();
  }

  void showWindow(ui::Size screen = {320, 568}) {
    ui::Screen::main().setSize(screen);
    controller_ = ui::ViewController::create();
    window_ = showInWindow(controller_);
  }

  // Follows the current main screen, so the screen size has to be set first, as showWindow() does.
  // At 320 × 568 this is (0, 150, 320, 26); at 375 × 667 the strip starts at about 176.14 and is
  // about 30.53 high.
  ui::Rect stripFrame() const {
    const ui::Size s = ui::Screen::main().bounds().size;
    return ui::Rect(0, s.height * 150 / 568, s.width, s.height * 26 / 568);
  }

  // The strip exactly as the home page builds it.
  void showHomeStrip(ui::Size screen = {320, 568}, std::vector<std::string> texts = {kIncome, kInvest}) {
    showWindow(screen);
    // The same texts serve as page items and, through setTitleArray, as button titles, so item i
    // and title i belong together.
    std::vector<KLVInfiniteScrollView::Item> items(texts.begin(), texts.end());
    strip_ =
        KLVInfiniteScrollView::infiniteScrollViewWithFrameDelegateImagesArray(stripFrame(), delegate_, items);
    strip_->setTitleArray(texts);
    strip_->setScrollTimeInterval(3);
    strip_->setAutoScrollToNextPage(true);
    strip_->setScrollDirection(1);
    strip_->setReverseDirection(false);
    controller_->view()->addSubview(strip_);
    // Lays out at once, so the pages and the starting offset can be read without moving the clock.
    window_->layoutIfNeeded();
  }

  // A button without a title and one with an empty title both read as "" here; a test that has to
  // tell them apart asks the button itself.
  std::string buttonText() const {
    auto title = strip_->totalFundButton()->attributedTitleForState(ui::ControlState::normal);
    return title ? title->string() : std::string();
  }
  // Direction 1 is vertical and steps by the page height; otherwise pages step by their width.
  double pageLength() const {
    const ui::Size s = strip_->flowLayout().itemSize;
    return strip_->flowLayout().scrollDirection == 1 ? s.height : s.width;
  }
  // The page under the offset, counted over all 2 × 1000 × n pages.
  long item() const {
    // With pages 26 high an offset of 52000 is item 2000. Rounding takes up the fractions of pages
    // such as those 30.53 high. The strip must have a page length above zero.
    const ui::Point o = strip_->collectionView()->contentOffset();
    return std::lround((strip_->flowLayout().scrollDirection == 1 ? o.y : o.x) / pageLength());
  }

  std::shared_ptr<ui::ViewController> controller_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<KLVInfiniteScrollView> strip_;
  std::shared_ptr<RecordingTickerDelegate> delegate_ = std::make_shared<RecordingTickerDelegate>();
};

TEST_F(KLVInfiniteScrollViewTest, HomeStripAlternatesTheTwoTotalsEveryThreeSeconds) {
  showHomeStrip();
  EXPECT_EQ(item(), 2000);  // the first page of the middle copy
  EXPECT_EQ(buttonText(), kIncome);
  struct Step {
    double wait;
    long item;
    const std::string& title;
  };
  // The title follows when the page's scroll animation has ended.
  const Step steps[] = {{3, 2001, kIncome},   {0.3, 2001, kInvest}, {2.7, 2002, kInvest},
                        {0.3, 2002, kIncome}, {3, 2003, kInvest},   {3, 2004, kIncome}};
  for (const auto& step : steps) {
    driver().advance(step.wait);
    EXPECT_EQ(item(), step.item);
    EXPECT_EQ(buttonText(), step.title) << "at item " << item();
    EXPECT_EQ(strip_->currentPageIndex(), step.item % 2);
  }
  // Pages turned by the timer are not reported; the delegate hears of drags, taps and
  // scrollToPageAtIndexAnimation.
  EXPECT_TRUE(delegate_->events.empty());
}

// Under the keyboard's focus the total holds, so what is read is what is there; it turns again after.
TEST_F(KLVInfiniteScrollViewTest, TheTotalHoldsWhileTheKeyboardIsOnIt) {
  showHomeStrip();
  auto elsewhere = ui::Button::create(ui::Rect(20, 400, 200, 44));
  elsewhere->setTitleForState("别处", ui::ControlState::normal);
  controller_->view()->addSubview(elsewhere);
  // The button is found by its current title, so the strip must still be on the first total.
  ASSERT_TRUE(driver().tabTo(kIncome));
  driver().advance(30);
  EXPECT_EQ(item(), 2000);
  EXPECT_EQ(buttonText(), kIncome);
  ASSERT_TRUE(driver().tabTo("别处"));
  // One interval after the focus has left, plus 0.3 s for the animation to end and the title to
  // change.
  driver().advance(3.3);
  EXPECT_EQ(item(), 2001);
  EXPECT_EQ(buttonText(), kInvest);
}

TEST_F(KLVInfiniteScrollViewTest, ButtonAndPagesAreSizedFromScreenAndStripOnEveryScreen) {
  for (ui::Size screen : {ui::Size{320, 480}, ui::Size{320, 568}, ui::Size{375, 667}}) {
    showHomeStrip(screen);
    const double w = screen.width;
    const double h = screen.height;
    const std::string at = std::to_string(int(w)) + "x" + std::to_string(int(h));
    auto button = strip_->totalFundButton();
    EXPECT_EQ(button->frame(), ui::Rect(0, 0, w, h * 26 / 568)) << at;
    EXPECT_EQ(strip_->subviews().back(), button) << at;  // over the pages
    EXPECT_EQ(button->imageEdgeInsets(), (ui::EdgeInsets{0, w * 15 / 320, 0, 0})) << at;
    EXPECT_EQ(button->titleEdgeInsets(), (ui::EdgeInsets{0, w * 21 / 320, 0, 0})) << at;
    EXPECT_EQ(button->contentHorizontalAlignment(), ui::ContentHorizontalAlignment::left) << at;
    EXPECT_EQ(button->titleLabel()->font(), ui::Font::systemFontOfSize(13)) << at;
    EXPECT_EQ(button->imageForState(ui::ControlState::normal)->name(), "dollar") << at;
    EXPECT_FALSE(button->hasActionsForControlEvents(ui::ControlEvents::allEvents)) << at;
    EXPECT_EQ(button->backgroundColor(), ui::Color::colorWithRedGreenBlueAlpha(0.96, 0.94, 0.93, 1)) << at;
    EXPECT_EQ(strip_->flowLayout().itemSize, stripFrame().size) << at;
    EXPECT_EQ(strip_->collectionView()->frame(), ui::Rect(0, 0, w, h * 26 / 568)) << at;
    EXPECT_EQ(strip_->collectionView()->contentSize().width, w) << at;
    // Two texts times 2 × 1000 copies are 4000 pages. Heights like 30.53 leave rounding errors in
    // the product, hence a tolerance instead of equality.
    EXPECT_NEAR(strip_->collectionView()->contentSize().height, 4000 * h * 26 / 568, 1e-6) << at;
    // The title view is 20 high and sits at the bottom of the strip: at y = 6 in a strip 26 high,
    // and at about 1.97 on the 480-point screen, where the strip is about 21.97 high.
    EXPECT_EQ(strip_->titleView()->frame(), ui::Rect(0, h * 26 / 568 - 20, w, 20)) << at;
    EXPECT_EQ(strip_->backgroundColor(), ui::Color::whiteColor()) << at;
    // Several ticks on a screen whose page is a fraction of a point long never lose a page.
    driver().advance(9.3);
    EXPECT_EQ(item(), 2003) << at;
    EXPECT_EQ(buttonText(), kInvest) << at;
  }
}

TEST_F(KLVInfiniteScrollViewTest, ButtonTitleIsGoldWithCaptionAndFirstUnitInGrey) {
  // Positions in UTF-16 units: each Chinese character is one.
  struct Case {
    std::string text;
    std::vector<std::size_t> grey;
  };
  // Positions from `from` up to but not including `to`, so span(0, 10) covers the ten characters
  // of a caption.
  auto span = [](std::size_t from, std::size_t to) {
    std::vector<std::size_t> v;
    for (std::size_t i = from; i < to; ++i) v.push_back(i);
    return v;
  };
  auto join = [](std::vector<std::size_t> a, const std::vector<std::size_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // In the third text "元" stands at 5 and again later, and only the first turns grey. In the fifth
  // both captions occur: the income one at 11 to 20 turns grey and the investment one before it
  // stays gold.
  const Case cases[] = {
      {kIncome, join(span(0, 10), {18})},
      {kInvest, join(span(0, 10), {18})},
      {"合计 5 元 与 7 元", {5}},  // no caption: only the first "元"
      {"没有单位的文字", {}},      // neither: all gold
      {"累计交易成功投资金额 为客户累计赚取的收益 元", join(span(11, 21), {22})},  // the income caption wins
      {"", {}},
  };
  for (const auto& c : cases) {
    const ui::AttributedString title = KLVInfiniteScrollView::totalsTitle(c.text);
    EXPECT_EQ(title.string(), c.text);
    // Goes through every position, so gold is checked as strictly as grey. The empty text has no
    // positions, and only its string is compared.
    for (std::size_t i = 0; i < title.length(); ++i) {
      const bool grey = std::find(c.grey.begin(), c.grey.end(), i) != c.grey.end();
      EXPECT_EQ(title.attributesAt(i).color, grey ? kGrey : kGold) << c.text << " at " << i;
    }
  }
}

TEST_F(KLVInfiniteScrollViewTest, TickFromTheLastPageJumpsToTheMiddleWithoutChangingTheTitle) {
  showHomeStrip();
  // 3999 is the last of the 4000 pages. The next would be 4000, which does not exist, so the tick
  // goes to 4000 / 2 = 2000, with no animation across the pages in between.
  strip_->collectionView()->setContentOffset({0, 3999 * pageLength()});
  // A text that is in neither list, so any title set by the strip would replace it and be noticed.
  // The title is set when an animation ends, and this jump has none.
  strip_->buttonSetTitle("标记");
  driver().advance(3);
  EXPECT_EQ(item(), 2000);
  EXPECT_FALSE(strip_->collectionView()->isScrollingAnimated());
  // Leaves time for a title that might be set late.
  driver().advance(1);
  EXPECT_EQ(buttonText(), "标记");
  driver().advance(2.3);  // the next tick is animated again and sets the title
  EXPECT_EQ(item(), 2001);
  EXPECT_EQ(buttonText(), kInvest);
}

TEST_F(KLVInfiniteScrollViewTest, DirectionAndReverseDecideWhereATickGoes) {
  struct Case {
    int direction;
    bool reverse;
    long startItem;
    long wantItem;
  };
  // A forward tick from the last page and a reverse tick from page 0 have no neighbour to go to,
  // and both end at the middle, 2000. Everywhere else a tick moves by one page.
  const Case cases[] = {
      {1, false, 2000, 2001}, {1, true, 2000, 1999}, {1, true, 0, 2000}, {1, false, 3999, 2000},
      {0, false, 2000, 2001}, {0, true, 2000, 1999}, {0, true, 0, 2000}, {0, false, 3999, 2000},
  };
  for (const auto& c : cases) {
    showHomeStrip();
    strip_->setScrollDirection(c.direction);
    strip_->setReverseDirection(c.reverse);
    // Read after the direction is set, because the direction picks the side: 26 vertically, 320
    // horizontally. Item 3999 is then at 103974 or 1279680.
    const double s = pageLength();
    strip_->collectionView()->setContentOffset(c.direction == 1 ? ui::Point{0, c.startItem * s}
                                                                : ui::Point{c.startItem * s, 0});
    driver().advance(3);
    const ui::Point o = strip_->collectionView()->contentOffset();
    EXPECT_EQ(item(), c.wantItem) << c.direction << " " << c.reverse << " from " << c.startItem;
    EXPECT_EQ(c.direction == 1 ? o.x : o.y, 0) << "pages move along the direction only";
    EXPECT_EQ(strip_->totalFundButton()->frame(), ui::Rect(0, 0, 320, 26));
  }
}

TEST_F(KLVInfiniteScrollViewTest, SingleItemCannotBeDraggedButStillAdvancesWithOneTitle) {
  showHomeStrip({320, 568}, {kIncome});
  EXPECT_FALSE(strip_->collectionView()->isScrollEnabled());
  // One item times 2 × 1000; the middle is item 1000, so one tick leads to 1001. Every index
  // modulo 1 is 0, and the title stays the same.
  EXPECT_EQ(strip_->totalItemsCount(), 2000);
  driver().advance(3.3);
  EXPECT_EQ(item(), 1001);
  EXPECT_EQ(buttonText(), kIncome);
}

TEST_F(KLVInfiniteScrollViewTest, ItemsWithoutButtonTextsLeaveTheButtonUntitled) {
  showWindow();
  strip_ = KLVInfiniteScrollView::infiniteScrollViewWithFrameDelegateImagesArray(stripFrame(), delegate_,
                                                                                 {kIncome, kInvest});
  strip_->setScrollTimeInterval(3);
  controller_->view()->addSubview(strip_);
  window_->layoutIfNeeded();
  EXPECT_TRUE(strip_->collectionView()->isScrollEnabled());
  // Two ticks, at 3 s and 6 s, and enough time after the second for a title to be set if there
  // were one.
  driver().advance(6.6);
  EXPECT_EQ(item(), 2002);
  EXPECT_FALSE(strip_->totalFundButton()->attributedTitleForState(ui::ControlState::normal));
  EXPECT_EQ(strip_->totalFundButton()->currentTitle(), "");
}

TEST_F(KLVInfiniteScrollViewTest, OnlyTheVisiblePagesHaveCellsAndTheyShowTheirItems) {
  showWindow();
  auto picture = ui::Image::filled(ui::Color::blueColor(), {4, 4});
  auto placeholder = ui::Image::filled(ui::Color::grayColor(), {2, 2});
  strip_ = KLVInfiniteScrollView::infiniteScrollViewWithFrameDelegateImagesArrayPlageHolderImage(
      ui::Rect(0, 0, 320, 100), delegate_,
      {std::string("dollar"), picture, std::string("没有这张图"), std::string("http://127.0.0.1:1/none.png")},
      placeholder);
  // Four items make 8000 pages and start at 4000, which is index 0. Each pass waits 1.3 s, one
  // tick and its animation, so the four passes see the items in list order.
  strip_->setScrollTimeInterval(1);
  strip_->totalFundButton()->setHidden(true);
  controller_->view()->addSubview(strip_);
  window_->layoutIfNeeded();
  ASSERT_EQ(strip_->visibleCells().size(), 1u);
  for (int tick = 0; tick < 4; ++tick) {
    // Read between animations, when a single page is in view and the map holds one cell.
    auto [index, cell] = *strip_->visibleCells().begin();
    // Cells lie at their place among all the pages: item 4001 is at x = 1280320.
    EXPECT_EQ(cell->frame(), ui::Rect(index * 320.0, 0, 320, 100));
    EXPECT_EQ(cell->imageView()->contentMode(), ui::ContentMode::scaleAspectFill);
    EXPECT_TRUE(cell->imageView()->clipsToBounds());
    auto shown = cell->imageView()->image();
    switch (index % 4) {
      case 0:
        EXPECT_EQ(shown->name(), "dollar");
        break;
      case 1:
        EXPECT_EQ(shown, picture);
        break;
      default:  // a text that names no image, and an address nobody serves: the placeholder
        EXPECT_EQ(shown, placeholder) << index;
    }
    driver().advance(1.3);
  }
  driver().advance(100);
  // During a turn the leaving and the arriving page are both in view, so two cells are enough;
  // after some hundred turns a higher count would mean that cells are not reused.
  EXPECT_LE(strip_->cellsMade(), 2);
  EXPECT_EQ(strip_->visibleCells().size(), 1u);
}

TEST_F(KLVInfiniteScrollViewTest, PageTapTellsTheDelegateAndTheBlockTheCurrentIndex) {
  showHomeStrip();
  // On the home page the button covers the pages: a touch there does nothing.
  driver().tap(strip_->totalFundButton());
  EXPECT_TRUE(delegate_->events.empty());

  std::vector<int> blockIndexes;
  strip_->setScrollViewDidSelectBlock(
      [&](KLVInfiniteScrollView&, int index) { blockIndexes.push_back(index); });
  // With the button hidden the touch reaches the pages beneath it.
  strip_->totalFundButton()->setHidden(true);
  // One tick and its animation bring up item 2001, so the tap has to report index 1 and not the
  // starting 0.
  driver().advance(3.3);
  driver().tap(strip_->collectionView());
  EXPECT_EQ(delegate_->events, std::vector<std::string>{"select 1"});
  EXPECT_EQ(blockIndexes, std::vector<int>{1});
}

TEST_F(KLVInfiniteScrollViewTest, DragPausesTheTimerAndItsRestTellsTheDelegate) {
  showHomeStrip();
  strip_->totalFundButton()->setHidden(true);
  driver().advance(2);
  // 20 of the page's 26 points is more than half, so the strip settles on the next page. A page
  // reached by finger is reported when it comes to rest, and the title changes with it.
  driver().swipe(strip_->collectionView(), testing::Driver::Direction::up, 20);
  EXPECT_EQ(item(), 2001);
  EXPECT_EQ(delegate_->events, std::vector<std::string>{"scroll 1"});
  EXPECT_EQ(buttonText(), kInvest);
  // The timer starts again from the end of the drag.
  driver().advance(2.9);
  EXPECT_EQ(item(), 2001);
  driver().advance(0.1);
  EXPECT_EQ(item(), 2002);
}

TEST_F(KLVInfiniteScrollViewTest, ScrollToPageMovesIntoTheMiddleCopyAndTellsTheDelegate) {
  showHomeStrip();
  // Index 1 leads to item 2000 + 1. Without animation the title and the delegate follow at once,
  // with no need to move the clock.
  strip_->scrollToPageAtIndexAnimation(1, false);
  EXPECT_EQ(item(), 2001);
  EXPECT_EQ(buttonText(), kInvest);
  EXPECT_EQ(delegate_->events, std::vector<std::string>{"scroll 1"});
  // Two items allow the indexes 0 and 1; 2 and −1 are outside and change nothing, nor is the
  // delegate told.
  strip_->scrollToPageAtIndexAnimation(2, true);
  strip_->scrollToPageAtIndexAnimation(-1, true);
  EXPECT_EQ(item(), 2001);
  EXPECT_EQ(delegate_->events.size(), 1u);
}

TEST_F(KLVInfiniteScrollViewTest, ReplacedStripStopsAndGoes) {
  showHomeStrip();
  std::weak_ptr<KLVInfiniteScrollView> weak = strip_;
  EXPECT_TRUE(strip_->isTimerRunning());
  // Moved, not copied, so after the strip leaves its parent `old` is the only owner this test has.
  // The expiry check below then shows that neither the timer nor the delegate keeps the strip
  // alive.
  auto old = std::move(strip_);
  old->removeFromSuperview();
  EXPECT_FALSE(old->isTimerRunning());
  const long before = std::lround(old->collectionView()->contentOffset().y);
  driver().advance(10);
  EXPECT_EQ(std::lround(old->collectionView()->contentOffset().y), before);
  old.reset();
  EXPECT_TRUE(weak.expired());

  // A strip under a pushed screen pauses and goes on when it shows again.
  showHomeStrip();
  auto parent = controller_->view();
  // Takes the strip out of the window together with its parent. The 10 s away must not count:
  // after the return it needs a full 3 s to reach 2001.
  parent->removeFromSuperview();
  driver().advance(10);
  EXPECT_EQ(item(), 2000);
  window_->addSubview(parent);
  driver().advance(3);
  EXPECT_EQ(item(), 2001);
}

TEST_F(KLVInfiniteScrollViewTest, EmptyListsNeverCrashAndNothingMoves) {
  showWindow();
  strip_ = KLVInfiniteScrollView::infiniteScrollViewWithFrameDelegateImagesArray(stripFrame(), delegate_, {});
  strip_->setScrollTimeInterval(1);
  strip_->setScrollDirection(1);
  controller_->view()->addSubview(strip_);
  window_->layoutIfNeeded();
  strip_->totalFundButton()->setHidden(true);
  driver().advance(5);
  // Without items a tap has no index to report, so the delegate must stay silent.
  driver().tap(strip_->collectionView());
  EXPECT_EQ(strip_->currentPageIndex(), 0);
  EXPECT_EQ(strip_->collectionView()->contentOffset(), (ui::Point{0, 0}));
  EXPECT_TRUE(strip_->visibleCells().empty());
  EXPECT_TRUE(delegate_->events.empty());

  // A strip without height has no pages to step through.
  auto flat = KLVInfiniteScrollView::infiniteScrollViewWithFrameDelegateImagesArray(
      ui::Rect(0, 0, 320, 0), delegate_, {kIncome, kInvest});
  flat->setScrollDirection(1);
  controller_->view()->addSubview(flat);
  window_->layoutIfNeeded();
  driver().advance(10);
  EXPECT_EQ(flat->currentPageIndex(), 0);
  // No check follows: getting through the advance with an interval of zero and pages without
  // height is the test.
  flat->setScrollTimeInterval(0);
  driver().advance(10);
}

TEST_F(KLVInfiniteScrollViewTest, HomeStripMatchesItsReferencePicture) {
  showHomeStrip();
  // White around it, so the strip's own band shows; a grey block stands where the banners go.
  controller_->view()->setBackgroundColor(ui::Color::whiteColor());
  auto banners = ui::View::create(ui::Rect(0, 0, 320, 150));
  banners->setBackgroundColor(ui::Color::rgb255(200, 200, 200));
  // The block ends at y = 150, where the strip begins, so the two meet without overlapping.
  controller_->view()->insertSubviewBelowSubview(banners, strip_);
  driver().advance(3.3);  // the second total, after one advance
  // Confirms the total on show before the picture is taken, so a timing change is reported as
  // such.
  ASSERT_EQ(buttonText(), kInvest);
  const std::string shot = driver().snapshot("totals_ticker.png");
  ASSERT_FALSE(shot.empty());
  const auto golden = std::filesystem::path(QINGLAN_GOLDEN_DIR) / "totals_ticker.png";
  EXPECT_TRUE(testing::ImageCompare::matches(shot, golden.string()));
}

}  // namespace
