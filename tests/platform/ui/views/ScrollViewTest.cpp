/*
 * Exercises scrolling through three doors: offsets set in code, drags fed straight into
 * beginDragging, dragBy and endDragging, and swipes sent through the touch dispatch from the root
 * view. The Recorder delegate turns callbacks into text lines, so a test can compare their order
 * as well as their presence. Animated moves take their offset at once, and the clock is advanced
 * to see when the end is reported.
 */
#include "platform/ui/views/ScrollView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/UiTestSupport.h"
#include "platform/ui/focus/TouchDispatch.h"
#include "platform/ui/views/Button.h"

namespace ui {
namespace {

// Writes one line for each callback into log, in call order. A test may also hook onScroll to
// change the scroll view from inside the did-scroll call.
class Recorder : public ScrollViewDelegate {
 public:
  void scrollViewDidScroll(const std::shared_ptr<ScrollView>& s) override {
    // Offsets are cut to whole numbers to keep the lines easy to compare, so a fraction would not
    // show in the log.
    log.push_back("scroll " + std::to_string(int(s->contentOffset().x)) + "," +
                  std::to_string(int(s->contentOffset().y)));
    if (onScroll) onScroll(*s);
  }
  void scrollViewWillBeginDragging(const std::shared_ptr<ScrollView>&) override {
    log.push_back("begin drag");
  }
  void scrollViewWillEndDraggingWithVelocityTargetContentOffset(const std::shared_ptr<ScrollView>&, Point,
                                                                Point& target) override {
    log.push_back("will end drag " + std::to_string(int(target.x)) + "," + std::to_string(int(target.y)));
  }
  void scrollViewDidEndDraggingWillDecelerate(const std::shared_ptr<ScrollView>&, bool decelerate) override {
    log.push_back(decelerate ? "end drag, decelerate" : "end drag");
  }
  void scrollViewWillBeginDecelerating(const std::shared_ptr<ScrollView>&) override {
    log.push_back("begin decel");
  }
  void scrollViewDidEndDecelerating(const std::shared_ptr<ScrollView>&) override {
    log.push_back("end decel");
  }
  void scrollViewDidEndScrollingAnimation(const std::shared_ptr<ScrollView>&) override {
    log.push_back("end anim");
  }

  // Only the lines that are not did-scroll calls.
  std::vector<std::string> phases() const {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. It keeps lines such as "begin drag" and drops "scroll 320,0".
    for (const auto& l : log)
      if (l.rfind("scroll", 0) != 0) out.push_back(l);
    return out;
  }
  std::vector<std::string> log;
  std::function<void(ScrollView&)> onScroll;
};

class ScrollViewTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    scroll_ = ScrollView::create(Rect(0, 0, 320, 200));
    // The content is three pages of 320 points, so x can run from 0 to 640.
    scroll_->setContentSize({960, 200});
    recorder_ = std::make_shared<Recorder>();
    scroll_->setDelegate(recorder_);
    root_->addSubview(scroll_);
  }
  std::shared_ptr<ScrollView> scroll_;
  std::shared_ptr<Recorder> recorder_;
};

TEST_F(ScrollViewTest, ProgrammaticOffsetChangesReportDidScrollOnlyWhenTheyMove) {
  scroll_->setContentOffset({320, 0});
  scroll_->setContentOffset({320, 0});
  EXPECT_EQ(recorder_->log, (std::vector<std::string>{"scroll 320,0"}));
  // The offset is the origin of the bounds, which is how scrolling shifts the subviews.
  EXPECT_EQ(scroll_->bounds().origin, (Point{320, 0}));
}

TEST_F(ScrollViewTest, EndOfAnimationIsToldOnlyForAnAnimatedChangeThatMoves) {
  scroll_->setContentOffsetAnimated({320, 0}, true);
  EXPECT_EQ(scroll_->contentOffset(), (Point{320, 0}));  // at once
  // The two steps straddle the duration by 0.01 seconds, so the end call is pinned to that moment
  // without relying on exact equality.
  advance(ScrollView::kScrollAnimationDuration - 0.01);
  EXPECT_TRUE(recorder_->phases().empty());
  advance(0.02);
  EXPECT_EQ(recorder_->phases(), (std::vector<std::string>{"end anim"}));
  scroll_->setContentOffsetAnimated({320, 0}, true);  // no move
  advance(1);
  EXPECT_EQ(recorder_->phases().size(), 1u);
  // A plain change during the animation ends it without an end call.
  scroll_->setContentOffsetAnimated({640, 0}, true);
  // The first end call stays the only one, which is why the count below is still 1.
  scroll_->setContentOffset({0, 0});
  advance(1);
  EXPECT_EQ(recorder_->phases().size(), 1u);
}

TEST_F(ScrollViewTest, AJumpFromDidScrollEndsTheAnimatedAdvance) {
  // A wrap-round pager: past the last copy it jumps back to the first page.
  recorder_->onScroll = [](ScrollView& s) {
    // Setting the offset here calls did-scroll again, now with 320. That is not past 640, so the
    // nesting stops after one round.
    if (s.contentOffset().x > 640) s.setContentOffset({320, 0});
  };
  scroll_->setContentSize({1280, 200});
  scroll_->setContentOffset({640, 0});
  scroll_->setContentOffsetAnimated({960, 0}, true);
  // The animated move to 960 fires did-scroll within the call, so the jump back has already
  // happened when it returns.
  EXPECT_EQ(scroll_->contentOffset(), (Point{320, 0}));
  advance(1);
  EXPECT_TRUE(recorder_->phases().empty());
}

TEST_F(ScrollViewTest, SwipeDragsDeceleratesAndSnapsToTheNextPage) {
  scroll_->setPagingEnabled(true);
  // The finger moves 100 points left, less than half a page of 320, yet the velocity is enough to
  // settle on the next page.
  sendSwipe(root_, {250, 100}, {150, 100});
  EXPECT_EQ(scroll_->contentOffset(), (Point{320, 0}));
  EXPECT_EQ(recorder_->phases(),
            (std::vector<std::string>{"begin drag", "will end drag 320,0", "end drag, decelerate",
                                      "begin decel", "end decel"}));
  EXPECT_FALSE(scroll_->isDragging());
  // A swipe right from the first page stays on it: there is no page before it.
  scroll_->setContentOffset({0, 0});
  sendSwipe(root_, {100, 100}, {250, 100});
  EXPECT_EQ(scroll_->contentOffset(), (Point{0, 0}));
}

TEST_F(ScrollViewTest, PullingPastAnEdgeBouncesBackOnlyWhenItBounces) {
  auto vertical = ScrollView::create(Rect(0, 0, 320, 400));
  vertical->setContentSize({320, 1000});
  vertical->beginDragging();
  vertical->dragBy({0, 100});  // finger down at the top: content pulled down
  // Past an edge the content follows at half the finger's way: 100 points of pull give -50.
  EXPECT_EQ(vertical->contentOffset().y, -50);
  vertical->endDragging({0, 0});
  EXPECT_EQ(vertical->contentOffset().y, 0);
  vertical->setBounces(false);
  vertical->beginDragging();
  vertical->dragBy({0, 100});
  EXPECT_EQ(vertical->contentOffset().y, 0);
  vertical->dragBy({0, -300});
  // The drag counts the finger's whole way, not the clamped offset: 100 down and 300 up leave 200
  // up, so the result is 200 and not 300.
  EXPECT_EQ(vertical->contentOffset().y, 200);
  vertical->endDragging({0, -100000});  // flung hard: stops at the end of the content
  // The last valid offset is the content height less the frame height, 1000 - 400.
  EXPECT_EQ(vertical->contentOffset().y, 600);
}

TEST_F(ScrollViewTest, ContentInsetWidensTheRangeOfOffsets) {
  scroll_->setContentInset(EdgeInsets{64, 0, 49, 0});
  scroll_->setContentSize({320, 1000});
  EXPECT_EQ(scroll_->minimumContentOffset(), (Point{0, -64}));
  // The bottom inset is added to the range: 1000 - 200 + 49 = 849. The content is as wide as the
  // frame, so x stays 0.
  EXPECT_EQ(scroll_->maximumContentOffset(), (Point{0, 849}));
}

TEST_F(ScrollViewTest, ADragCancelsTheTouchOfAButtonInTheContent) {
  auto button = Button::create(Rect(10, 10, 100, 100));
  scroll_->addSubview(button);
  std::vector<std::string> log;
  button->addAction([&](Control&) { log.push_back("up inside"); }, ControlEvents::touchUpInside);
  button->addAction([&](Control&) { log.push_back("cancel"); }, ControlEvents::touchCancel);
  // The touch starts on the button and then becomes a drag, so the button gets a cancel in place
  // of its up-inside.
  sendSwipe(root_, {60, 60}, {0, 60});
  EXPECT_EQ(log, (std::vector<std::string>{"cancel"}));
  EXPECT_GT(scroll_->contentOffset().x, 0);
  // A tap on the scrolled content reaches the button through the offset.
  advance(1);
  scroll_->setContentOffset({0, 0});
  sendTap(root_, {60, 60});
  EXPECT_EQ(log.back(), "up inside");
}

TEST_F(ScrollViewTest, ObserversHearDragsBesideTheDelegate) {
  struct Observer : ScrollViewObserver {
    void scrollViewWillBeginDragging(ScrollView&) override { ++begins; }
    void scrollViewDidEndDraggingWillDecelerate(ScrollView& s, bool) override {
      endOffset = s.contentOffset();
    }
    int begins = 0;
    Point endOffset;
  };
  auto observer = std::make_shared<Observer>();
  auto list = ScrollView::create(Rect(0, 0, 320, 400));
  list->setContentSize({320, 400});
  // The content is exactly as high as the frame, so without this there would be nothing to scroll
  // and no pull to observe.
  list->setAlwaysBounceVertical(true);
  list->addObserver(observer);
  list->beginDragging();
  list->dragBy({0, 140});
  list->endDragging({0, 0});
  EXPECT_EQ(observer->begins, 1);
  // The observer reads the offset inside the callback, before the bounce back to 0. The pull is
  // again halved, 140 to 70.
  EXPECT_EQ(observer->endOffset, (Point{0, -70}));  // where the pull was when the finger lifted
  EXPECT_EQ(list->contentOffset(), (Point{0, 0}));
}

}  // namespace
}  // namespace ui
