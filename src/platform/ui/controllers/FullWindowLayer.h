#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ui/views/Control.h"

namespace ui {

// A transparent layer over the whole key window. Its subviews are placed in window coordinates (a drop-down
// list under the control that opened it); a touch that lands on the layer itself, outside them, sends
// touch-up-inside to its targets, which usually hide it. It fades in when shown and leaves the window at
// the end of its fade-out.
class FullWindowLayer : public Control {
 public:
  static constexpr double kShowDuration = 0.3;
  static constexpr double kHideDuration = 0.2;

  static std::shared_ptr<FullWindowLayer> create();
  FullWindowLayer();

  // Covers the key window and fades in; false (and nothing shown) when there is no key window.
  bool showInKeyWindow(double fadeDuration = kShowDuration);
  // Fades out; the layer leaves the window, then `completion` runs. A show before the fade ends keeps it.
  void hide(double fadeDuration = kHideDuration, std::function<void()> completion = {});
  // In a window and not fading out.
  bool isShown() const { return shown_; }

  // While shown it is a pop-up (see KeyboardFocus.h): it holds the keys and the reader, its text is said as
  // it opens, and Escape is a tap on it beside what it holds.
  bool isAccessibilityModalByDefault() const override { return shown_; }
  bool accessibilityPerformEscape() override;

 private:
  bool shown_ = false;
  // Counts shows and hides, so that a fade-out that a later show overtook does not remove the layer.
  std::uint64_t generation_ = 0;
};

}  // namespace ui
