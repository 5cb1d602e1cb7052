#pragma once

#include <memory>
#include <vector>

#include "platform/ui/graphics/Geometry.h"

namespace ui {

class View;
class Window;

// One finger on the screen. Locations are kept in the coordinates of the root view the touch was sent
// to (the window) and converted on request.
struct Touch {
  enum class Phase { began, moved, stationary, ended, cancelled };

  Phase phase = Phase::began;
  Point location;            // in the root view
  Point previousLocation;    // in the root view
  Point startLocation;       // where the finger went down, in the root view
  std::weak_ptr<View> view;  // the view hit when the finger went down
  std::weak_ptr<View> root;
  int tapCount = 1;
  double timestamp = 0;

  // In the coordinates of `view`; null means the root view.
  Point locationInView(const View* view) const;
  Point previousLocationInView(const View* view) const;
};

class TouchSet {
 public:
  TouchSet() = default;
  explicit TouchSet(std::vector<Touch> touches) : touches_(std::move(touches)) {}
  const Touch& anyObject() const { return touches_.front(); }
  std::size_t count() const { return touches_.size(); }
  bool empty() const { return touches_.empty(); }
  auto begin() const { return touches_.begin(); }
  auto end() const { return touches_.end(); }

 private:
  std::vector<Touch> touches_;
};

struct Event {
  double timestamp = 0;
  TouchSet allTouches;
};

// Something that takes part in the responder chain: views, and controllers through their views. Touches
// that a responder does not handle go on to the next responder.
class Responder {
 public:
  Responder() = default;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  virtual ~Responder();

  virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool canResignFirstResponder() const { return true; }
  // The current first responder must resign first; refuses when it will not.
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  // The one first responder of the process, or null. Not owning: valid until it resigns or goes away.
  static Responder* currentFirstResponder();
  // While a responder is taking over, the one it takes over from resigns; this is the newcomer then.
  static Responder* incomingFirstResponder();
  // The two above where they are views, or null.
  static View* currentFirstResponderView();
  static View* incomingFirstResponderView();
  // The view this responder is; null for one that is no view (a controller).
  virtual View* responderView() { return nullptr; }
  // Resigns even when the responder would refuse (endEditing with force); overrides of
  // resignFirstResponder check isForcedResign and skip their delegate's veto.
  bool forceResignFirstResponder();
  static bool isForcedResign();

  // A controller hears through these when the view it owns moves into or out of a window.
  virtual void owningViewWillMoveToWindow(Window* newWindow) { (void)newWindow; }
  virtual void owningViewDidMoveToWindow() {}

  virtual void touchesBeganWithEvent(const TouchSet& touches, const Event* event);
  virtual void touchesMovedWithEvent(const TouchSet& touches, const Event* event);
  virtual void touchesEndedWithEvent(const TouchSet& touches, const Event* event);
  virtual void touchesCancelledWithEvent(const TouchSet& touches, const Event* event);
};

}  // namespace ui
