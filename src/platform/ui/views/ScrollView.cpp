/*
 * Scrolls content by moving the origin of the view's bounds. Drags, animated scrolls and momentum
 * end in setBounds, which tells the observers and then the delegate when the origin changes. A
 * drag runs beginDragging, dragBy and endDragging in that order; the last two do nothing outside a
 * drag. Movement takes effect at once, even when animated, and only the end call of an animated
 * scroll waits for the clock. The limits come from minimumContentOffset and maximumContentOffset,
 * which count the insets in.
 */
#include "platform/ui/views/ScrollView.h"

#include <cmath>

namespace ui {

namespace {

// Momentum: a released finger carries the content on by its speed times this many seconds, roughly the
// distance the platform's normal deceleration covers.
constexpr double kMomentumSeconds = 0.5;
// Finger speed (points per second) above which a paging view moves on to the next page.
constexpr double kPagingSpeed = 250;

}  // namespace

std::shared_ptr<ScrollView> ScrollView::create(Rect frame) {
  return std::make_shared<ScrollView>(frame);
}

ScrollView::ScrollView(Rect frame) : View(frame) {
  setClipsToBounds(true);
}

template <class F>
void ScrollView::notifyObservers(F f) {
  // Walks a copy, so a callback may add or remove observers; one removed midway is still called in
  // this round while it lives. Expired entries are swept afterwards.
  auto observers = observers_;
  for (auto& weak : observers)
    if (auto o = weak.lock()) f(*o);
  std::erase_if(observers_, [](const std::weak_ptr<ScrollViewObserver>& w) { return w.expired(); });
}

void ScrollView::addObserver(std::weak_ptr<ScrollViewObserver> observer) {
  observers_.push_back(std::move(observer));
}

void ScrollView::removeObserver(const ScrollViewObserver* observer) {
  std::erase_if(observers_, [observer](const std::weak_ptr<ScrollViewObserver>& w) {
    auto o = w.lock();
    return !o || o.get() == observer;
  });
}

void ScrollView::setContentSize(Size size) {
  if (size == contentSize_) return;
  contentSize_ = size;
  notifyObservers([this](ScrollViewObserver& o) { o.scrollViewContentSizeDidChange(*this); });
}

void ScrollView::setContentInset(const EdgeInsets& inset) {
  // The offset stays where it is, so a caller that shrinks the inset moves the content back into
  // range itself.
  contentInset_ = inset;
  setNeedsLayout();
}

void ScrollView::setBounds(const Rect& bounds) {
  Point old = View::bounds().origin;
  View::setBounds(bounds);
  if (old == bounds.origin) return;
  setNeedsLayout();
  contentOffsetDidChange();
  notifyObservers([this](ScrollViewObserver& o) { o.scrollViewDidScroll(*this); });
  auto s = std::static_pointer_cast<ScrollView>(weak_from_this().lock());
  if (auto d = delegate(); d && s) d->scrollViewDidScroll(s);
}

void ScrollView::setContentOffsetAnimated(Point offset, bool animated) {
  scrollAnimation_.invalidate();
  bool moves = offset != contentOffset();
  // If the count was 4, this call makes it 5; a did-scroll callback that scrolls again makes it 6,
  // and the mismatch skips the timer below.
  std::uint64_t generation = ++offsetChanges_;
  setBounds(Rect(offset, bounds().size));
  // A change made from the did-scroll call (a jump) ends this animation without an end call.
  if (!animated || !moves || generation != offsetChanges_) return;
  scrollAnimation_ = base::RunLoop::main().schedule(
      kScrollAnimationDuration, false, [weak = std::weak_ptr<View>(weak_from_this())] {
        auto s = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!s) return;
        s->scrollAnimation_.detach();
        if (auto d = s->delegate()) d->scrollViewDidEndScrollingAnimation(s);
      });
}

Point ScrollView::minimumContentOffset() const {
  return {-contentInset_.left, -contentInset_.top};
}

Point ScrollView::maximumContentOffset() const {
  Point lo = minimumContentOffset();
  Size b = bounds().size;
  // Content 100 high in a view 400 high would give -300 without insets; the max raises it to the
  // low limit, so low never exceeds high, as std::clamp requires.
  return {std::max(lo.x, contentSize_.width + contentInset_.right - b.width),
          std::max(lo.y, contentSize_.height + contentInset_.bottom - b.height)};
}

Point ScrollView::clamped(Point offset) const {
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

bool ScrollView::canScrollHorizontally() const {
  if (!scrollEnabled_) return false;
  return maximumContentOffset().x > minimumContentOffset().x || (bounces_ && alwaysBounceHorizontal_);
}

bool ScrollView::canScrollVertically() const {
  if (!scrollEnabled_) return false;
  return maximumContentOffset().y > minimumContentOffset().y || (bounces_ && alwaysBounceVertical_);
}

void ScrollView::scrollRectToVisibleAnimated(const Rect& rect, bool animated) {
  Point offset = contentOffset();
  Size b = bounds().size;
  // The far edge is fitted first and the near edge last, so a rect too big for the view shows its
  // start: 50 to 250 in a 100-high view at 0 gives 150, then 50.
  if (rect.maxX() > offset.x + b.width) offset.x = rect.maxX() - b.width;
  if (rect.minX() < offset.x) offset.x = rect.minX();
  if (rect.maxY() > offset.y + b.height) offset.y = rect.maxY() - b.height;
  if (rect.minY() < offset.y) offset.y = rect.minY();
  setContentOffsetAnimated(clamped(offset), animated);
}

void ScrollView::beginDragging() {
  scrollAnimation_.invalidate();
  dragging_ = true;
  dragStartOffset_ = contentOffset();
  dragFinger_ = {};
  notifyObservers([this](ScrollViewObserver& o) { o.scrollViewWillBeginDragging(*this); });
  auto s = std::static_pointer_cast<ScrollView>(weak_from_this().lock());
  if (auto d = delegate(); d && s) d->scrollViewWillBeginDragging(s);
}

void ScrollView::dragBy(Point fingerDelta) {
  if (!dragging_) return;
  dragFinger_ = dragFinger_ + fingerDelta;
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  Point current = contentOffset();
  auto axis = [&](bool can, double start, double finger, double low, double high, double now) {
    if (!can) return now;
    // Worked out from the drag's start and the whole finger path, so the resistance does not
    // compound. From 0 with bouncing, a finger 100 down gives raw -100 and offset -50; moving 40
    // back gives -60 and -30.
    double raw = start - finger;
    if (raw < low) return bounces_ ? low + (raw - low) / 2 : low;
    if (raw > high) return bounces_ ? high + (raw - high) / 2 : high;
    return raw;
  };
  Point next{axis(canScrollHorizontally(), dragStartOffset_.x, dragFinger_.x, lo.x, hi.x, current.x),
             axis(canScrollVertically(), dragStartOffset_.y, dragFinger_.y, lo.y, hi.y, current.y)};
  setBounds(Rect(next, bounds().size));
}

void ScrollView::endDragging(Point fingerVelocity) {
  if (!dragging_) return;
  // Held so that a callback dropping the last reference does not destroy the view midway.
  auto keep = weak_from_this().lock();
  // Cleared before the observers are called: a refresh strip reveals itself only when no drag is
  // on.
  dragging_ = false;
  Point current = contentOffset();
  Point velocity{-fingerVelocity.x / 1000, -fingerVelocity.y / 1000};
  Point target;
  if (pagingEnabled_) {
    Size page = bounds().size;
    auto snap = [&](double start, double now, double v, double size, double high) {
      if (size <= 0) return now;
      double startPage = std::round(start / size);
      // A fast release moves one page from where the drag began, however far it went. With
      // 320-wide pages, start 320 and now 400, speed 600 goes on to 640; speed 200 rounds 1.25 to
      // page 1, back at 320.
      double index =
          std::abs(v * 1000) > kPagingSpeed ? startPage + (v > 0 ? 1 : -1) : std::round(now / size);
      // The tiny subtraction stops rounding error from adding a page. A high of 650 over 320
      // rounds up to 3, so 960 is allowed here and clamped later cuts it to 650.
      double last = std::ceil(high / size - 1e-9);
      return std::clamp(index, 0.0, std::max(0.0, last)) * size;
    };
    Point hi = maximumContentOffset();
    target = {canScrollHorizontally() ? snap(dragStartOffset_.x, current.x, velocity.x, page.width, hi.x)
                                      : current.x,
              canScrollVertically() ? snap(dragStartOffset_.y, current.y, velocity.y, page.height, hi.y)
                                    : current.y};
  } else {
    target = {current.x + velocity.x * 1000 * kMomentumSeconds,
              current.y + velocity.y * 1000 * kMomentumSeconds};
    if (!canScrollHorizontally()) target.x = current.x;
    if (!canScrollVertically()) target.y = current.y;
  }
  // This also brings back an overpulled list: at -50 with a low limit of 0 the target is 0, so it
  // decelerates even when released at rest.
  target = clamped(target);
  auto s = std::static_pointer_cast<ScrollView>(keep);
  if (auto d = delegate(); d && s)
    d->scrollViewWillEndDraggingWithVelocityTargetContentOffset(s, velocity, target);
  bool decelerate = target != current;
  notifyObservers([this, decelerate](ScrollViewObserver& o) {
    o.scrollViewDidEndDraggingWillDecelerate(*this, decelerate);
  });
  if (auto d = delegate(); d && s) d->scrollViewDidEndDraggingWillDecelerate(s, decelerate);
  if (!decelerate) return;
  decelerating_ = true;
  if (auto d = delegate(); d && s) d->scrollViewWillBeginDecelerating(s);
  setBounds(Rect(target, bounds().size));
  decelerating_ = false;
  if (auto d = delegate(); d && s) d->scrollViewDidEndDecelerating(s);
}

void ScrollView::simulateSwipe(Point translation, double duration, int steps) {
  steps = std::max(1, steps);
  beginDragging();
  for (int i = 0; i < steps; ++i) dragBy({translation.x / steps, translation.y / steps});
  double t = duration > 0 ? duration : 0.2;
  endDragging({translation.x / t, translation.y / t});
}

bool ScrollView::scrollByWheel(Point delta) {
  if (!scrollEnabled_) return false;
  const Point from = contentOffset();
  const Point to = clamped(from + delta);
  if (std::abs(to.x - from.x) >= 0.5 || std::abs(to.y - from.y) >= 0.5) {
    setContentOffset(to);
    return true;
  }
  // A turn that cannot move the content is past its end only when it points that way.
  const Point past{to.x == from.x ? delta.x : 0, to.y == from.y ? delta.y : 0};
  if (std::abs(past.x) < 0.5 && std::abs(past.y) < 0.5) return false;
  bool taken = false;
  notifyObservers([this, past, &taken](ScrollViewObserver& o) {
    // Once one observer takes the turn, the rest are not asked.
    if (!taken) taken = o.scrollViewWheeledPastEnd(*this, past);
  });
  return taken;
}

// Empty bodies end the responder chain here, where the base class would pass the touches on.
void ScrollView::touchesBeganWithEvent(const TouchSet&, const Event*) {}
void ScrollView::touchesMovedWithEvent(const TouchSet&, const Event*) {}
void ScrollView::touchesEndedWithEvent(const TouchSet&, const Event*) {}
void ScrollView::touchesCancelledWithEvent(const TouchSet&, const Event*) {}

void ScrollView::scrollToTop() {
  auto s = std::static_pointer_cast<ScrollView>(weak_from_this().lock());
  auto d = delegate();
  if (!scrollsToTop_ || (d && s && !d->scrollViewShouldScrollToTop(s))) return;
  setContentOffsetAnimated({contentOffset().x, -contentInset_.top}, true);
  // Sent at once, before the timed end call of the animation; the delegate is read again because
  // scrolling may have changed it.
  if (auto d2 = delegate(); d2 && s) d2->scrollViewDidScrollToTop(s);
}

}  // namespace ui
