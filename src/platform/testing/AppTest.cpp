/*
 * Puts the platform's shared state into a known condition around each test and shows a controller
 * in a settled window. SetUp installs a manual clock before the shared services are reset, and
 * TearDown repeats the same resets before giving real time back. showInWindow relies on that
 * state, since the window takes its size from the main screen.
 */
#include "platform/testing/AppTest.h"

#include "platform/base/RunLoop.h"
#include "platform/net/ImageCache.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/Keyboard.h"
#include "platform/ui/web/ImageViewWebCache.h"

namespace testing {

namespace {

void resetPlatform() {
  ui::WebImageManager::resetForTesting();
  net::ImageCache::resetSharedImageCache();
  ui::Application::reset();
  ui::Keyboard::reset();
  ui::KeyboardFocus::shared().reset();
  ui::Screen::main().reset();
  base::RunLoop::main().reset();
}

}  // namespace

void AppTest::SetUp() {
  clock_ = std::make_shared<base::ManualClock>();
  clock_->setTimeZone(base::TimeZone::utc());
  base::Clock::install(clock_);
  resetPlatform();
}

void AppTest::TearDown() {
  // Windows and controllers go first, while the manual clock is still the one their timers know.
  resetPlatform();
  base::Clock::install(std::make_shared<base::RealClock>());
}

// Layout runs before the loop, so work already queued meets a laid-out tree; the loop then gets a
// limit of 1.0.
std::shared_ptr<ui::Window> AppTest::showInWindow(std::shared_ptr<ui::ViewController> root) {
  auto window = ui::Window::create(ui::Screen::main().bounds());
  window->setRootViewController(std::move(root));
  window->makeKeyAndVisible();
  window->layoutIfNeeded();
  base::RunLoop::main().runUntilIdle(1.0);
  return window;
}

}  // namespace testing
