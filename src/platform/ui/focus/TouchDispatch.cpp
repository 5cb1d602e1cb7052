/*
 * Carries one finger's touch through a view tree, from landing to lifting or cancelling. The
 * constructor hit-tests the root, gathers gesture recognizers from the hit view outwards and
 * delivers the first touch; each move goes to the recognizers first, then either drags a scroll
 * view or reaches the hit view. Once a recognizer or a scroll view takes the touch, the hit view
 * gets a cancel and nothing more. A sequence finishes once, by end or cancel, and later calls do
 * nothing. Only the last tap is shared between sequences, to count multiple taps.
 */
#include "platform/ui/focus/TouchDispatch.h"

#include <cmath>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/views/GestureRecognizer.h"
#include "platform/ui/views/ScrollView.h"

namespace ui {

namespace {

// Finger travel after which a scroll view takes the touch over.
constexpr double kDragThreshold = 10;
// Taps closer than this in time (seconds on the clock) and place (points) count up the tap count.
constexpr double kMultiTapInterval = 0.35;
constexpr double kMultiTapDistance = 20;

// The root is only compared by address, never dereferenced, and is not kept alive. A default
// record matches no real root, so the next touch counts as tap 1.
struct LastTap {
  double time = -1;
  Point location;
  const View* root = nullptr;
  int count = 0;
};

LastTap& lastTap() {
  static LastTap tap;
  return tap;
}

// The ended state counts too: end() asks this after touchEnded, when a recognizer may have fired
// on the lift itself.
bool isActive(GestureRecognizer::State s) {
  return s == GestureRecognizer::State::began || s == GestureRecognizer::State::changed ||
         s == GestureRecognizer::State::ended;
}

}  // namespace

struct TouchSequence::Impl {
  std::shared_ptr<View> root;
  std::shared_ptr<View> hit;
  Touch touch;
  Event event;
  double time = 0;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
  std::shared_ptr<ScrollView> scrolling;
  bool delivering = false;  // the hit view still gets the touches
  bool finished = false;
  // Points per second over the latest move that took time; zero until there is one.
  Point lastVelocity;

  TouchSet set() const { return TouchSet({touch}); }

  // Needs the hit view and the touch filled in, as delegates are asked about that touch. The order
  // is innermost view first, and each recognizer taken is reset so it starts without state from an
  // earlier touch.
  void collectRecognizers() {
    bool blocksTaps = hit->blocksAncestorTaps();
    for (View* v = hit.get(); v; v = v->superview().get()) {
      for (const auto& g : v->gestureRecognizers()) {
        if (!g->isEnabled()) continue;
        // A view that blocks taps above it keeps its own recognizers; ancestors' recognizers are
        // dropped only if they yield to controls.
        if (blocksTaps && v != hit.get() && g->yieldsToControls()) continue;
        if (auto d = g->delegate(); d && !d->gestureRecognizerShouldReceiveTouch(*g, touch)) continue;
        g->reset();
        recognizers.push_back(g);
      }
    }
  }

  // The recognizers, once one has taken the touch with cancelsTouchesInView, keep the hit view from it.
  void cancelViewIfRecognized() {
    // Also keeps the cancel from being sent twice.
    if (!delivering) return;
    for (auto& g : recognizers) {
      if (isActive(g->state()) && g->cancelsTouchesInView()) {
        delivering = false;
        touch.phase = Touch::Phase::cancelled;
        hit->touchesCancelledWithEvent(set(), &event);
        return;
      }
    }
  }

  // Finds the nearest scroll view, from the hit view outwards, that can scroll along the larger
  // axis of the travel. A sideways-only list inside a vertical one thus lets a vertical drag
  // through to the outer list. Equal travel, such as (9, 9), counts as vertical.
  std::shared_ptr<ScrollView> scrollViewFor(Point delta) {
    bool horizontal = std::abs(delta.x) > std::abs(delta.y);
    for (View* v = hit.get(); v; v = v->superview().get()) {
      auto* s = v->contentScroller();
      if (!s) continue;
      if (horizontal ? s->canScrollHorizontally() : s->canScrollVertically())
        return std::static_pointer_cast<ScrollView>(s->shared_from_this());
    }
    return nullptr;
  }

  void startScrolling(const std::shared_ptr<ScrollView>& s) {
    scrolling = s;
    if (delivering) {
      delivering = false;
      // A copy carries the cancelled phase, since the sequence's own touch goes on as the drag.
      Touch cancelled = touch;
      cancelled.phase = Touch::Phase::cancelled;
      hit->touchesCancelledWithEvent(TouchSet({cancelled}), &event);
    }
    // Recognizers inside the scroll view lose the touch to it.
    for (auto& g : recognizers) {
      auto v = g->view();
      if (v && v.get() != s.get() && v->isDescendantOfView(s.get())) g->touchCancelled(touch);
    }
    s->beginDragging();
  }
};

TouchSequence::TouchSequence(std::shared_ptr<View> root, Point point) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.root = std::move(root);
  // A finger that lands while the application ignores touches (a screen giving way to another) goes
  // nowhere until it lifts, even when the change ends before that.
  if (!m.root || Application::shared().isIgnoringInteractionEvents()) {
    // The hit view stays null here, so hitView() returns null and moves, end and cancel return at
    // once.
    m.finished = true;
    return;
  }
  // Pending layout is settled first, so the hit test sees current frames.
  m.root->layoutIfNeeded();
  m.time = base::Clock::current().now();
  LastTap& last = lastTap();
  int tapCount = 1;
  // Time and place are measured from the previous lift to this landing: a lift at 1.00 s and a
  // landing at 1.30 s, 5 points away in the same root, make tap 2.
  if (last.root == m.root.get() && m.time - last.time <= kMultiTapInterval &&
      std::hypot(point.x - last.location.x, point.y - last.location.y) <= kMultiTapDistance)
    tapCount = last.count + 1;
  m.touch.phase = Touch::Phase::began;
  m.touch.location = m.touch.previousLocation = m.touch.startLocation = point;
  m.touch.root = m.root;
  m.touch.timestamp = m.time;
  m.touch.tapCount = tapCount;
  m.event.timestamp = m.time;
  m.hit = m.root->hitTestWithEvent(point, &m.event);
  if (!m.hit) {
    m.finished = true;
    return;
  }
  m.touch.view = m.hit;
  m.collectRecognizers();
  for (auto& g : m.recognizers) g->touchBegan(m.touch);
  m.delivering = true;
  m.hit->touchesBeganWithEvent(m.set(), &m.event);
  m.cancelViewIfRecognized();
}

TouchSequence::~TouchSequence() {
  if (!impl_->finished) cancel();
}

std::shared_ptr<View> TouchSequence::hitView() const {
  return impl_->hit;
}

std::shared_ptr<ScrollView> TouchSequence::draggedScrollView() const {
  return impl_->scrolling;
}

void TouchSequence::moveTo(Point point, double seconds) {
  Impl& m = *impl_;
  if (m.finished) return;
  Point delta = point - m.touch.location;
  // A move given no time keeps the earlier velocity instead of dividing by zero.
  if (seconds > 0) m.lastVelocity = {delta.x / seconds, delta.y / seconds};
  m.time += std::max(0.0, seconds);
  m.touch.previousLocation = m.touch.location;
  m.touch.location = point;
  m.touch.phase = Touch::Phase::moved;
  m.touch.timestamp = m.event.timestamp = m.time;
  for (auto& g : m.recognizers) g->touchMoved(m.touch);
  m.cancelViewIfRecognized();
  if (!m.scrolling) {
    // Travel is measured from the landing point, so many small moves still add up to a drag.
    Point travel = point - m.touch.startLocation;
    bool held = false;
    for (auto& g : m.recognizers)
      if (isActive(g->state()) && g->keepsDragsFromScrolling()) held = true;
    if (!held && !m.hit->selectsWithDrags() && std::hypot(travel.x, travel.y) > kDragThreshold) {
      if (auto s = m.scrollViewFor(travel)) {
        m.startScrolling(s);
        // The first drag step covers the whole travel, so the content catches up with the finger:
        // after moves of 4, 4 and 4 points it drags by 12, not 4.
        delta = travel;
      }
    }
  }
  if (m.scrolling) {
    m.scrolling->dragBy(delta);
  } else if (m.delivering) {
    m.hit->touchesMovedWithEvent(m.set(), &m.event);
  }
}

void TouchSequence::end() {
  Impl& m = *impl_;
  if (m.finished) return;
  // Set before any handler runs, so a handler that ends or cancels this sequence again has no
  // effect.
  m.finished = true;
  auto keepRoot = m.root;
  m.touch.phase = Touch::Phase::ended;
  m.touch.previousLocation = m.touch.location;
  for (auto& g : m.recognizers) g->touchEnded(m.touch);
  bool recognized = false;
  for (auto& g : m.recognizers)
    if (isActive(g->state()) && g->cancelsTouchesInView()) recognized = true;
  if (m.scrolling) {
    m.scrolling->endDragging(m.lastVelocity);
  } else if (m.delivering) {
    // A text input still gets its ended touch when a recognizer fires on the lift; other views get
    // a cancel.
    if (recognized && !m.hit->isTextInput()) {
      m.touch.phase = Touch::Phase::cancelled;
      m.hit->touchesCancelledWithEvent(m.set(), &m.event);
    } else {
      m.hit->touchesEndedWithEvent(m.set(), &m.event);
    }
  }
  m.delivering = false;
  for (auto& g : m.recognizers) g->reset();
  LastTap& last = lastTap();
  // This is the straight distance between landing and lift, not the path's length.
  bool moved = std::hypot(m.touch.location.x - m.touch.startLocation.x,
                          m.touch.location.y - m.touch.startLocation.y) > kDragThreshold;
  if (moved) {
    last = LastTap{};
  } else {
    last = LastTap{base::Clock::current().now(), m.touch.location, m.root.get(), m.touch.tapCount};
  }
}

void TouchSequence::cancel() {
  Impl& m = *impl_;
  if (m.finished) return;
  m.finished = true;
  m.touch.phase = Touch::Phase::cancelled;
  for (auto& g : m.recognizers) g->touchCancelled(m.touch);
  // Zero velocity, however fast the finger was moving.
  if (m.scrolling) m.scrolling->endDragging({});
  if (m.delivering) m.hit->touchesCancelledWithEvent(m.set(), &m.event);
  m.delivering = false;
  for (auto& g : m.recognizers) g->reset();
}

std::shared_ptr<View> sendTap(const std::shared_ptr<View>& root, Point point) {
  TouchSequence touch(root, point);
  auto hit = touch.hitView();
  touch.end();
  return hit;
}

std::shared_ptr<View> sendSwipe(const std::shared_ptr<View>& root, Point from, Point to, double duration,
                                int steps) {
  // At least one step, as the step count divides below.
  steps = std::max(1, steps);
  TouchSequence touch(root, from);
  auto hit = touch.hitView();
  for (int i = 1; i <= steps; ++i) {
    // From x 0 to 100 in 4 steps over 0.2 s, the finger stops at 25, 50, 75 and 100, each 0.05 s
    // apart, and lifts at 500 points per second.
    double f = static_cast<double>(i) / steps;
    touch.moveTo({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}, duration / steps);
  }
  touch.end();
  return hit;
}

std::shared_ptr<View> sendLongPress(const std::shared_ptr<View>& root, Point point, double duration) {
  TouchSequence touch(root, point);
  auto hit = touch.hitView();
  auto& loop = base::RunLoop::main();
  if (base::Clock::current().isManual()) {
    loop.advance(duration);
  } else {
    double end = base::Clock::current().now() + duration;
    // The limit is a second beyond the duration, so the clock condition normally ends the wait.
    loop.runUntil([end] { return base::Clock::current().now() >= end; }, duration + 1);
  }
  touch.end();
  return hit;
}

}  // namespace ui
