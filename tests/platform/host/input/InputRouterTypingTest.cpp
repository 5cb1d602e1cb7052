#include "platform/host/input/InputRouter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "InputRouterFixture.h"
#include "platform/ui/views/Responder.h"

namespace host {
namespace {

TEST_F(InputRouterTest, CommittedTextGoesIntoTheFieldAsTypedANumberFieldsDigitsAndPointToo) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  click(centreOf("密码"));
  ASSERT_EQ(ui::Responder::currentFirstResponder(), form->passwordField().get());
  EXPECT_TRUE(input_.commitText("青岚贷abc"));
  EXPECT_EQ(form->passwordField()->text(), "青岚贷abc");
  click(centreOf("手机号"));
  ASSERT_EQ(ui::Responder::currentFirstResponder(), form->phoneField().get());
  // The pad has no decimal point, but what was typed is what the form checks: never 605.
  typeKeys(input_, "60.5");
  EXPECT_EQ(form->phoneField()->text(), "60.5");
  EXPECT_EQ(input_.refusalNotice(), nullptr) << "the field took everything";
  EXPECT_TRUE(input_.pressKey(InputRouter::Key::backspace));
  EXPECT_EQ(form->phoneField()->text(), "60.");
}

// A line copied with its breaks pastes into a one-line field as the line: the breaks at its ends go, one
// inside is a blank, which a digits-only field then refuses on its own.
TEST_F(InputRouterTest, APastedLineLosesTheBreaksAtItsEndsAndAFieldRefusesOnlyWhatIsLeft) {
  struct Case {
    const char* what;
    const char* pasted;
    const char* want;
    bool refused;
  };
  const Case cases[] = {
      {"a phone number with its line feed", "13912345678\n", "13912345678", false},
      {"with a carriage return and line feed", "\r\n13912345678\r\n", "13912345678", false},
      {"with a next line and separators",
       "\xC2\x85"
       "13912345678\xE2\x80\xA8\xE2\x80\xA9",
       "13912345678", false},
      {"a break inside becomes a blank, which the field refuses", "139\r\n12345678", "", true},
      {"only breaks: nothing", "\n\r\n", "", false},
  };
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  auto field = form->phoneField();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    field->setText("");
    click(centreOf("手机号"));
    input_.paste(c.pasted);
    EXPECT_EQ(field->text(), c.want);
    EXPECT_EQ(input_.refusalNotice() != nullptr, c.refused);
    if (c.refused) {
      EXPECT_EQ(input_.refusalNotice()->message(), "这一栏不收空格，它和另外11个字都没有输入。");
    }
    if (input_.refusalNotice()) input_.pressKey(InputRouter::Key::escape);
  }
  // A field of any text takes the line with its inner break as a blank, never the break itself.
  field->setKeyboardType(ui::KeyboardType::defaultType);
  field->setText("");
  click(centreOf("手机号"));
  input_.paste(
      "a\xE2\x80\xA8"
      "b\r\n");
  EXPECT_EQ(field->text(), "a b");
}

// What the phone's number pad could never type stays out of the field, whole, whether typed, committed by
// an input method or pasted, and the notice says so.
TEST_F(InputRouterTest, WhatANumberPadCannotTypeNeverGoesInAndRaisesTheNotice) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  struct Case {
    const char* how;
    std::function<bool(const std::string&)> type;
    const char* text;
    const char* message;
  };
  auto commit = [&](const std::string& text) { return input_.commitText(text); };
  auto paste = [&](const std::string& text) { return input_.paste(text); };
  const Case cases[] = {
      {"a letter", commit, "a", "这一栏不收“a”，它没有输入。"},
      {"a trailing space", commit, " ", "这一栏不收空格，它没有输入。"},
      {"an input method", commit, "60，5", "这一栏不收“，”，它和另外3个字都没有输入。"},
      {"a paste", paste, "abc", "这一栏不收“a”，它和另外2个字都没有输入。"},
      {"a paste of a grouped number", paste, "10,000", "这一栏不收“,”，它和另外5个字都没有输入。"},
      {"a paste of an exponent", paste, "1e3", "这一栏不收“e”，它和另外2个字都没有输入。"},
      {"a line break inside a paste", paste, "6\n0", "这一栏不收空格，它和另外2个字都没有输入。"},
  };
  click(centreOf("手机号"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    form->phoneField()->setText("13");
    ASSERT_EQ(ui::Responder::currentFirstResponder(), form->phoneField().get());
    EXPECT_FALSE(c.type(c.text));
    EXPECT_EQ(form->phoneField()->text(), "13");
    ASSERT_NE(input_.refusalNotice(), nullptr);
    EXPECT_EQ(input_.refusalNotice()->message(), c.message);
    EXPECT_TRUE(input_.pressKey(InputRouter::Key::enter)) << "a key answers the notice";
    driver().runUntilIdle();
    EXPECT_EQ(input_.refusalNotice(), nullptr);
  }
  EXPECT_TRUE(input_.paste("60.5")) << "digits and the point go whole, for the form to judge";
  EXPECT_EQ(form->phoneField()->text(), "1360.5");
  EXPECT_EQ(input_.refusalNotice(), nullptr);
  // Keys typed while the notice stands are counted in it, beyond what it quotes.
  form->phoneField()->setText("");
  typeKeys(input_, "x123456789012345");
  ASSERT_NE(input_.refusalNotice(), nullptr);
  EXPECT_EQ(input_.refusalNotice()->message(), "这一栏不收“x”，它和另外15个字都没有输入。")
      << "what was typed may be a password: only the refused character is quoted";
  EXPECT_EQ(form->phoneField()->text(), "");
}

// A paste belongs to the input being edited when it was asked for: its text, when it comes, goes there
// while that input is still edited, and nowhere once the editing moved or ended.
TEST_F(InputRouterTest, APasteArrivingAfterTheEditingMovedGoesIntoNoOtherInput) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  auto phone = form->phoneField();
  auto password = form->passwordField();
  struct Case {
    const char* how;
    std::function<void()> meanwhile;
    const char* phoneAfter;
    const char* passwordAfter;
  };
  const Case cases[] = {
      {"still edited", [] {}, "", "12345"},
      {"Shift+Tab to the phone field", [&] { input_.pressKey(InputRouter::Key::backtab); }, "", ""},
      {"a click into the phone field", [&] { click(centreOf("手机号")); }, "", ""},
      {"the editing ended", [&] { input_.pressKey(InputRouter::Key::escape); }, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    phone->setText("");
    password->setText("");
    click(centreOf("密码"));
    ASSERT_EQ(ui::Responder::currentFirstResponder(), password.get());
    ASSERT_TRUE(input_.requestPaste());
    c.meanwhile();
    input_.paste("12345");
    EXPECT_EQ(phone->text(), c.phoneAfter);
    EXPECT_EQ(password->text(), c.passwordAfter);
    EXPECT_EQ(input_.refusalNotice(), nullptr);
  }
  input_.pressKey(InputRouter::Key::escape);
  EXPECT_FALSE(input_.requestPaste()) << "no input is being edited";
}

TEST_F(InputRouterTest, FullWidthDigitsAndPointFromAnInputMethodAreTypedAsAsciiInNumberPads) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  auto phone = form->phoneField();
  struct Case {
    ui::KeyboardType type;
    const char* committed;
    const char* want;
  };
  const Case cases[] = {
      {ui::KeyboardType::numberPad, "１３８０", "1380"},
      {ui::KeyboardType::decimalPad, "６０．５", "60.5"},
      {ui::KeyboardType::phonePad, "１３８", "138"},
      {ui::KeyboardType::defaultType, "６０．５", "６０．５"},
  };
  click(centreOf("手机号"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.committed);
    phone->setKeyboardType(c.type);
    phone->setText("");
    EXPECT_TRUE(input_.commitText(c.committed));
    EXPECT_EQ(phone->text(), c.want);
    EXPECT_EQ(input_.refusalNotice(), nullptr);
  }
}

TEST_F(InputRouterTest, AFailedPasteEndsWithANotice) {
  auto form = openForm();
  ASSERT_NE(form, nullptr);
  click(centreOf("手机号"));
  for (bool timedOut : {false, true}) {
    ASSERT_TRUE(input_.requestPaste());
    input_.pasteFailed(timedOut);
    auto notice = input_.pasteFailureNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->title(), "粘贴失败");
    EXPECT_EQ(notice->message().find("5秒") != std::string::npos, timedOut) << notice->message();
    click(centreOf("好"));
    driver().runUntilIdle();
    EXPECT_EQ(form->phoneField()->text(), "");
  }
}

}  // namespace
}  // namespace host
