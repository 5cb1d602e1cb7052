#pragma once

#include <memory>

#include "platform/ui/views/GestureRecognizer.h"

namespace ui {

// Two fingers moving apart or together over a view. The touch system carries one finger at a time, so a
// pinch arrives whole through deliverPinch (the test driver sends it): began, a few changes as the
// fingers move, ended. `scale` is the distance between the fingers over their distance at the start.
class PinchGestureRecognizer : public GestureRecognizer {
 public:
  static std::shared_ptr<PinchGestureRecognizer> create(Action action = {});
  PinchGestureRecognizer() = default;

  double scale() const { return scale_; }
  // A target may set the scale back to 1 to take the pinch in steps.
  void setScale(double scale) { scale_ = scale; }

  // The fingers end `scale` times as far apart as they began, in `steps` even moves. Nothing happens
  // while the recognizer is disabled or not on a view, or for a scale that is not above 0.
  void deliverPinch(double scale, int steps = 4);

 private:
  double scale_ = 1;
};

}  // namespace ui
