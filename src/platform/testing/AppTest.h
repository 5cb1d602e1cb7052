#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/testing/Driver.h"

namespace ui {
class ViewController;
class Window;
}  // namespace ui

namespace testing {

// Base of every screen test: a manual clock in UTC, an empty main run loop, a fresh application, empty
// image caches and a 320 × 568 screen; all of it undone afterwards so tests do not see each other.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  base::ManualClock& clock() { return *clock_; }
  // Drives every visible window of the application.
  Driver& driver() { return driver_; }

  // A new key window showing `root`, its appearance calls done.
  std::shared_ptr<ui::Window> showInWindow(std::shared_ptr<ui::ViewController> root);

 private:
  std::shared_ptr<base::ManualClock> clock_;
  Driver driver_;
};

}  // namespace testing
