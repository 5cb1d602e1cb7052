// The driver's gestures and steps for pictures and sharing.
#include <algorithm>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/services/ImagePickerController.h"
#include "platform/services/ShareService.h"
#include "platform/services/ShareSheet.h"
#include "platform/testing/Driver.h"
#include "platform/testing/DriverReport.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/TouchDispatch.h"
#include "platform/ui/views/PinchGestureRecognizer.h"

namespace testing {

namespace {

// The failure kind is left as the caller set it; only the verdict and the words change. The try...
// methods pass false for report, because their public wrappers report the returned reason and it
// would otherwise appear twice.
TapResult refused(const std::string& what, TapResult r, bool report = true) {
  r.tapped = false;
  r.reason = "cannot " + what + ": " + r.reason;
  if (report) DriverFailure() << what << ": " << r.reason;
  return r;
}

TapResult reported(TapResult r, const char* what) {
  if (!r.tapped) DriverFailure() << what << ": " << r.reason;
  return r;
}

// Lets a transition end: at once on a manual clock, for real otherwise (the program's script mode).
void waitForTransition() {
  // With a real clock the condition is false throughout, so the wait ends by its time limit alone.
  const double duration = ui::ViewController::kTransitionDuration;
  if (base::Clock::current().isManual()) {
    base::RunLoop::main().advance(duration);
  } else {
    base::RunLoop::main().runUntil([] { return false; }, duration);
  }
}

}  // namespace

// The delta is added to the aimed point: from (100, 200), a delta of (0, -50) ends at (100, 150).
// Success says that the gesture was sent, not that anything moved.
TapResult Driver::drag(const std::shared_ptr<ui::View>& view, ui::Point delta) {
  TapResult r = aim(view);
  if (!r.tapped) return refused("drag", r);
  auto window = std::static_pointer_cast<ui::View>(view->window());
  r.hitView = ui::sendSwipe(window, r.point, {r.point.x + delta.x, r.point.y + delta.y}, 0.3, 10);
  r.reason = "dragged";
  return r;
}

TapResult Driver::pinch(const std::shared_ptr<ui::View>& view, double scale) {
  TapResult r = aim(view);
  if (!r.tapped) return refused("pinch", r);
  // The search starts at the view that the touch would hit, or at the given view if there is none,
  // and climbs. A disabled recognizer is passed over, so an enabled one further up can still take
  // the pinch.
  for (auto v = r.hitView ? r.hitView : view; v; v = v->superview()) {
    for (const auto& recognizer : v->gestureRecognizers()) {
      auto pinch = std::dynamic_pointer_cast<ui::PinchGestureRecognizer>(recognizer);
      if (!pinch || !pinch->isEnabled()) continue;
      // The scale is handed straight to the recognizer; no touches are sent through the window.
      // The first one found ends the search.
      pinch->deliverPinch(scale);
      r.reason = "pinched";
      return r;
    }
  }
  // The aim succeeded, so its result holds no failure yet; the kind is set here because refused()
  // does not set one.
  r.failure = TapFailure::noInteraction;
  r.reason = "nothing there takes a pinch";
  return refused("pinch", r);
}

std::shared_ptr<ui::View> Driver::visiblePhotoCrop() const {
  for (auto& v : visibleViews()) {
    if (std::dynamic_pointer_cast<services::PhotoCropView>(v)) return v;
  }
  return nullptr;
}

TapResult Driver::pickPhoto(const std::string& name) {
  return reported(tryPickPhoto(name), "pickPhoto");
}

TapResult Driver::chooseShareTarget(const std::string& title) {
  return reported(tryChooseShareTarget(title), "chooseShareTarget");
}

// One or two taps: the photo, then the crop screen's button if such a screen appears. The result
// returned is that of the last tap made.
TapResult Driver::tryPickPhoto(const std::string& name) {
  TapResult r = tryTap(name);
  if (!r.tapped) return refused("pick the photo " + name, r, false);
  // Lets the picker react to the tap first; looking for the crop view at once could miss it.
  runUntilIdle();
  if (!visiblePhotoCrop()) return r;
  // The crop screen slides in; its buttons take touches once it is there.
  waitForTransition();
  r = tryTap(services::ImagePickerController::kChooseTitle);
  if (!r.tapped) return refused("accept the crop", r, false);
  return r;
}

// The sheet is checked before the title is tapped, so a view elsewhere with the same title is not
// tapped when no sheet is up.
TapResult Driver::tryChooseShareTarget(const std::string& title) {
  auto sheet = services::ShareService::shared().sheet();
  if (!sheet || !isVisible(*sheet)) {
    TapResult r;
    r.failure = TapFailure::notFound;
    r.reason = "no share sheet is on screen";
    return refused("choose " + title, r, false);
  }
  TapResult r = tryTap(title);
  if (!r.tapped) return refused("choose " + title, r, false);
  return r;
}

}  // namespace testing
