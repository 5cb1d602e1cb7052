/*
 * Follows one touch from begin to end or cancel and turns it into event bits for the registered
 * actions. The touch methods keep tracking_, touchInside_ and the highlight in step, then call
 * sendActionsForControlEvents, which runs the entries of targets_ whose mask matches. Moves, ends
 * and cancels are ignored unless a begin has set tracking_. State setters ask for layout and
 * repainting but send no events.
 */
#include "platform/ui/views/Control.h"

namespace ui {

namespace {
// The platform keeps a touch "inside" up to this many points beyond the control's edges.
constexpr double kTrackingMargin = 70;
}  // namespace

Control::Control(Rect frame) : View(frame) {}

void Control::addAction(Action action, unsigned events) {
  // An empty action or a zero mask is dropped, so each stored entry can be called and has at least
  // one event.
  if (action && events) targets_.push_back({false, {}, std::move(action), events});
}

void Control::addTarget(std::weak_ptr<void> target, Action action, unsigned events) {
  if (action && events) targets_.push_back({true, std::move(target), std::move(action), events});
}

void Control::removeTarget(const std::shared_ptr<void>& target, unsigned events) {
  for (auto& t : targets_) {
    // owner_before in both directions compares ownership, which works on void pointers and even on
    // expired targets. A null target matches every entry, including those added without a target.
    bool same = !target || (t.hasTarget && !t.target.owner_before(target) && !target.owner_before(t.target));
    // Just the given bits go: an entry for touchDown and touchUpInside (1 + 64 = 65) keeps 1 when
    // 64 is removed. Entries left with 0 are erased below.
    if (same) t.events &= ~events;
  }
  std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

bool Control::hasActionsForControlEvents(unsigned events) const {
  for (const auto& t : targets_)
    if (t.events & events) return true;
  return false;
}

unsigned Control::allControlEvents() const {
  unsigned all = 0;
  for (const auto& t : targets_) all |= t.events;
  return all;
}

void Control::sendActionsForControlEvents(unsigned events) {
  // An action may release the last owner of this control (a tap that closes the screen).
  auto protector = weak_from_this().lock();
  // Actions run from a copy, since one of them may add or remove targets and so invalidate the
  // loop. Such changes count from the next send. An entry matching several of the sent bits runs
  // once.
  auto targets = targets_;
  for (auto& t : targets) {
    if (!(t.events & events)) continue;
    if (t.hasTarget && t.target.expired()) continue;
    t.action(*this);
  }
}

void Control::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) highlighted_ = false;
  setNeedsLayout();
  markDamaged();
}

void Control::setSelected(bool selected) {
  selected_ = selected;
  setNeedsLayout();
  markDamaged();
}

void Control::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  setNeedsLayout();
  markDamaged();
}

unsigned Control::state() const {
  unsigned s = ControlState::normal;
  if (highlighted_) s |= ControlState::highlighted;
  if (!enabled_) s |= ControlState::disabled;
  if (selected_) s |= ControlState::selected;
  return s;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment a) {
  horizontalAlignment_ = a;
  setNeedsLayout();
  markDamaged();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment a) {
  verticalAlignment_ = a;
  setNeedsLayout();
  markDamaged();
}

std::shared_ptr<View> Control::hitTestWithEvent(Point point, const Event* event) {
  // Returning before the base class searches also hides the subviews of a disabled control from
  // touches.
  if (!enabled_) return nullptr;
  return View::hitTestWithEvent(point, event);
}

bool Control::isInsideForTracking(Point point) const {
  // A negative inset enlarges the rectangle: a control 100 points wide accepts x from -70 up to
  // 170.
  return bounds().insetBy(-kTrackingMargin, -kTrackingMargin).contains(point);
}

void Control::touchesBeganWithEvent(const TouchSet& touches, const Event*) {
  if (!enabled_ || touches.empty()) return;
  auto protector = weak_from_this().lock();
  tracking_ = true;
  touchInside_ = true;
  setHighlighted(true);
  sendActionsForControlEvents(touches.anyObject().tapCount > 1
                                  ? ControlEvents::touchDown | ControlEvents::touchDownRepeat
                                  : ControlEvents::touchDown);
}

void Control::touchesMovedWithEvent(const TouchSet& touches, const Event*) {
  if (!tracking_ || touches.empty()) return;
  auto protector = weak_from_this().lock();
  bool inside = isInsideForTracking(touches.anyObject().locationInView(this));
  // Enter or exit is sent once per crossing, ahead of the drag event that every move sends, so
  // targets hear of the crossing first.
  if (inside != touchInside_) {
    touchInside_ = inside;
    setHighlighted(inside);
    sendActionsForControlEvents(inside ? ControlEvents::touchDragEnter : ControlEvents::touchDragExit);
  }
  sendActionsForControlEvents(inside ? ControlEvents::touchDragInside : ControlEvents::touchDragOutside);
}

void Control::touchesEndedWithEvent(const TouchSet& touches, const Event*) {
  if (!tracking_ || touches.empty()) return;
  auto protector = weak_from_this().lock();
  Point p = touches.anyObject().locationInView(this);
  bool inside = isInsideForTracking(p);
  // Tracking and highlight are cleared before any action runs, so actions see the control at rest
  // and one that starts new work finds no touch in progress.
  tracking_ = false;
  touchInside_ = false;
  setHighlighted(false);
  if (inside) {
    // The control acts on the touch before its targets hear of it (a switch has flipped when they run).
    touchUpInsideAt(p);
    sendActionsForControlEvents(ControlEvents::touchUpInside);
  } else {
    sendActionsForControlEvents(ControlEvents::touchUpOutside);
  }
}

// A cancelled touch skips touchUpInsideAt, so a subclass that acts there does not change its
// value.
void Control::touchesCancelledWithEvent(const TouchSet&, const Event*) {
  if (!tracking_) return;
  auto protector = weak_from_this().lock();
  tracking_ = false;
  touchInside_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(ControlEvents::touchCancel);
}

}  // namespace ui
