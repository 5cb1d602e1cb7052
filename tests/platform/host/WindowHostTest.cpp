/*
 * Opens a real window over the demonstration screens and checks the input purpose and hints it
 * reports for the field being edited. The fixture shows the tab bar controller first and opens the
 * host second; the test then taps through the host's input, moves editing between two fields and
 * reads the settings back from the host. The cases share one form and run in order, so each starts
 * from the focus and field settings the last one left.
 */
#include "platform/host/WindowHost.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "DemoScreens.h"
#include "platform/host/InputRouter.h"
#include "platform/testing/AppTest.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace host {
namespace {

// The window over the demonstration screens, in this process, on the display.
class WindowHostTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as none. The skip returns from here and the test body is not run,
    // but TearDown still is, so it has to cope with a null host_.
    if (!display || !*display)
      GTEST_SKIP() << "no display (DISPLAY is not set): run the window's tests under xvfb-run";
    tabs_ = demo::DemoTabBarController::create(std::make_shared<demo::Lifecycle>());
    showInWindow(tabs_);
    WindowHost::Options options;
    options.scale = 1;
    options.webkit = false;
    std::string error;
    host_ = WindowHost::open(options, error);
    ASSERT_NE(host_, nullptr) << error;
  }

  void TearDown() override {
    // The reverse of SetUp's order: the host is gone before the base class takes down what it set
    // up.
    host_.reset();
    AppTest::TearDown();
  }

  void click(const std::string& text) {
    auto view = driver().find(text);
    ASSERT_NE(view, nullptr) << text;
    const ui::Point at = view->convertRectToView(view->bounds(), nullptr).center();
    host_->input().press(at);
    host_->input().release(at);
    driver().runUntilIdle();
  }

  std::shared_ptr<demo::DemoTabBarController> tabs_;
  std::unique_ptr<WindowHost> host_;
};

// As GTK's own entries do: a password asks the input method to step aside and learn nothing, and a pad
// says what it takes.
TEST_F(WindowHostTest, TheInputMethodIsToldThePurposeOfEachInputWhoseEditingBegins) {
  click("项目 3");
  // The tap starts a transition; its whole duration is let pass so that the detail form is on top
  // before it is asked for.
  driver().advance(ui::ViewController::kTransitionDuration);
  auto form = driver().topControllerAs<demo::ProjectDetailController>();
  ASSERT_NE(form, nullptr);
  auto phone = form->phoneField();
  auto password = form->passwordField();
  // Ends any editing, applies the change, then begins editing, so the keyboard type is set before
  // the field becomes first responder and editing begins anew even when the same field comes twice
  // running.
  const auto editing = [](const std::shared_ptr<ui::TextField>& field, std::function<void()> before) {
    return [field, before] {
      if (auto window = field->window()) window->endEditing(true);
      before();
      field->becomeFirstResponder();
    };
  };
  const auto type = [&](ui::KeyboardType t) { return [&phone, t] { phone->setKeyboardType(t); }; };
  struct Case {
    const char* what;
    std::function<void()> edit;
    GtkInputPurpose purpose;
    GtkInputHints hints;
  };
  // The eye's case leaves secure entry off, so the Tab at the end reaches a password still
  // revealed and must report a private password all the same. That Tab also needs the phone field
  // focused by the case before it.
  const Case cases[] = {
      {"a number pad", editing(phone, type(ui::KeyboardType::numberPad)), GTK_INPUT_PURPOSE_DIGITS,
       GTK_INPUT_HINT_NONE},
      {"a password", editing(password, [] {}), GTK_INPUT_PURPOSE_PASSWORD, GTK_INPUT_HINT_PRIVATE},
      {"a decimal pad", editing(phone, type(ui::KeyboardType::decimalPad)), GTK_INPUT_PURPOSE_NUMBER,
       GTK_INPUT_HINT_NONE},
      {"a phone pad", editing(phone, type(ui::KeyboardType::phonePad)), GTK_INPUT_PURPOSE_PHONE,
       GTK_INPUT_HINT_NONE},
      {"any text", editing(phone, type(ui::KeyboardType::defaultType)), GTK_INPUT_PURPOSE_FREE_FORM,
       GTK_INPUT_HINT_NONE},
      {"a password revealed by its eye", editing(password, [&] { password->setSecureTextEntry(false); }),
       GTK_INPUT_PURPOSE_PASSWORD, GTK_INPUT_HINT_PRIVATE},
      {"straight from the password to the phone field",
       [&] {
         // Nothing ends the password's editing here: the phone field takes over directly, and the
         // private hint must go with the change.
         phone->setKeyboardType(ui::KeyboardType::numberPad);
         phone->becomeFirstResponder();
       },
       GTK_INPUT_PURPOSE_DIGITS, GTK_INPUT_HINT_NONE},
      {"Tab to the password", [&] { host_->input().pressKey(InputRouter::Key::tab); },
       GTK_INPUT_PURPOSE_PASSWORD, GTK_INPUT_HINT_PRIVATE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.edit();
    const WindowHost::InputMethodSettings told = host_->inputMethodSettings();
    EXPECT_EQ(told.purpose, static_cast<int>(c.purpose));
    EXPECT_EQ(told.hints, static_cast<int>(c.hints));
  }
}

}  // namespace
}  // namespace host
