#include "platform/ui/views/PinchGestureRecognizer.h"

#include <cmath>

namespace ui {

std::shared_ptr<PinchGestureRecognizer> PinchGestureRecognizer::create(Action action) {
  auto g = std::make_shared<PinchGestureRecognizer>();
  if (action) g->addAction(std::move(action));
  return g;
}

void PinchGestureRecognizer::deliverPinch(double scale, int steps) {
  if (!isEnabled() || !view() || !(scale > 0) || !std::isfinite(scale)) return;
  if (steps < 1) steps = 1;
  auto protector = shared_from_this();
  scale_ = 1;
  setState(State::began);
  if (state() == State::failed) {
    reset();
    return;
  }
  // Each move adds an even share of the fingers' travel to whatever the targets left of the scale.
  double reached = 1;
  for (int i = 1; i <= steps; ++i) {
    const double next = 1 + (scale - 1) * i / steps;
    scale_ *= next / reached;
    reached = next;
    setState(State::changed);
  }
  setState(State::ended);
  reset();
}

}  // namespace ui
