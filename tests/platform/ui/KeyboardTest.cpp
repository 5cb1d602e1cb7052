/*
 * Checks that the on-screen keyboard takes its layout from whichever input holds first responder.
 * Each test adds inputs to the root view, makes one of them first responder, then reads the result
 * through the static Keyboard calls. Because that keyboard state is shared and not owned by a
 * field, the table test gives up the responder and removes the field before its next row.
 */
#include "platform/ui/Keyboard.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace ui::testing {
namespace {

using KeyboardTest = UiTest;

TEST_F(KeyboardTest, NumberFieldsBringUpTheNumberPadAndOtherInputsTheLetters) {
  struct Case {
    KeyboardType type;
    Keyboard::Layout want;
  };
  const Case cases[] = {
      {KeyboardType::numberPad, Keyboard::Layout::numberPad},
      {KeyboardType::decimalPad, Keyboard::Layout::numberPad},
      {KeyboardType::phonePad, Keyboard::Layout::numberPad},
      {KeyboardType::defaultType, Keyboard::Layout::letters},
      {KeyboardType::emailAddress, Keyboard::Layout::letters},
      {KeyboardType::numbersAndPunctuation, Keyboard::Layout::letters},
  };
  for (const auto& c : cases) {
    // The rows have no names, so a failure is identified by the keyboard type's numeric value.
    SCOPED_TRACE(static_cast<int>(c.type));
    auto field = TextField::create(Rect(0, 0, 100, 30));
    field->setKeyboardType(c.type);
    root_->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(Keyboard::isVisible());
    EXPECT_EQ(Keyboard::layout(), c.want);
    field->resignFirstResponder();
    field->removeFromSuperview();
  }
}

TEST_F(KeyboardTest, PassingFromANumberFieldToATextViewChangesTheLayout) {
  auto amount = TextField::create(Rect(0, 0, 100, 30));
  amount->setKeyboardType(KeyboardType::numberPad);
  auto note = TextView::create(Rect(0, 40, 100, 60));
  root_->addSubview(amount);
  root_->addSubview(note);
  ASSERT_TRUE(amount->becomeFirstResponder());
  EXPECT_EQ(Keyboard::layout(), Keyboard::Layout::numberPad);
  // The number field has not resigned here, so the layout must change on a direct handover.
  ASSERT_TRUE(note->becomeFirstResponder());
  EXPECT_EQ(Keyboard::layout(), Keyboard::Layout::letters);
}

}  // namespace
}  // namespace ui::testing
