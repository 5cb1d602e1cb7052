/*
 * Checks the behaviour of View: geometry and coordinate conversion, subview order, hit testing,
 * layout, window hooks, animation and ownership. Small view trees are built by hand, and those
 * that need a window hang under root_, so joining or leaving root_ decides whether a view counts
 * as in the window. Layout runs when layoutIfNeeded() is called, and animations end when advance()
 * moves the clock, so both happen at points the tests choose. CountingView records layout passes
 * and window changes for the tests that need to count them.
 */
#include "platform/ui/views/View.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/UiTestSupport.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"

namespace ui {
namespace {

using testing::UiTest;

// The root_ view and the advance() clock used below are inherited from UiTest.
class ViewTest : public UiTest {};

TEST_F(ViewTest, FrameBoundsAndCenterStayConsistent) {
  auto v = View::create(Rect(20, 45, 280, 91));
  EXPECT_EQ(v->bounds(), Rect(0, 0, 280, 91));
  // The centre is in the superview's coordinates: 20 + 280 / 2 = 160 and 45 + 91 / 2 = 90.5.
  EXPECT_EQ(v->center(), (Point{160, 90.5}));
  v->setCenter({100, 100});
  // Moving the centre keeps the size, so the origin becomes 100 - 140 = -40 and 100 - 45.5 = 54.5.
  EXPECT_EQ(v->frame(), Rect(-40, 54.5, 280, 91));
  v->setBounds(Rect(0, 0, 100, 50));  // keeps the centre
  EXPECT_EQ(v->frame(), Rect(50, 75, 100, 50));
  // Scaled design frames read back exactly as set.
  Rect scaled(13.3 * 375 / 320, 7.7 * 667 / 568, 101.1 * 375 / 320, 44.4 * 667 / 568);
  v->setFrame(scaled);
  EXPECT_EQ(v->frame(), scaled);
}

TEST_F(ViewTest, BoundsOriginShiftsSubviewCoordinates) {
  auto outer = View::create(Rect(10, 10, 100, 100));
  auto inner = View::create(Rect(5, 50, 20, 20));
  outer->addSubview(inner);
  root_->addSubview(outer);
  // A null target means window coordinates, so the origins add up: 10 + 5 = 15 and 10 + 50 = 60.
  EXPECT_EQ(inner->convertPointToView({0, 0}, nullptr), (Point{15, 60}));
  outer->setBounds(Rect(0, 40, 100, 100));  // as a scroll view scrolled down by 40
  // The bounds origin is subtracted on the way up: 10 + 50 - 40 = 20. The frame of inner itself
  // has not changed.
  EXPECT_EQ(inner->convertPointToView({0, 0}, nullptr), (Point{15, 20}));
  EXPECT_EQ(inner->convertPointFromView({15, 20}, root_.get()), (Point{0, 0}));
  // The rect is already in outer's shifted coordinates, so only inner's origin (5, 50) is taken
  // off and the scroll of 40 plays no part.
  EXPECT_EQ(outer->convertRectToView(Rect(5, 50, 1, 1), inner.get()), Rect(0, 0, 1, 1));
}

TEST_F(ViewTest, SubviewOrderingInsertBringToFrontAndMoveBetweenSuperviews) {
  auto a = View::create(), b = View::create(), c = View::create();
  root_->addSubview(a);
  root_->addSubview(b);
  // Subviews are listed back to front, so index 0 puts c behind the others.
  root_->insertSubviewAtIndex(c, 0);
  EXPECT_EQ(root_->subviews(), (std::vector<std::shared_ptr<View>>{c, a, b}));
  root_->bringSubviewToFront(c);
  EXPECT_EQ(root_->subviews(), (std::vector<std::shared_ptr<View>>{a, b, c}));
  // c is already a subview here, so inserting it again moves it and leaves no duplicate in the
  // list.
  root_->insertSubviewBelowSubview(c, a);
  EXPECT_EQ(root_->subviews(), (std::vector<std::shared_ptr<View>>{c, a, b}));
  root_->sendSubviewToBack(b);
  EXPECT_EQ(root_->subviews(), (std::vector<std::shared_ptr<View>>{b, c, a}));

  auto other = View::create();
  other->addSubview(a);  // moves it
  EXPECT_EQ(root_->subviews().size(), 2u);
  EXPECT_EQ(a->superview(), other);
  a->removeFromSuperview();
  EXPECT_EQ(a->superview(), nullptr);
  EXPECT_TRUE(other->subviews().empty());
}

TEST_F(ViewTest, ViewWithTagSearchesDepthFirstIncludingItself) {
  auto a = View::create(), b = View::create(), deep = View::create(), later = View::create();
  a->setTag(1);
  deep->setTag(7);
  later->setTag(7);
  b->addSubview(deep);
  a->addSubview(b);
  a->addSubview(later);
  EXPECT_EQ(a->viewWithTag(1), a);
  // deep and later share tag 7. The search goes down through b before it reaches later, so deep
  // wins although later sits one level higher; a breadth-first search would return later.
  EXPECT_EQ(a->viewWithTag(7), deep);
  EXPECT_EQ(a->viewWithTag(99), nullptr);
}

// One hit-test variation: setUp alters the overlapping pair, and frontWins says whether front or
// back should then receive the touch.
struct HitCase {
  const char* name;
  void (*setUp)(View& back, View& front);
  bool frontWins;
};

TEST_F(ViewTest, HitTestingHonoursHiddenAlphaInteractionAndLaterSiblings) {
  const HitCase cases[] = {
      {"later sibling wins", [](View&, View&) {}, true},
      {"hidden front is skipped", [](View&, View& f) { f.setHidden(true); }, false},
      {"alpha below 0.01 is skipped", [](View&, View& f) { f.setAlpha(0.009); }, false},
      {"alpha of 0.01 still takes touches", [](View&, View& f) { f.setAlpha(0.01); }, true},
      {"no user interaction is skipped", [](View&, View& f) { f.setUserInteractionEnabled(false); }, false},
  };
  for (const auto& c : cases) {
    // A new tree for each case keeps one case's hidden or alpha setting from leaking into the
    // next.
    auto root = std::make_shared<testing::RootView>(Rect(0, 0, 320, 568));
    auto back = View::create(Rect(0, 0, 200, 200));
    auto front = View::create(Rect(50, 50, 100, 100));
    root->addSubview(back);
    root->addSubview(front);
    c.setUp(*back, *front);
    // The point (60, 60) lies inside both views, so back is the answer whenever front is skipped.
    EXPECT_EQ(root->hitTest({60, 60}), c.frontWins ? front : back) << c.name;
  }
}

TEST_F(ViewTest, HitTestingNeverReachesSubviewsOutsideTheirSuperviewsBounds) {
  auto container = View::create(Rect(0, 0, 100, 100));
  auto sticking = View::create(Rect(80, 80, 50, 50));  // half outside
  container->addSubview(sticking);
  root_->addSubview(container);
  EXPECT_EQ(root_->hitTest({90, 90}), sticking);
  // sticking spans 80 to 130 and does contain (120, 120), but container ends at 100, so the search
  // never descends into it and root_ takes the touch.
  EXPECT_EQ(root_->hitTest({120, 120}), root_);
  container->setClipsToBounds(true);
  // Same answer with clipping on: the superview's bounds limit touches whether or not drawing is
  // clipped.
  EXPECT_EQ(root_->hitTest({120, 120}), root_);
  // A subview of a hidden view is not hit even if it is itself visible.
  container->setHidden(true);
  EXPECT_EQ(root_->hitTest({90, 90}), root_);
}

TEST_F(ViewTest, DisabledControlIsPassedByAndTheViewBehindTakesTheTouch) {
  auto behind = View::create(Rect(0, 0, 200, 200));
  auto button = Button::create(Rect(10, 10, 100, 40));
  root_->addSubview(behind);
  root_->addSubview(button);
  EXPECT_EQ(root_->hitTest({20, 20}), button);
  button->setEnabled(false);
  EXPECT_EQ(root_->hitTest({20, 20}), behind);
  // The title label of a button never takes the touch itself.
  button->setEnabled(true);
  button->setTitleForState("OK", ControlState::normal);
  // The touch point is derived from the label's position, so pending layout is run before
  // converting it.
  root_->layoutIfNeeded();
  EXPECT_EQ(root_->hitTest(button->titleLabel()->convertPointToView({1, 1}, nullptr)), button);
}

// Instances are made with std::make_shared through the inherited constructors, since the tests
// need the concrete type to read its counters.
class CountingView : public View {
 public:
  using View::View;
  void layoutSubviews() override {
    ++layouts;
    // Sizing the rearmost subview to half the width makes the result of a pass visible from
    // outside, not just its count.
    if (!subviews().empty()) subviews().front()->setFrame(Rect(0, 0, bounds().size.width / 2, 10));
  }
  // The window state is read inside the hook, so the log also shows that it is already updated
  // when the hook runs.
  void didMoveToWindow() override { events.push_back(isInWindow() ? "in" : "out"); }
  int layouts = 0;
  std::vector<std::string> events;
};

TEST_F(ViewTest, LayoutRunsOncePerRequestAndWhenTheSizeChanges) {
  auto v = std::make_shared<CountingView>(Rect(0, 0, 100, 100));
  auto child = View::create();
  v->addSubview(child);
  v->layoutIfNeeded();
  EXPECT_EQ(v->layouts, 1);
  v->layoutIfNeeded();
  EXPECT_EQ(v->layouts, 1);
  v->setFrame(Rect(10, 10, 100, 100));  // moved, same size
  v->layoutIfNeeded();
  EXPECT_EQ(v->layouts, 1);
  // The width goes from 100 to 300, which requests layout without setNeedsLayout(); the child then
  // becomes 300 / 2 = 150 wide.
  v->setFrame(Rect(10, 10, 300, 100));
  v->layoutIfNeeded();
  EXPECT_EQ(v->layouts, 2);
  EXPECT_EQ(child->frame(), Rect(0, 0, 150, 10));
  v->setNeedsLayout();
  root_->addSubview(v);
  root_->layoutIfNeeded();  // reaches down the tree
  EXPECT_EQ(v->layouts, 3);
}

TEST_F(ViewTest, AutoresizingFollowsTheSuperviewsSizeChange) {
  auto parent = View::create(Rect(0, 0, 320, 100));
  auto stretch = View::create(Rect(10, 0, 300, 20));
  stretch->setAutoresizingMask(Autoresizing::flexibleWidth);
  auto pinned = View::create(Rect(290, 0, 20, 20));
  pinned->setAutoresizingMask(Autoresizing::flexibleLeftMargin);
  parent->addSubview(stretch);
  parent->addSubview(pinned);
  // The parent grows by 55. stretch takes it as width, 300 + 55 = 355, and pinned as left margin,
  // 290 + 55 = 345, so both keep a right margin of 10. No layout call is needed.
  parent->setFrame(Rect(0, 0, 375, 100));
  EXPECT_EQ(stretch->frame(), Rect(10, 0, 355, 20));
  EXPECT_EQ(pinned->frame(), Rect(345, 0, 20, 20));
}

TEST_F(ViewTest, WindowHooksFireWhenASubtreeEntersAndLeavesTheWindow) {
  auto parent = View::create();
  auto child = std::make_shared<CountingView>(Rect());
  parent->addSubview(child);  // not in a window yet: nothing to tell
  EXPECT_TRUE(child->events.empty());
  root_->addSubview(parent);
  // Only the parent is added and removed, yet the nested child must hear of both changes.
  parent->removeFromSuperview();
  EXPECT_EQ(child->events, (std::vector<std::string>{"in", "out"}));
}

TEST_F(ViewTest, AnimateAppliesChangesAtOnceAndCompletesAfterTheDurationOnTheClock) {
  auto v = View::create(Rect(0, 0, 10, 10));
  int completions = 0;
  View::animate(
      0.3, [&] { v->setAlpha(0); }, [&](bool finished) { completions += finished ? 1 : 100; });
  EXPECT_EQ(v->alpha(), 0);
  // Stopping at 0.29 and then 0.31 brackets the 0.3 end without relying on an exact floating-point
  // match.
  advance(0.29);
  EXPECT_EQ(completions, 0);
  advance(0.02);
  EXPECT_EQ(completions, 1);
  View::animate(
      0.5, 1.0, AnimationOptions::curveEaseOut, [&] { v->setHidden(true); }, [&](bool) { ++completions; });
  EXPECT_TRUE(v->isHidden());
  // The two times add up to 1.5, so completion falls between 1.49 and 1.51, while the hidden flag
  // was set at once despite the delay.
  advance(1.49);
  EXPECT_EQ(completions, 1);
  advance(0.02);
  EXPECT_EQ(completions, 2);
}

TEST_F(ViewTest, ShakeIsRecordedWithItsParametersAndEndsAfterItsRepeats) {
  auto field = View::create(Rect(0, 0, 100, 30));
  std::vector<bool> stops;
  LayerAnimation shake;
  shake.keyPath = "transform.translation.x";
  shake.values = {-8, 8, -6, 6, 0};
  shake.duration = 0.1;
  shake.repeatCount = 3;
  shake.didStop = [&](bool finished) { stops.push_back(finished); };
  field->layer().addAnimationForKey(shake, "shake");
  const LayerAnimation* recorded = field->layer().animationForKey("shake");
  // ASSERT ends the test here on null, because the next lines dereference the pointer.
  ASSERT_NE(recorded, nullptr);
  EXPECT_EQ(recorded->values, shake.values);
  EXPECT_FLOAT_EQ(recorded->repeatCount, 3);
  // Three repeats of 0.1 end at 0.3. didStop fires once for the whole run, not once per repeat.
  advance(0.29);
  EXPECT_TRUE(stops.empty());
  advance(0.02);
  EXPECT_EQ(stops, (std::vector<bool>{true}));
  EXPECT_EQ(field->layer().animationForKey("shake"), nullptr);
}

TEST_F(ViewTest, EndlessAnimationsRunToTheirEndOnlyWhenATestSaysSo) {
  auto parent = View::create();
  auto spinner = View::create();
  parent->addSubview(spinner);
  int stopped = 0;
  LayerAnimation spin;
  spin.keyPath = "transform.rotation";
  // An infinite repeat count gives the animation no end time, so even advancing by 1000 does not
  // finish it.
  spin.repeatCount = HUGE_VALF;
  spin.didStop = [&](bool finished) { stopped += finished; };
  spinner->layer().addAnimationForKey(spin, "spin");
  advance(1000);
  EXPECT_EQ(stopped, 0);
  // Called on the parent, this also finishes animations recorded on its subviews.
  parent->runRecordedAnimationsToEnd();
  EXPECT_EQ(stopped, 1);
  EXPECT_TRUE(spinner->layer().animationKeys().empty());
}

TEST_F(ViewTest, ReplacingAnAnimationUnderTheSameKeyStopsTheOldOneUnfinished) {
  auto v = View::create();
  std::vector<std::string> log;
  LayerAnimation a;
  a.duration = 1;
  a.didStop = [&](bool finished) { log.push_back(finished ? "a done" : "a cut"); };
  // The copy keeps the duration of 1, and only the callback is replaced.
  LayerAnimation b = a;
  b.didStop = [&](bool finished) { log.push_back(finished ? "b done" : "b cut"); };
  v->layer().addAnimationForKey(a, "k");
  v->layer().addAnimationForKey(b, "k");
  advance(1.5);
  // a is told it was cut when b takes its key, and it must not report again once the clock passes
  // 1.
  EXPECT_EQ(log, (std::vector<std::string>{"a cut", "b done"}));
}

TEST_F(ViewTest, SubviewsAreOwnedAndTheSuperviewIsNot) {
  std::weak_ptr<View> weakChild;
  std::weak_ptr<View> weakParent;
  {
    auto parent = View::create();
    auto child = Label::create();
    parent->addSubview(child);
    weakChild = child;
    weakParent = parent;
  }
  // Both handles are gone after the block. If the child held its superview strongly, the two would
  // keep each other alive and neither pointer would expire.
  EXPECT_TRUE(weakChild.expired());
  EXPECT_TRUE(weakParent.expired());
  auto child = View::create();
  {
    auto parent = View::create();
    parent->addSubview(child);
  }
  // The child outlives its parent here, so its superview must read as null rather than point at a
  // destroyed view.
  EXPECT_EQ(child->superview(), nullptr);
}

}  // namespace
}  // namespace ui
