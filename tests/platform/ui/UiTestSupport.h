#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/views/Keyboard.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/View.h"

namespace ui::testing {

// The top of a test's view tree, standing in for a window: text inputs only become first responder
// inside one.
class RootView : public View {
 public:
  explicit RootView(Rect frame) : View(frame) {}
  bool isWindow() const override { return true; }
};

// A manual clock, an empty main loop and notification centre, the default screen, no first responder.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_ = std::make_shared<base::ManualClock>(1000.0);
    base::Clock::install(clock_);
    base::RunLoop::main().reset();
    base::NotificationCenter::defaultCenter().reset();
    Screen::main().reset();
    Keyboard::reset();
    root_ = std::make_shared<RootView>(Screen::main().bounds());
  }
  void TearDown() override {
    if (auto* first = Responder::currentFirstResponder()) first->forceResignFirstResponder();
    root_.reset();
    base::RunLoop::main().reset();
    base::NotificationCenter::defaultCenter().reset();
    base::Clock::install(nullptr);
    Keyboard::reset();
  }
  void advance(double seconds) { base::RunLoop::main().advance(seconds); }

  std::shared_ptr<base::ManualClock> clock_;
  std::shared_ptr<RootView> root_;
};

}  // namespace ui::testing
