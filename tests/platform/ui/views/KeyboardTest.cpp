/*
 * Checks which keyboard a focused input brings up, which keys it draws, and which characters typed
 * on a desktop it lets through. Keyboard is asked through static calls, so its layout and
 * visibility are state shared by whichever input is first responder. Tests that loop over several
 * fields therefore resign and remove each one before the next. Drawn keys and accepted typing are
 * separate rules: a character can be accepted without having a key.
 */
#include "platform/ui/views/Keyboard.h"

#include <gtest/gtest.h>

#include "platform/ui/UiTestSupport.h"
#include "platform/ui/views/TextField.h"
#include "platform/ui/views/TextView.h"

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
    SCOPED_TRACE(static_cast<int>(c.type));
    auto field = TextField::create(Rect(0, 0, 100, 30));
    field->setKeyboardType(c.type);
    root_->addSubview(field);
    // Focus is what brings the keyboard up, so the checks below mean nothing if this fails.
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
  // The first field is not told to resign: taking over the focus must by itself switch the layout.
  ASSERT_TRUE(note->becomeFirstResponder());
  EXPECT_EQ(Keyboard::layout(), Keyboard::Layout::letters);
}

TEST_F(KeyboardTest, EveryKeyAPadDrawsTypesAndNoOtherKeyIsThere) {
  struct Case {
    KeyboardType type;
    const char* drawnOnly;  // what the bottom row adds to the digits
    const char* notDrawn;
  };
  const Case cases[] = {
      {KeyboardType::numberPad, "", ".+"},
      {KeyboardType::decimalPad, ".", "+-"},
      {KeyboardType::phonePad, "+", ".*#"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drawnOnly);
    auto field = TextField::create(Rect(0, 0, 100, 30));
    field->setKeyboardType(c.type);
    root_->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    std::string drawn;
    // The labels are those of the keyboard now showing, so this also depends on the field's type
    // having reached it.
    for (const auto& row : Keyboard::keyLabels(Keyboard::keyboardType())) {
      for (const auto& key : row) {
        // The delete key and blank cells add no text.
        if (key == "⌫" || key.empty()) continue;
        drawn += key;
        // Keys are typed in the order they are drawn, so the field's text must end up equal to the
        // joined labels.
        EXPECT_TRUE(field->insertText(key)) << "the key " << key << " is drawn and types nothing";
      }
    }
    EXPECT_EQ(field->text(), drawn);
    // The extra key comes just before the zero in the bottom row: a decimal pad reads 123456789.0
    // from start to end.
    EXPECT_EQ(drawn, std::string("123456789") + c.drawnOnly + "0");
    for (const char* key = c.notDrawn; *key; ++key) {
      EXPECT_FALSE(Keyboard::hasKeyFor(c.type, static_cast<char32_t>(*key))) << *key;
      // The field itself must also turn the text down, not just the keyboard's own lookup.
      EXPECT_FALSE(field->insertText(std::string(1, *key))) << *key;
    }
    field->resignFirstResponder();
    field->removeFromSuperview();
  }
}

TEST_F(KeyboardTest, TypingFromTheDesktopBringsOnlyWhatThePhonesKeyboardOfTheFieldTypes) {
  struct Case {
    KeyboardType type;
    const char* takes;    // one character each
    const char* refuses;  // one character each, ASCII
  };
  // Compare the phone pad with the test above: "*" and "#" have no key there but are accepted when
  // typed.
  const Case cases[] = {
      // A number pad's "." goes on to the form, whose check answers an amount with a point.
      {KeyboardType::numberPad, "0123456789.", "ae ,+-*#\t\n"},
      {KeyboardType::decimalPad, "0123456789.", "ae ,+-*#"},
      {KeyboardType::phonePad, "0123456789+*#", "ae .,-"},
      {KeyboardType::defaultType, "aZ0 .,\t", ""},
      {KeyboardType::asciiCapable, "aZ0 .,", ""},
      {KeyboardType::emailAddress, "a@.", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // Walks the string byte by byte. The cast gives the right code point only for ASCII, so wider
    // characters are tested as char32_t below.
    for (const char* k = c.takes; *k; ++k)
      EXPECT_TRUE(Keyboard::takesTypedCharacter(c.type, static_cast<char32_t>(*k))) << *k;
    for (const char* k = c.refuses; *k; ++k)
      EXPECT_FALSE(Keyboard::takesTypedCharacter(c.type, static_cast<char32_t>(*k))) << *k;
  }
  // Characters of other scripts and full-width forms: only the letters keyboard types them.
  for (char32_t wide : {U'，', U'１', U'八', U'\u3000'}) {
    // The full-width １ and the 八 among these stand for numbers, but a pad takes neither of them.
    EXPECT_FALSE(Keyboard::takesTypedCharacter(KeyboardType::numberPad, wide));
    EXPECT_FALSE(Keyboard::takesTypedCharacter(KeyboardType::decimalPad, wide));
    EXPECT_FALSE(Keyboard::takesTypedCharacter(KeyboardType::phonePad, wide));
    EXPECT_TRUE(Keyboard::takesTypedCharacter(KeyboardType::defaultType, wide));
  }
}

}  // namespace
}  // namespace ui::testing
