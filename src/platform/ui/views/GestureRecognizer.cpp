/*
 * Turns a stream of touches into gesture states and runs the registered actions as those states
 * change. The base class stores each touch, then passes it to the subclass hooks while the state
 * still allows it; the hooks measure distance, direction or time and answer through setState() or
 * fail(). setState() is the gate: it asks the delegate before a gesture starts, then calls the
 * actions. Once a gesture has ended, failed or been cancelled, further touches change nothing but
 * the stored touch until reset() makes it possible again.
 */
#include "platform/ui/views/GestureRecognizer.h"

#include <cmath>

#include "platform/base/Clock.h"
#include "platform/ui/views/View.h"

namespace ui {

namespace {

// Points a finger may move and still make a tap.
constexpr double kTapSlop = 10;

double distance(Point a, Point b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addAction(Action action) {
  targets_.push_back({false, {}, std::move(action)});
}

void GestureRecognizer::addTarget(std::weak_ptr<void> target, Action action) {
  targets_.push_back({true, std::move(target), std::move(action)});
}

void GestureRecognizer::removeTarget(const std::shared_ptr<void>& target) {
  std::erase_if(targets_, [&](const Target& t) {
    // Two pointers match when neither orders before the other by owner, which compares control
    // blocks and so works even after the target has died. The hasTarget test keeps actions added
    // without a target, whose empty weak pointer would otherwise match a null argument.
    return t.hasTarget && !t.target.owner_before(target) && !target.owner_before(t.target);
  });
}

std::shared_ptr<View> GestureRecognizer::view() const {
  return view_ ? view_->weak_from_this().lock() : nullptr;
}

void GestureRecognizer::setEnabled(bool enabled) {
  enabled_ = enabled;
  // A gesture under way is cancelled so that its actions hear of the end; one still possible keeps
  // its state.
  if (!enabled && (state_ == State::began || state_ == State::changed)) setState(State::cancelled);
}

Point GestureRecognizer::locationInView(const View* view) const {
  return touch_.locationInView(view);
}

void GestureRecognizer::touchBegan(const Touch& touch) {
  touch_ = touch;
  // A recognizer that was not reset since its last sequence ignores the new touch, though
  // locationInView() already follows it.
  if (state_ == State::possible) began(touch);
}

void GestureRecognizer::touchMoved(const Touch& touch) {
  touch_ = touch;
  if (state_ == State::possible || state_ == State::began || state_ == State::changed) moved(touch);
}

void GestureRecognizer::touchEnded(const Touch& touch) {
  touch_ = touch;
  if (state_ == State::possible || state_ == State::began || state_ == State::changed) ended(touch);
}

void GestureRecognizer::touchCancelled(const Touch& touch) {
  touch_ = touch;
  cancelled(touch);
}

void GestureRecognizer::cancelled(const Touch&) {
  if (state_ == State::began || state_ == State::changed)
    setState(State::cancelled);
  else if (state_ == State::possible)
    state_ = State::failed;
}

void GestureRecognizer::reset() {
  state_ = State::possible;
}

void GestureRecognizer::fail() {
  if (state_ == State::possible) state_ = State::failed;
}

void GestureRecognizer::setState(State state) {
  // Only the step out of possible asks the delegate. A long press or pan asks once at began, and
  // its later changed and ended states go through unasked. A refusal means failed, which lasts
  // until reset().
  if (state_ == State::possible && (state == State::began || state == State::ended)) {
    auto d = delegate();
    if (d && !d->gestureRecognizerShouldBegin(*this)) {
      state_ = State::failed;
      return;
    }
  }
  state_ = state;
  if (state == State::possible || state == State::failed) return;
  // Actions may drop the last owner of this recognizer (a screen that goes away on a tap).
  auto protector = shared_from_this();
  // The loop runs over a copy because an action may add or remove targets. One removed by an
  // earlier action in this round is therefore still called if its target lives.
  auto targets = targets_;
  for (auto& t : targets) {
    if (t.hasTarget && t.target.expired()) continue;
    t.action(*this);
  }
}

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::create(Action action) {
  auto g = std::make_shared<TapGestureRecognizer>();
  if (action) g->addAction(std::move(action));
  return g;
}

void TapGestureRecognizer::moved(const Touch& touch) {
  // Measured from where the touch started, so slow drift adds up, and a finger that strays and
  // comes back has already failed.
  if (distance(touch.location, touch.startLocation) > kTapSlop) fail();
}

void TapGestureRecognizer::ended(const Touch& touch) {
  if (distance(touch.location, touch.startLocation) > kTapSlop) {
    fail();
    return;
  }
  // With two taps required, tap counts 2 and 4 recognise while 1 and 3 fail. The first test also
  // keeps a zero out of the remainder.
  if (taps_ <= 1 || touch.tapCount % taps_ == 0)
    setState(State::ended);
  else
    fail();
}

std::shared_ptr<SwipeGestureRecognizer> SwipeGestureRecognizer::create(unsigned direction, Action action) {
  auto g = std::make_shared<SwipeGestureRecognizer>();
  g->setDirection(direction);
  if (action) g->addAction(std::move(action));
  return g;
}

bool SwipeGestureRecognizer::matches(const Touch& touch) const {
  double dx = touch.location.x - touch.startLocation.x;
  double dy = touch.location.y - touch.startLocation.y;
  // The longer axis decides and a tie counts as vertical: a travel of (40, -10) can match only
  // right or left, and (30, 30) only down or up.
  bool horizontal = std::abs(dx) > std::abs(dy);
  if (horizontal) {
    if ((direction_ & SwipeDirection::right) && dx >= kMinimumDistance) return true;
    if ((direction_ & SwipeDirection::left) && -dx >= kMinimumDistance) return true;
  } else {
    if ((direction_ & SwipeDirection::down) && dy >= kMinimumDistance) return true;
    if ((direction_ & SwipeDirection::up) && -dy >= kMinimumDistance) return true;
  }
  return false;
}

void SwipeGestureRecognizer::moved(const Touch& touch) {
  // Recognised as soon as the distance is reached, without waiting for the finger to lift; later
  // moves then no longer arrive here.
  if (matches(touch)) setState(State::ended);
}

void SwipeGestureRecognizer::ended(const Touch& touch) {
  if (matches(touch))
    setState(State::ended);
  else
    fail();
}

std::shared_ptr<LongPressGestureRecognizer> LongPressGestureRecognizer::create(Action action) {
  auto g = std::make_shared<LongPressGestureRecognizer>();
  if (action) g->addAction(std::move(action));
  return g;
}

void LongPressGestureRecognizer::began(const Touch&) {
  // The timer holds a weak pointer, so a pending press does not keep the recognizer alive. The
  // state is checked again when it fires, since the touch may have failed or ended meanwhile.
  timer_ = base::RunLoop::main().schedule(
      minimumPressDuration_, false, [weak = std::weak_ptr<GestureRecognizer>(shared_from_this())] {
        auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
        if (self && self->state() == State::possible) self->setState(State::began);
      });
}

void LongPressGestureRecognizer::moved(const Touch& touch) {
  if (state() == State::possible) {
    // The movement limit applies only before the press begins; afterwards a move of any length
    // reports changed.
    if (distance(touch.location, touch.startLocation) > allowableMovement_) {
      timer_.invalidate();
      fail();
    }
    return;
  }
  setState(State::changed);
}

void LongPressGestureRecognizer::ended(const Touch&) {
  timer_.invalidate();
  if (state() == State::possible)
    fail();
  else
    setState(State::ended);
}

void LongPressGestureRecognizer::cancelled(const Touch& touch) {
  timer_.invalidate();
  GestureRecognizer::cancelled(touch);
}

std::shared_ptr<PanGestureRecognizer> PanGestureRecognizer::create(Action action) {
  auto g = std::make_shared<PanGestureRecognizer>();
  if (action) g->addAction(std::move(action));
  return g;
}

void PanGestureRecognizer::began(const Touch& touch) {
  start_ = touch.location;
  lastLocation_ = touch.location;
  lastTime_ = touch.timestamp;
  velocity_ = {};
}

void PanGestureRecognizer::moved(const Touch& touch) {
  double dt = touch.timestamp - lastTime_;
  // Two moves with the same timestamp would divide by zero, so the previous velocity stays.
  if (dt > 0)
    velocity_ = {(touch.location.x - lastLocation_.x) / dt, (touch.location.y - lastLocation_.y) / dt};
  lastLocation_ = touch.location;
  lastTime_ = touch.timestamp;
  if (state() == State::possible) {
    // Uses the same slop as a tap, so a pan begins at the distance where a tap gives up.
    if (distance(touch.location, touch.startLocation) > kTapSlop) setState(State::began);
    return;
  }
  setState(State::changed);
}

void PanGestureRecognizer::ended(const Touch&) {
  if (state() == State::possible)
    fail();
  else
    setState(State::ended);
}

Point PanGestureRecognizer::translationInView(const View*) const {
  // Views are never scaled here, so a translation reads the same in every view.
  return lastTouch().location - start_;
}

void PanGestureRecognizer::setTranslationInView(Point translation, const View*) {
  // Shifts the origin rather than storing an offset: with the finger at (50, 20), setting (10, 0)
  // puts the start at (40, 20), and moving on to (70, 20) then reads (30, 0).
  start_ = lastTouch().location - translation;
}

Point PanGestureRecognizer::velocityInView(const View*) const {
  return velocity_;
}

}  // namespace ui
