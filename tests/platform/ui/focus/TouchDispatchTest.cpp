/*
 * Sends made-up fingers into a small view tree under root_ and checks who hears them: the view
 * that was hit, the views above it, gesture recognizers, a surrounding scroll view, or nobody. A
 * test builds its views, attaches handlers, sends a tap, swipe, long press or a hand-stepped
 * TouchSequence, and then compares the logs and counters those handlers filled. The handlers
 * capture the test's locals by reference, so touches have to be sent while those locals still
 * exist. Recognizers compete with the views for the same finger, which is why several tests look
 * at both sides.
 */
#include "platform/ui/focus/TouchDispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/UiTestSupport.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/GestureRecognizer.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/TextField.h"

namespace ui {
namespace {

// A custom view that follows the raw touches, as a drawing pad or gesture grid does.
class Pad : public View {
 public:
  using View::View;
  void touchesBeganWithEvent(const TouchSet& t, const Event*) override { log.push_back("began " + at(t)); }
  void touchesMovedWithEvent(const TouchSet& t, const Event*) override { log.push_back("moved " + at(t)); }
  void touchesEndedWithEvent(const TouchSet& t, const Event*) override { log.push_back("ended " + at(t)); }
  // No position is logged here; the tests that look for a cancel need only its place in the order.
  void touchesCancelledWithEvent(const TouchSet&, const Event*) override { log.push_back("cancelled"); }
  std::string at(const TouchSet& t) const {
    // One touch stands for the whole set, which is enough because the tests put down one finger at
    // a time. Truncating the converted point to whole numbers lets the log be compared as exact
    // text.
    Point p = t.anyObject().locationInView(this);
    return std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
  }
  std::vector<std::string> log;
};

// Takes the touches its subviews do not handle, as a controller's background would.
class Catcher : public View {
 public:
  using View::View;
  // Only the end of a touch is counted, so one finger passing through adds one, however often it
  // moved.
  void touchesEndedWithEvent(const TouchSet&, const Event*) override { ++ended; }
  int ended = 0;
};

// A recognizer of a screen's own that takes a drag as soon as the finger moves, and says whether the
// drag is then still the scroll view's.
class DragRecognizer : public GestureRecognizer {
 public:
  explicit DragRecognizer(bool keepsDrags) : keepsDrags_(keepsDrags) {}
  bool keepsDragsFromScrolling() const override { return keepsDrags_; }

 protected:
  // There is no distance to cover first: the first move goes from possible to began, and later
  // ones report changed. That lets it compete with a scroll view from the very first movement.
  void moved(const Touch&) override { setState(state() == State::possible ? State::began : State::changed); }

 private:
  bool keepsDrags_;
};

// Adds nothing to its base; it gives these tests their own suite name while root_ and the sending
// helpers are inherited.
class TouchDispatchTest : public testing::UiTest {};

TEST_F(TouchDispatchTest, RawTouchesArriveInTheViewsOwnCoordinates) {
  auto pad = std::make_shared<Pad>(Rect(10, 100, 300, 300));
  root_->addSubview(pad);
  // The pad's origin is (10,100) in the root, so a finger at (20,110) must be logged as 10,10 and
  // one at (100,190) as 90,90.
  TouchSequence touch(root_, {20, 110});
  touch.moveTo({60, 150});
  touch.moveTo({100, 190});
  // The end is given no point of its own, so the log repeats the last position, 90,90.
  touch.end();
  EXPECT_EQ(pad->log, (std::vector<std::string>{"began 10,10", "moved 50,50", "moved 90,90", "ended 90,90"}));
}

TEST_F(TouchDispatchTest, UnhandledTouchesGoUpTheResponderChain) {
  auto background = std::make_shared<Catcher>(Rect(0, 0, 320, 568));
  auto plain = View::create(Rect(0, 0, 100, 100));
  background->addSubview(plain);
  root_->addSubview(background);
  // The point lies inside the plain child, which is therefore hit first. The background can count
  // the touch only if it is passed up from there.
  sendTap(root_, {50, 50});
  EXPECT_EQ(background->ended, 1);
}

TEST_F(TouchDispatchTest, TapRecognizerFiresAndCancelsTheViewsTouches) {
  auto pad = std::make_shared<Pad>(Rect(0, 0, 320, 568));
  root_->addSubview(pad);
  int taps = 0;
  pad->addGestureRecognizer(TapGestureRecognizer::create([&](GestureRecognizer& g) {
    EXPECT_EQ(g.state(), GestureRecognizer::recognized);
    ++taps;
  }));
  sendTap(root_, {30, 30});
  EXPECT_EQ(taps, 1);
  // The pad hears the start before anyone can know it is a tap, and then a cancel in place of an
  // end. A view that follows raw touches must therefore be ready to undo what it started.
  EXPECT_EQ(pad->log, (std::vector<std::string>{"began 30,30", "cancelled"}));
  // A moving finger is no tap.
  sendSwipe(root_, {30, 30}, {30, 200});
  // The finger travelled 170 points down, so the count stays where the tap left it.
  EXPECT_EQ(taps, 1);
}

TEST_F(TouchDispatchTest, ButtonsKeepTapsFromTheRecognizersOfTheirSuperviews) {
  auto panel = View::create(Rect(0, 0, 320, 568));
  auto button = Button::create(Rect(10, 10, 100, 40));
  auto field = TextField::create(Rect(10, 100, 200, 40));
  panel->addSubview(button);
  panel->addSubview(field);
  root_->addSubview(panel);
  int backgroundTaps = 0, buttonTaps = 0;
  panel->addGestureRecognizer(TapGestureRecognizer::create([&](GestureRecognizer&) { ++backgroundTaps; }));
  button->addAction([&](Control&) { ++buttonTaps; }, ControlEvents::touchUpInside);
  // The point is inside the button, whose superview carries the tap recognizer; both could claim
  // it and the button must win.
  sendTap(root_, {20, 20});
  EXPECT_EQ(buttonTaps, 1);
  EXPECT_EQ(backgroundTaps, 0);
  // A text field does not: the panel's tap fires and the field still starts editing.
  advance(1);
  sendTap(root_, {20, 110});
  EXPECT_EQ(backgroundTaps, 1);
  // Both effects come from a single tap: the recognizer on the superview fires without taking the
  // focus change away from the field.
  EXPECT_TRUE(field->isFirstResponder());
}

TEST_F(TouchDispatchTest, SwipeRecognizersFireOnlyForTheirDirection) {
  auto pad = std::make_shared<Pad>(Rect(0, 0, 320, 568));
  root_->addSubview(pad);
  std::vector<std::string> log;
  pad->addGestureRecognizer(SwipeGestureRecognizer::create(
      SwipeDirection::left, [&](GestureRecognizer&) { log.push_back("left"); }));
  pad->addGestureRecognizer(SwipeGestureRecognizer::create(
      SwipeDirection::right, [&](GestureRecognizer&) { log.push_back("right"); }));
  sendSwipe(root_, {200, 300}, {50, 300});
  // A drift of 10 points over 150 still counts as a swipe to the right, so the direction need not
  // be exact.
  sendSwipe(root_, {50, 300}, {200, 310});
  sendSwipe(root_, {100, 100}, {110, 400});  // mostly vertical
  sendSwipe(root_, {100, 100}, {115, 100});  // too short
  // Both recognizers sit on the same pad and see all four swipes. Exactly two entries, in this
  // order, show that neither answered for the other or for the last two.
  EXPECT_EQ(log, (std::vector<std::string>{"left", "right"}));
}

TEST_F(TouchDispatchTest, ARecognizerThatKeepsDragsHoldsTheScrollViewAroundItStill) {
  struct Case {
    const char* name;
    bool keepsDrags;
    bool scrolls;
  };
  for (const Case& c : {Case{"keeps the drag", true, false}, Case{"leaves it to the list", false, true}}) {
    auto list = ScrollView::create(Rect(0, 0, 320, 568));
    // Content of 2000 points in a frame of 568 leaves room to scroll, so a list that stays still
    // does so because of the recognizer.
    list->setContentSize({320, 2000});
    auto pad = std::make_shared<Pad>(Rect(0, 0, 320, 2000));
    list->addSubview(pad);
    root_->addSubview(list);
    auto drag = std::make_shared<DragRecognizer>(c.keepsDrags);
    int heard = 0;
    drag->addAction([&](GestureRecognizer&) { ++heard; });
    pad->addGestureRecognizer(drag);
    // The finger moves up from 400 to 200, the direction that raises the content offset above
    // zero.
    TouchSequence touch(root_, {100, 400});
    touch.moveTo({100, 300}, 0.1);
    touch.moveTo({100, 200}, 0.1);
    touch.end();
    // Without this check the first case could pass with a recognizer that had never taken part.
    EXPECT_GT(heard, 0) << c.name << ": the recognizer never took the drag";
    EXPECT_EQ(list->contentOffset().y > 0, c.scrolls) << c.name << ": offset " << list->contentOffset().y;
    // Each round puts a new list over the same area of the root, so the old one has to go before
    // the next touch is sent.
    list->removeFromSuperview();
  }
}

TEST_F(TouchDispatchTest, LongPressBeginsAfterItsDurationOnTheClockAndEndsWithTheFinger) {
  auto pad = std::make_shared<Pad>(Rect(0, 0, 320, 568));
  root_->addSubview(pad);
  std::vector<GestureRecognizer::State> states;
  auto press = LongPressGestureRecognizer::create([&](GestureRecognizer& g) { states.push_back(g.state()); });
  pad->addGestureRecognizer(press);
  sendLongPress(root_, {50, 50}, 0.3);  // too short
  EXPECT_TRUE(states.empty());
  sendLongPress(root_, {50, 50}, 0.6);
  // The short press left nothing behind, so both entries belong to the second one. There is no
  // changed between them because the finger stays in place.
  EXPECT_EQ(states, (std::vector<GestureRecognizer::State>{GestureRecognizer::State::began,
                                                           GestureRecognizer::State::ended}));
  EXPECT_EQ(pad->log.back(), "cancelled");
}

TEST_F(TouchDispatchTest, PanReportsItsTranslation) {
  auto pad = std::make_shared<Pad>(Rect(0, 0, 320, 568));
  root_->addSubview(pad);
  std::vector<Point> translations;
  pad->addGestureRecognizer(PanGestureRecognizer::create([&](GestureRecognizer& g) {
    // The cast holds because this handler is attached to a pan recognizer and nothing else.
    translations.push_back(static_cast<PanGestureRecognizer&>(g).translationInView(pad.get()));
  }));
  sendSwipe(root_, {100, 100}, {100, 180}, 0.2, 4);
  // Stops the test before back() is called on an empty vector.
  ASSERT_GE(translations.size(), 2u);
  // The finger goes from y 100 to 180, so the last report is 80: the translation is measured from
  // the start of the drag, not from the previous report.
  EXPECT_EQ(translations.back(), (Point{0, 80}));
}

TEST_F(TouchDispatchTest, NothingTakesATouchOutsideTheRootOrOnAViewWithoutInteraction) {
  auto blocked = View::create(Rect(0, 0, 320, 568));
  root_->setUserInteractionEnabled(false);
  root_->addSubview(blocked);
  // The child itself still accepts interaction; switching it off on the root is enough to shut out
  // everything below.
  EXPECT_EQ(sendTap(root_, {10, 10}), nullptr);
  root_->setUserInteractionEnabled(true);
  EXPECT_EQ(sendTap(root_, {-5, 10}), nullptr);
  // The same point as in the first tap now finds the child, so the earlier null came from the
  // switch and not from the layout.
  EXPECT_EQ(sendTap(root_, {10, 10}), blocked);
}

TEST_F(TouchDispatchTest, RecognizerDelegateCanKeepATouchAway) {
  struct OnlyLeftHalf : GestureRecognizerDelegate {
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch& t) override {
      // Splits the 320 point wide pad in the middle: the tap at x 200 is refused and the one at x
      // 100 let through.
      return t.location.x < 160;
    }
  };
  auto pad = std::make_shared<Pad>(Rect(0, 0, 320, 568));
  root_->addSubview(pad);
  int taps = 0;
  auto tap = TapGestureRecognizer::create([&](GestureRecognizer&) { ++taps; });
  // The local pointer keeps the delegate alive through both taps, whoever else holds it.
  auto delegate = std::make_shared<OnlyLeftHalf>();
  tap->setDelegate(delegate);
  pad->addGestureRecognizer(tap);
  sendTap(root_, {200, 10});
  advance(1);
  sendTap(root_, {100, 10});
  EXPECT_EQ(taps, 1);
}

// The application ignoring interaction events (as it does while a screen changes) keeps a finger that
// lands then from everything, to its end; a finger already down goes on.
TEST_F(TouchDispatchTest, AFingerThatLandsWhileTouchesAreIgnoredReachesNothingThroughItsEnd) {
  auto pad = std::make_shared<Pad>(Rect(0, 0, 320, 300));
  auto button = Button::create(Rect(10, 350, 100, 40));
  root_->addSubview(pad);
  root_->addSubview(button);
  int recognized = 0, pressed = 0;
  pad->addGestureRecognizer(PanGestureRecognizer::create([&](GestureRecognizer&) { ++recognized; }));
  button->addAction([&](Control&) { ++pressed; }, ControlEvents::touchUpInside);
  // This object is shared beyond the test, so every begin below is matched by an end before the
  // test returns.
  auto& application = Application::shared();

  application.beginIgnoringInteractionEvents();
  {
    // The finger lands as the sequence is constructed, so the application has to be ignoring
    // events before this line.
    TouchSequence touch(root_, {20, 20});
    EXPECT_EQ(touch.hitView(), nullptr);
    // Touches are taken again before this finger lifts: it still reaches nothing.
    application.endIgnoringInteractionEvents();
    // This is a longer move than the 60 points that set off the same pan recognizer further down,
    // so silence here is not for want of distance.
    touch.moveTo({60, 80});
    touch.end();
  }
  application.beginIgnoringInteractionEvents();
  EXPECT_EQ(sendTap(root_, {20, 360}), nullptr);
  EXPECT_TRUE(pad->log.empty());
  EXPECT_EQ(recognized, 0);
  EXPECT_EQ(pressed, 0);

  // A finger that was down before touches were ignored goes on to its end.
  application.endIgnoringInteractionEvents();
  // Lands before the ignoring begins; what counts is the state at landing, not at the later move
  // or lift.
  TouchSequence earlier(root_, {20, 20});
  application.beginIgnoringInteractionEvents();
  earlier.moveTo({20, 80});
  earlier.end();
  application.endIgnoringInteractionEvents();
  EXPECT_GT(recognized, 0);
  // The button works again at the point that gave null before, which shows that the ignoring has
  // ended and that the button was reachable all along.
  EXPECT_EQ(sendTap(root_, {20, 360}), button);
  EXPECT_EQ(pressed, 1);
}

}  // namespace
}  // namespace ui
