#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"

#include "platform/ui/UiTestSupport.h"

namespace ui::testing {

using Log = std::vector<std::string>;

// A screen that writes every lifecycle call into a shared log as "NAME.call".
class RecordingController : public ViewController {
 public:
  RecordingController(std::string name, std::shared_ptr<Log> log)
      : name_(std::move(name)), log_(std::move(log)) {}

  void viewDidLoad() override { log_->push_back(name_ + ".didLoad"); }
  void viewWillAppear(bool animated) override {
    log_->push_back(name_ + ".willAppear" + (animated ? "*" : ""));
  }
  void viewDidAppear(bool animated) override {
    log_->push_back(name_ + ".didAppear" + (animated ? "*" : ""));
  }
  void viewWillDisappear(bool animated) override {
    log_->push_back(name_ + ".willDisappear" + (animated ? "*" : ""));
  }
  void viewDidDisappear(bool animated) override {
    log_->push_back(name_ + ".didDisappear" + (animated ? "*" : ""));
    hadNavigationControllerAtDidDisappear = navigationController() != nullptr;
  }

  const std::string& name() const { return name_; }
  bool hadNavigationControllerAtDidDisappear = false;

 private:
  std::string name_;
  std::shared_ptr<Log> log_;
};

// A visible key window over a fresh application, with a shared lifecycle log.
class ControllerTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Application::reset();
    window_ = Window::create();
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    window_.reset();
    Application::reset();
    UiTest::TearDown();
  }

  std::shared_ptr<RecordingController> screen(const std::string& name) {
    return ViewController::make<RecordingController>(name, log_);
  }
  // The log so far, emptied.
  Log take() {
    Log taken = *log_;
    log_->clear();
    return taken;
  }
  // The centre of a view in window coordinates, where a finger taps it.
  Point centerInWindow(const std::shared_ptr<View>& view) {
    return view->convertPointToView(view->bounds().center(), window_.get());
  }

  std::shared_ptr<Log> log_ = std::make_shared<Log>();
  std::shared_ptr<Window> window_;
};

}  // namespace ui::testing
