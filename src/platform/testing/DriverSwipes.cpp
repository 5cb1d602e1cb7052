// The driver's swipes: over a view, to a list's end, and the pull that refreshes a list.
#include "platform/testing/Driver.h"

#include "platform/testing/DriverInternal.h"
#include "platform/testing/DriverReport.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/TouchDispatch.h"
#include "platform/ui/views/GestureRecognizer.h"
#include "platform/ui/views/RefreshHeader.h"
#include "platform/ui/views/ScrollView.h"

namespace testing {

using driver_internal::describe;
using driver_internal::quoted;

// The direction is that of the finger, not of the content: up lowers y, which moves a list on
// towards its end. The distance is expected to be positive, as a negative one would reverse the
// direction.
TapResult Driver::swipe(const std::shared_ptr<ui::View>& view, Direction direction, double distance) {
  TapResult r = aim(view);
  if (!r.tapped) {
    r.reason = "cannot swipe: " + r.reason;
    DriverFailure() << "swipe: " << r.reason;
    return r;
  }
  ui::Point delta;
  switch (direction) {
    case Direction::up:
      delta = {0, -distance};
      break;
    case Direction::down:
      delta = {0, distance};
      break;
    case Direction::left:
      delta = {-distance, 0};
      break;
    case Direction::right:
      delta = {distance, 0};
      break;
  }
  auto window = std::static_pointer_cast<ui::View>(view->window());
  r.hitView = ui::sendSwipe(window, r.point, r.point + delta);
  r.reason = "swiped " + describe(*view);
  return r;
}

// Returns the first visible view, in the order visibleViews() gives, that has a swipe recognizer
// for the direction or can scroll along its axis. Views that take no interaction are skipped.
std::shared_ptr<ui::View> Driver::swipeTarget(Direction direction) const {
  const bool across = direction == Direction::left || direction == Direction::right;
  unsigned wanted = ui::SwipeDirection::right;
  if (direction == Direction::left) wanted = ui::SwipeDirection::left;
  if (direction == Direction::up) wanted = ui::SwipeDirection::up;
  if (direction == Direction::down) wanted = ui::SwipeDirection::down;
  for (auto& view : visibleViews()) {
    if (!view->isUserInteractionEnabled()) continue;
    for (const auto& recognizer : view->gestureRecognizers()) {
      auto swipe = std::dynamic_pointer_cast<ui::SwipeGestureRecognizer>(recognizer);
      // The recognizer's direction is a set of bits, so one recognizer can serve several
      // directions; sharing the wanted bit is enough.
      if (swipe && (swipe->direction() & wanted)) return view;
    }
    auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(view);
    if (!scroll || !scroll->isScrollEnabled()) continue;
    const ui::Point lo = scroll->minimumContentOffset();
    const ui::Point hi = scroll->maximumContentOffset();
    // The range must exceed half a point, so a rounding difference such as 0.3 does not make a
    // view scrollable. Only the range on the axis counts, not the room left: a list already at its
    // end still qualifies.
    if (across ? hi.x > lo.x + 0.5 : hi.y > lo.y + 0.5) return view;
  }
  return nullptr;
}

TapResult Driver::tryPullToRefresh() {
  std::shared_ptr<ui::ScrollView> list;
  std::shared_ptr<ui::RefreshHeader> strip;
  for (auto& view : visibleViews()) {
    auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(view);
    if (!scroll || !scroll->isScrollEnabled()) continue;
    // Scroll views without a refresh header are passed over; the first enabled one that has a
    // header is pulled.
    if (auto header = ui::RefreshHeader::headerOf(scroll)) {
      list = scroll;
      strip = header;
      break;
    }
  }
  if (!list) {
    TapResult r;
    r.failure = TapFailure::notFound;
    r.reason = "no list on screen refreshes when pulled down";
    return r;
  }
  TapResult r = aim(list);
  if (!r.tapped) {
    r.reason = "cannot pull: " + r.reason;
    return r;
  }
  // A pull that ends short of the strip's height springs back; a few pulls settle any list.
  constexpr int kMaxPulls = 5;
  // The count is taken before the first pull, so a refresh that starts and finishes within a pull
  // still shows as a change. A list that is already refreshing gets no pull and counts as pulled.
  const int before = strip->refreshCount();
  auto window = std::static_pointer_cast<ui::View>(list->window());
  for (int i = 0; i < kMaxPulls && strip->refreshCount() == before && !strip->isRefreshing(); ++i)
    r.hitView = ui::sendSwipe(window, r.point, r.point + ui::Point{0, 300});
  // Replaces the verdict left by aim(), which only said that the list could be reached. Both signs
  // are needed: the count shows a new refresh, the flag one still running.
  r.tapped = strip->refreshCount() != before || strip->isRefreshing();
  if (!r.tapped) r.failure = TapFailure::refused;
  r.reason = (r.tapped ? "pulled " : "pulled without a refresh: ") + describe(*list);
  return r;
}

// Returns whether the list rests at the wanted end, however many swipes that took. A list already
// there is not swiped, and running out of swipes gives false without a report.
bool Driver::swipeToEnd(const std::shared_ptr<ui::ScrollView>& scrollView, Direction direction,
                        double distance, int maxSwipes) {
  // Offsets and limits are read again on each call, so a list that grows while scrolling is
  // measured against its new end. Half a point is allowed: with a maximum of 500, an offset of
  // 499.6 passes since it is at least 499.5.
  auto atEnd = [&] {
    ui::Point o = scrollView->contentOffset();
    ui::Point lo = scrollView->minimumContentOffset(), hi = scrollView->maximumContentOffset();
    switch (direction) {
      case Direction::up:
        return o.y >= hi.y - 0.5;
      case Direction::down:
        return o.y <= lo.y + 0.5;
      case Direction::left:
        return o.x >= hi.x - 0.5;
      case Direction::right:
        return o.x <= lo.x + 0.5;
    }
    return true;
  };
  for (int i = 0; i < maxSwipes && !atEnd(); ++i) {
    ui::Point before = scrollView->contentOffset();
    // swipe() has already reported its failure, so only the answer is passed on.
    if (!swipe(scrollView, direction, distance)) return false;
    // A swipe that moved nothing ends the loop, as repeating it would spend the remaining tries at
    // the same offset.
    if (scrollView->contentOffset() == before) break;
  }
  return atEnd();
}

}  // namespace testing
