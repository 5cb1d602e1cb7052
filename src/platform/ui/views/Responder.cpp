/*
 * Keeps the single first responder of the process and passes unhandled touches along the responder
 * chain. Taking over goes through becomeFirstResponder, which makes the current holder resign
 * first and exposes the newcomer meanwhile; a forced resign sets a flag that overrides can read.
 * This state lives in plain globals shared by all responders, with no locking.
 */
#include "platform/ui/views/Responder.h"

#include "platform/ui/views/View.h"

namespace ui {

namespace {
Responder* gFirstResponder = nullptr;
bool gForcing = false;
Responder* gIncoming = nullptr;
}  // namespace

Responder* Responder::incomingFirstResponder() {
  return gIncoming;
}

bool Responder::isForcedResign() {
  return gForcing;
}

bool Responder::forceResignFirstResponder() {
  bool was = gForcing;
  gForcing = true;
  resignFirstResponder();
  // Putting the old value back, not false, keeps an outer forced resign in force when calls nest.
  gForcing = was;
  // Covers an override that still refuses or does not reach the base method.
  if (gFirstResponder == this) gFirstResponder = nullptr;
  return true;
}

Point Touch::locationInView(const View* v) const {
  auto r = root.lock();
  if (!v || !r) return location;
  return v->convertPointFromView(location, r.get());
}

Point Touch::previousLocationInView(const View* v) const {
  auto r = root.lock();
  if (!v || !r) return previousLocation;
  return v->convertPointFromView(previousLocation, r.get());
}

Responder::~Responder() {
  // The globals do not own what they point to, so a dying responder clears them.
  if (gFirstResponder == this) gFirstResponder = nullptr;
  if (gIncoming == this) gIncoming = nullptr;
}

Responder* Responder::currentFirstResponder() {
  return gFirstResponder;
}

View* Responder::currentFirstResponderView() {
  return gFirstResponder ? gFirstResponder->responderView() : nullptr;
}

View* Responder::incomingFirstResponderView() {
  return gIncoming ? gIncoming->responderView() : nullptr;
}

bool Responder::isFirstResponder() const {
  return gFirstResponder == this;
}

bool Responder::becomeFirstResponder() {
  if (gFirstResponder == this) return true;
  // Asked before the current one resigns, so a refused request costs nobody their place.
  if (!canBecomeFirstResponder()) return false;
  if (gFirstResponder) {
    Responder* before = gIncoming;
    gIncoming = this;
    bool resigned = gFirstResponder->resignFirstResponder();
    gIncoming = before;
    if (!resigned) return false;
  }
  gFirstResponder = this;
  return true;
}

bool Responder::resignFirstResponder() {
  if (gFirstResponder != this) return true;
  if (!gForcing && !canResignFirstResponder()) return false;
  gFirstResponder = nullptr;
  return true;
}

void Responder::touchesBeganWithEvent(const TouchSet& touches, const Event* event) {
  // Holding next in a shared_ptr keeps it alive through the call; a null one ends the chain.
  if (auto next = nextResponder()) next->touchesBeganWithEvent(touches, event);
}
void Responder::touchesMovedWithEvent(const TouchSet& touches, const Event* event) {
  if (auto next = nextResponder()) next->touchesMovedWithEvent(touches, event);
}
void Responder::touchesEndedWithEvent(const TouchSet& touches, const Event* event) {
  if (auto next = nextResponder()) next->touchesEndedWithEvent(touches, event);
}
void Responder::touchesCancelledWithEvent(const TouchSet& touches, const Event* event) {
  if (auto next = nextResponder()) next->touchesCancelledWithEvent(touches, event);
}

}  // namespace ui
