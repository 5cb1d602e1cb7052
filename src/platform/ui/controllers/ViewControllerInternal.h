#pragma once

#include <functional>
#include <memory>

#include "platform/ui/views/View.h"

// Shared by the controller classes (ViewController, NavigationController, TabBarController, Window);
// not part of the platform's interface.
namespace ui::detail {

// Controller transitions in flight. An animated one finishes after its duration on the clock; starting
// any transition first finishes those in flight, so two never overlap and every order is deterministic.
// While an animated one that shows is in flight the application ignores touches.
class Transitions {
 public:
  // Runs `finish` now when not animated, otherwise after `duration` seconds on the main run loop.
  // `onScreen`: the change shows (the screens it moves are in a window), so touches wait for its end.
  static void run(bool animated, double duration, std::function<void()> finish, bool onScreen = true);
  // Finishes every transition in flight at once, oldest first.
  static void flush();
  // Forgets every transition in flight without finishing it (between tests).
  static void reset();
  // Whether an animated transition that shows is under way.
  static bool inFlight();
};

// The view of a container controller: lays out the children's views whenever its own layout runs.
class ContainerView : public View {
 public:
  explicit ContainerView(Rect frame) : View(frame) {}
  void setLayoutHandler(std::function<void()> handler) { layout_ = std::move(handler); }
  void layoutSubviews() override {
    if (layout_) layout_();
  }

 private:
  std::function<void()> layout_;
};

}  // namespace ui::detail
