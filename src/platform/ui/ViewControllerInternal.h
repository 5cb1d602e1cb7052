#pragma once

#include <functional>
#include <memory>

#include "platform/ui/View.h"

// Shared by the controller classes (ViewController, NavigationController, TabBarController, Window);
// not part of the platform's interface.
namespace ui::detail {

// Controller transitions in flight. An animated one finishes after its duration on the clock; starting
// any transition first finishes those in flight, so two never overlap and every order is deterministic.
class Transitions {
 public:
  // Runs `finish` now when not animated, otherwise after `duration` seconds on the main run loop.
  static void run(bool animated, double duration, std::function<void()> finish);
  // Finishes every transition in flight at once, oldest first.
  static void flush();
  // Forgets every transition in flight without finishing it (between tests).
  static void reset();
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
