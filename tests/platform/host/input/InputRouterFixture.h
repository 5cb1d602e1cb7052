#pragma once

// The router's tests share this fixture: the pointer and keys over the demonstration screens.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DemoScreens.h"
#include "platform/host/input/InputRouter.h"
#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"

namespace host {

// The pointer and keys as a person uses them over the demonstration screens: a list of projects whose
// rows open a form with a number field and a password field.
class InputRouterTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    log_ = std::make_shared<demo::Lifecycle>();
    tabs_ = demo::DemoTabBarController::create(log_);
    showInWindow(tabs_);
  }

  // The centre of a visible view, in screen points.
  ui::Point centreOf(const std::string& text) {
    auto view = driver().find(text);
    EXPECT_NE(view, nullptr) << text;
    if (!view) return {};
    const ui::Rect r = view->convertRectToView(view->bounds(), nullptr);
    return ui::Point{r.x() + r.width() / 2, r.y() + r.height() / 2};
  }

  void click(ui::Point at) {
    input_.press(at);
    input_.release(at);
    driver().runUntilIdle();
  }

  std::shared_ptr<demo::ProjectDetailController> openForm() {
    click(centreOf("项目 3"));
    driver().advance(ui::ViewController::kTransitionDuration);
    return driver().topControllerAs<demo::ProjectDetailController>();
  }

  std::shared_ptr<demo::Lifecycle> log_;
  std::shared_ptr<demo::DemoTabBarController> tabs_;
  InputRouter input_;
};

// The desktop's keys commit one character at a time, as xdotool and a person type them.
inline void typeKeys(InputRouter& input, const std::string& text) {
  for (char c : text) input.commitText(std::string(1, c));
}

}  // namespace host
