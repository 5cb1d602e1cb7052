#include "platform/host/input/InputRouter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "InputRouterFixture.h"
#include "platform/ui/views/Responder.h"

namespace host {
namespace {

// The desktop's input method learns each input's purpose when its editing begins, and drops what it
// composes when the caret moves by a click or a key, the editing moves or ends, or code sets the text.
TEST_F(InputRouterTest, TheInputMethodIsToldThePurposeAndResetWhereTheCompositionWouldGoAstray) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  auto phone = form->phoneField();
  std::vector<InputRouter::InputPurpose> purposes;
  int resets = 0;
  input_.setInputMethod({[&](InputRouter::InputPurpose p) { purposes.push_back(p); }, [&] { ++resets; }});
  click(centreOf("手机号"));
  input_.pressKey(InputRouter::Key::tab);
  using Purpose = InputRouter::InputPurpose;
  EXPECT_EQ(purposes, (std::vector<Purpose>{Purpose::digits, Purpose::password}));
  form->passwordField()->setSecureTextEntry(false);
  input_.pressKey(InputRouter::Key::backtab);
  input_.pressKey(InputRouter::Key::tab);
  EXPECT_EQ(purposes.back(), Purpose::password) << "a password revealed by its eye is still one";

  struct Case {
    const char* how;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"a click into the next input", [&] { click(centreOf("密码")); }},
      {"a click in the same input",
       [&] { click(phone->convertRectToView(phone->bounds(), nullptr).center()); }},
      {"an arrow key", [&] { input_.pressKey(InputRouter::Key::left); }},
      {"Tab", [&] { input_.pressKey(InputRouter::Key::tab); }},
      {"text set by code", [&] { phone->setText("138"); }},
      {"a click on the clear button",
       [&] {
         click(phone->convertRectToView(phone->clearButtonRectForBounds(phone->bounds()), nullptr).center());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    click(phone->convertRectToView(phone->bounds(), nullptr).center());
    phone->setText("13");
    input_.setMarkedText("qing");
    ASSERT_EQ(phone->displayedText(), "13qing");
    const int before = resets;
    c.act();
    EXPECT_GT(resets, before);
    EXPECT_EQ(phone->markedText(), "");
    EXPECT_EQ(phone->displayedText().find("qing"), std::string::npos) << phone->displayedText();
    EXPECT_EQ(form->passwordField()->markedText(), "");
  }
  // Typing at the caret needs no reset: the input method goes on composing.
  click(phone->convertRectToView(phone->bounds(), nullptr).center());
  const int before = resets;
  input_.commitText("8");
  EXPECT_EQ(resets, before);
}

// An input method that commits what it composes when it is reset, as some do: what it commits must land
// in the input it composed for, never in the one the editing moves to.
TEST_F(InputRouterTest, TheInputMethodIsResetWhileTheInputItComposedForIsStillEdited) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  auto phone = form->phoneField();
  auto password = form->passwordField();
  std::vector<const ui::Responder*> editedAtReset;
  std::string composing;
  input_.setInputMethod({{},
                         [&] {
                           editedAtReset.push_back(ui::Responder::currentFirstResponder());
                           if (!composing.empty()) input_.commitText(std::exchange(composing, {}));
                         },
                         {}});
  struct Case {
    const char* how;
    std::function<void()> move;
  };
  const Case cases[] = {
      {"Tab", [&] { input_.pressKey(InputRouter::Key::tab); }},
      {"Enter", [&] { input_.pressKey(InputRouter::Key::enter); }},
      {"the screen moving the editing", [&] { password->becomeFirstResponder(); }},
      {"the editing ended by the screen", [&] { phone->resignFirstResponder(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    click(phone->convertRectToView(phone->bounds(), nullptr).center());
    phone->setText("13");
    password->setText("");
    input_.setMarkedText("8");
    composing = "8";
    editedAtReset.clear();
    c.move();
    ASSERT_FALSE(editedAtReset.empty());
    EXPECT_EQ(editedAtReset.front(), phone.get()) << "reset before the editing moved";
    EXPECT_EQ(phone->text(), "138") << "committed where it was composed";
    EXPECT_EQ(password->text(), "");
    input_.pressKey(InputRouter::Key::escape);
  }
}

// The input method's context has the keyboard only while an input is edited in the active window: it
// never composes (nor shows its candidates) over nothing.
TEST_F(InputRouterTest, TheInputMethodIsFocusedOnlyWhileAnInputIsEditedInTheActiveWindow) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  std::vector<bool> told;
  input_.setInputMethod({{}, {}, [&](bool focused) { told.push_back(focused); }});
  ASSERT_EQ(told, std::vector<bool>{false}) << "told at once: nothing is edited";
  struct Row {
    const char* how;
    std::function<void()> act;
    bool focused;
  };
  const Row rows[] = {
      {"editing begins in the active window", [&] { click(centreOf("手机号")); }, true},
      {"the editing moves on", [&] { input_.pressKey(InputRouter::Key::tab); }, true},
      {"the window loses the keyboard", [&] { input_.setWindowActive(false); }, false},
      {"the window gets it back while an input is edited", [&] { input_.setWindowActive(true); }, true},
      {"the editing ends", [&] { input_.pressKey(InputRouter::Key::escape); }, false},
      {"the window is activated with nothing edited",
       [&] {
         input_.setWindowActive(false);
         input_.setWindowActive(true);
       },
       false},
      {"editing begins in an inactive window",
       [&] {
         input_.setWindowActive(false);
         click(centreOf("手机号"));
       },
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.how);
    row.act();
    EXPECT_EQ(input_.isInputMethodFocused(), row.focused);
    EXPECT_EQ(told.back(), row.focused);
  }
}

// A paste or a cut while an input method composes: the composition ends with the change, in the input and
// in the input method, and none of it stays at the caret.
TEST_F(InputRouterTest, APasteOrACutDuringACompositionEndsIt) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  auto phone = form->phoneField();
  int resets = 0;
  input_.setInputMethod({{}, [&] { ++resets; }, {}});
  struct Case {
    const char* how;
    std::function<void()> act;
    const char* want;
  };
  const Case cases[] = {
      {"a paste", [&] { input_.paste("99"); }, "1399"},
      {"a cut", [&] { input_.cutSelection(); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    click(phone->convertRectToView(phone->bounds(), nullptr).center());
    phone->setText("13");
    if (std::string(c.how) == "a cut") input_.pressKey(InputRouter::Key::selectAll);
    input_.setMarkedText("5");
    const int before = resets;
    c.act();
    EXPECT_EQ(phone->markedText(), "");
    EXPECT_EQ(phone->displayedText(), c.want);
    EXPECT_GT(resets, before);
  }
}

}  // namespace
}  // namespace host
