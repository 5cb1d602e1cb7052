#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/views/Responder.h"

namespace ui {

class View;
class GestureRecognizer;

class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
    (void)recognizer;
    return true;
  }
  virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) {
    (void)recognizer;
    (void)touch;
    return true;
  }
};

// Recognises a gesture in the touches sent to its view and the view's subviews, then calls its actions:
// once when a discrete gesture (tap, swipe) is recognised, and at begin, change and end of a continuous
// one (long press, pan). The touch dispatcher feeds it.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  enum class State { possible, began, changed, ended, cancelled, failed };
  static constexpr State recognized = State::ended;
  using Action = std::function<void(GestureRecognizer& recognizer)>;

  virtual ~GestureRecognizer();

  // An action without a target lives as long as the recognizer; capture weak pointers in it.
  void addAction(Action action);
  // The action runs while `target` lives.
  void addTarget(std::weak_ptr<void> target, Action action);
  template <class T, class R>
  void addTarget(const std::shared_ptr<T>& target, void (T::*method)(R&)) {
    addTarget(std::weak_ptr<void>(target), [weak = std::weak_ptr<T>(target), method](GestureRecognizer& g) {
      if (auto t = weak.lock()) ((*t).*method)(static_cast<R&>(g));
    });
  }
  template <class T>
  void addTarget(const std::shared_ptr<T>& target, void (T::*method)()) {
    addTarget(std::weak_ptr<void>(target), [weak = std::weak_ptr<T>(target), method](GestureRecognizer&) {
      if (auto t = weak.lock()) ((*t).*method)();
    });
  }
  void removeTarget(const std::shared_ptr<void>& target);

  State state() const { return state_; }
  std::shared_ptr<View> view() const;
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool c) { cancelsTouchesInView_ = c; }
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  // Where the current (or last) touch is, in `view`'s coordinates (null: the root view).
  Point locationInView(const View* view) const;
  // Whether a control under the finger keeps the touch from this recognizer on a view around it: a
  // single tap there is the control's.
  virtual bool yieldsToControls() const { return false; }
  // Whether, once recognised, it keeps the scroll views around from taking the drag over (a swipe along
  // a row that is not a scroll).
  virtual bool keepsDragsFromScrolling() const { return false; }

  // Fed by the touch dispatcher, one sequence at a time.
  void touchBegan(const Touch& touch);
  void touchMoved(const Touch& touch);
  void touchEnded(const Touch& touch);
  void touchCancelled(const Touch& touch);
  // Back to `possible` for the next sequence.
  void reset();
  // A recognizer that has not recognised gives up (another gesture took the touches).
  void fail();

 protected:
  GestureRecognizer() = default;
  virtual void began(const Touch& touch) { (void)touch; }
  virtual void moved(const Touch& touch) { (void)touch; }
  virtual void ended(const Touch& touch) { (void)touch; }
  virtual void cancelled(const Touch& touch);
  // Moves to `state`; becoming began or recognised asks the delegate first. Actions run for every
  // state but possible and failed.
  void setState(State state);
  const Touch& lastTouch() const { return touch_; }

 private:
  friend class View;
  struct Target {
    bool hasTarget = false;
    std::weak_ptr<void> target;
    Action action;
  };
  View* view_ = nullptr;
  std::vector<Target> targets_;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  State state_ = State::possible;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  Touch touch_;
};

class TapGestureRecognizer : public GestureRecognizer {
 public:
  static std::shared_ptr<TapGestureRecognizer> create(Action action = {});
  TapGestureRecognizer() = default;
  int numberOfTapsRequired() const { return taps_; }
  void setNumberOfTapsRequired(int n) { taps_ = n; }
  int numberOfTouchesRequired() const { return 1; }
  bool yieldsToControls() const override { return true; }

 protected:
  void moved(const Touch& touch) override;
  void ended(const Touch& touch) override;

 private:
  int taps_ = 1;
};

namespace SwipeDirection {
inline constexpr unsigned right = 1 << 0;
inline constexpr unsigned left = 1 << 1;
inline constexpr unsigned up = 1 << 2;
inline constexpr unsigned down = 1 << 3;
}  // namespace SwipeDirection

class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  static std::shared_ptr<SwipeGestureRecognizer> create(unsigned direction = SwipeDirection::right,
                                                        Action action = {});
  SwipeGestureRecognizer() = default;
  unsigned direction() const { return direction_; }
  void setDirection(unsigned d) { direction_ = d; }
  // Points the finger must travel along the direction.
  static constexpr double kMinimumDistance = 30;
  bool keepsDragsFromScrolling() const override { return true; }

 protected:
  void moved(const Touch& touch) override;
  void ended(const Touch& touch) override;

 private:
  bool matches(const Touch& touch) const;
  unsigned direction_ = SwipeDirection::right;
};

class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  static std::shared_ptr<LongPressGestureRecognizer> create(Action action = {});
  LongPressGestureRecognizer() = default;
  double minimumPressDuration() const { return minimumPressDuration_; }
  void setMinimumPressDuration(double d) { minimumPressDuration_ = d; }
  double allowableMovement() const { return allowableMovement_; }
  void setAllowableMovement(double m) { allowableMovement_ = m; }

 protected:
  void began(const Touch& touch) override;
  void moved(const Touch& touch) override;
  void ended(const Touch& touch) override;
  void cancelled(const Touch& touch) override;

 private:
  double minimumPressDuration_ = 0.5;
  double allowableMovement_ = 10;
  base::Timer timer_;
};

class PanGestureRecognizer : public GestureRecognizer {
 public:
  static std::shared_ptr<PanGestureRecognizer> create(Action action = {});
  PanGestureRecognizer() = default;
  // Finger travel since the pan began (or since the last setTranslation), in `view`'s coordinate scale.
  Point translationInView(const View* view) const;
  void setTranslationInView(Point translation, const View* view);
  // Points per second of the last move.
  Point velocityInView(const View* view) const;

 protected:
  void began(const Touch& touch) override;
  void moved(const Touch& touch) override;
  void ended(const Touch& touch) override;

 private:
  Point start_;  // root coordinates
  Point velocity_;
  double lastTime_ = 0;
  Point lastLocation_;
};

}  // namespace ui
