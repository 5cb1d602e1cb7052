#pragma once

#include <memory>

#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/views/View.h"

namespace ui {

class ScrollView;

// One finger's touches sent into a view tree as the platform would: hit testing on the way down, the
// gesture recognizers of the hit view and its superviews, the responder chain from the hit view, and
// a scroll view taking over the touches once the finger moves along a direction it can scroll.
// Points are in the root view's coordinates (the window's). A finger that goes down while the application
// ignores interaction events (during a screen's push, pop, presentation or dismissal) reaches nothing,
// through its end. Main thread only.
class TouchSequence {
 public:
  // The finger goes down: the tree is laid out, then hit-tested at `point`.
  TouchSequence(std::shared_ptr<View> root, Point point);
  // A sequence that has not ended is cancelled.
  ~TouchSequence();
  TouchSequence(const TouchSequence&) = delete;
  TouchSequence& operator=(const TouchSequence&) = delete;

  // `seconds` is the time the move takes, for speeds; the clock is not moved.
  void moveTo(Point point, double seconds = 0.016);
  void end();
  void cancel();

  // The view the touch went to, or null when nothing took it.
  std::shared_ptr<View> hitView() const;
  // The scroll view dragged by this finger, or null.
  std::shared_ptr<ScrollView> draggedScrollView() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A tap at `point`; returns the view that took it (null when none did, or touches were ignored). Two taps at
// the same place with no time between them on the clock count as a double tap.
std::shared_ptr<View> sendTap(const std::shared_ptr<View>& root, Point point);
// A finger moved from `from` to `to` in `steps` moves over `duration` seconds: swipe recognizers, pans,
// and scroll views (which then decelerate and come to rest at once).
std::shared_ptr<View> sendSwipe(const std::shared_ptr<View>& root, Point from, Point to,
                                double duration = 0.2, int steps = 8);
// A finger held for `duration` seconds. On a manual clock the run loop advances by that time (firing
// whatever is due); on a real clock it runs for that long.
std::shared_ptr<View> sendLongPress(const std::shared_ptr<View>& root, Point point, double duration = 1.0);

}  // namespace ui
