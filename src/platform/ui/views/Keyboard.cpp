/*
 * Runs the on-screen keyboard: when it shows, which keys it has, where they lie and what pressing
 * one does. Text inputs report the start and end of editing, which sets the shared state, marks
 * the screen area damaged and posts the notifications. keys() lays out the current type's labels
 * as rectangles, keyAt() finds the one under a point, and pressKey() sends its label to the input
 * being edited. The state is global to the program, so one keyboard serves all inputs, and reset()
 * puts it back to the start.
 */
#include "platform/ui/views/Keyboard.h"

#include <nlohmann/json.hpp>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/View.h"

namespace ui {

namespace {

bool gVisible = false;
bool gShifted = false;
KeyboardType gType = KeyboardType::defaultType;

// A view that is not a text input gets the default type, and so the letters.
KeyboardType typeOf(const View& input) {
  const TextInput* text = TextInput::of(&input);
  return text ? text->keyboardType() : KeyboardType::defaultType;
}

Keyboard::Layout layoutOf(KeyboardType type) {
  switch (type) {
    case KeyboardType::numberPad:
    case KeyboardType::decimalPad:
    case KeyboardType::phonePad:
      return Keyboard::Layout::numberPad;
    default:
      return Keyboard::Layout::letters;
  }
}

Json userInfo(const Rect& frame) {
  return Json{{"UIKeyboardFrameEndUserInfoKey",
               {frame.origin.x, frame.origin.y, frame.size.width, frame.size.height}},
              {"UIKeyboardAnimationDurationUserInfoKey", Keyboard::kAnimationDuration}};
}

// The place of the keyboard when up, along the bottom of the main screen. It does not look at
// gVisible, so it can be used just before showing and after hiding.
Rect shownFrame() {
  Rect screen = Screen::main().bounds();
  return Rect(0, screen.size.height - Keyboard::kHeight, screen.size.width, Keyboard::kHeight);
}

}  // namespace

bool Keyboard::isVisible() {
  return gVisible;
}

Keyboard::Layout Keyboard::layout() {
  return layoutOf(gType);
}

KeyboardType Keyboard::keyboardType() {
  return gType;
}

const std::vector<std::vector<std::string>>& Keyboard::keyLabels(KeyboardType type) {
  static const std::vector<std::vector<std::string>> letters = {
      {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"},
      {"a", "s", "d", "f", "g", "h", "j", "k", "l"},
      {"⇧", "z", "x", "c", "v", "b", "n", "m", "⌫"},
      {"123", "space", "return"}};
  // Whole numbers get no decimal point: a key that typed nothing turned 1.5 into 15.
  static const std::vector<std::vector<std::string>> digits = {
      {"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"", "0", "⌫"}};
  static const std::vector<std::vector<std::string>> decimals = {
      {"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {".", "0", "⌫"}};
  static const std::vector<std::vector<std::string>> phone = {
      {"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"+", "0", "⌫"}};
  switch (type) {
    case KeyboardType::numberPad:
      return digits;
    case KeyboardType::decimalPad:
      return decimals;
    case KeyboardType::phonePad:
      return phone;
    default:
      return letters;
  }
}

bool Keyboard::hasKeyFor(KeyboardType type, char32_t character) {
  // The letter layout accepts any character here, even one without a key. On a pad the character
  // must equal a whole label: '.' is found on the decimal pad but not on the number pad.
  if (layoutOf(type) == Layout::letters) return true;
  // The cast to char below holds just ASCII; a larger value would be cut down and could match a
  // wrong key.
  if (character >= 0x80) return false;
  const std::string typed(1, static_cast<char>(character));
  for (const auto& row : keyLabels(type))
    for (const auto& label : row)
      if (label == typed) return true;
  return false;
}

// Wider than hasKeyFor(): the number pad takes '.' and the phone pad takes '*' and '#', though
// none of these has a key there.
bool Keyboard::takesTypedCharacter(KeyboardType type, char32_t character) {
  if (character >= U'0' && character <= U'9') return true;
  switch (type) {
    case KeyboardType::numberPad:
    case KeyboardType::decimalPad:
      return character == U'.';
    case KeyboardType::phonePad:
      return character == U'+' || character == U'*' || character == U'#';
    default:
      return layoutOf(type) == Layout::letters;
  }
}

Rect Keyboard::frame() {
  return gVisible ? shownFrame() : Rect();
}

void Keyboard::textInputDidBeginEditing(const View& input) {
  View::markScreenRectDamaged(shownFrame());
  // The type is set before the notifications go out, so an observer that asks for the layout or
  // keys gets those of the new input. It stays after hiding, until another input begins or reset()
  // runs.
  gType = typeOf(input);
  // Moving from one field to another shows the keyboard again without hiding it in between.
  gVisible = true;
  auto& center = base::NotificationCenter::defaultCenter();
  center.post("UIKeyboardWillShowNotification", nullptr, {}, userInfo(shownFrame()));
  center.post("UIKeyboardDidShowNotification", nullptr, {}, userInfo(shownFrame()));
  center.post(kTextInputDidBeginEditingNotification, &input,
              std::const_pointer_cast<View>(input.weak_from_this().lock()));
}

void Keyboard::textInputDidEndEditing(const View& input) {
  // Posted before the check for a next input, so observers hear that this field ended even when
  // the keyboard stays up.
  base::NotificationCenter::defaultCenter().post(
      kTextInputDidEndEditingNotification, &input,
      std::const_pointer_cast<View>(input.weak_from_this().lock()));
  // The keyboard stays when the first responder passes straight to another text input.
  View* next = Responder::incomingFirstResponderView();
  if (next && next->isTextInput()) return;
  if (!gVisible) return;
  View::markScreenRectDamaged(shownFrame());
  gVisible = false;
  Rect screen = Screen::main().bounds();
  // The hidden frame has the same size but starts at the bottom edge of the screen, just out of
  // sight, so observers can tell from its position that nothing is covered.
  Rect gone(0, screen.size.height, screen.size.width, kHeight);
  auto& center = base::NotificationCenter::defaultCenter();
  center.post("UIKeyboardWillHideNotification", nullptr, {}, userInfo(gone));
  center.post("UIKeyboardDidHideNotification", nullptr, {}, userInfo(gone));
}

std::vector<Keyboard::Key> Keyboard::keys() {
  std::vector<Key> out;
  if (!gVisible) return out;
  const Rect frame = shownFrame();
  const auto& rows = keyLabels(gType);
  const bool numberPad = layoutOf(gType) == Layout::numberPad;
  const double rowHeight = frame.height() / static_cast<double>(rows.size());
  const double gap = 6;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const auto& labels = rows[row];
    // Letter keys keep one width so the shorter rows sit centred; the bottom row and the number pad
    // share the width out.
    const bool spread = numberPad || row + 1 == rows.size();
    const double count = static_cast<double>(labels.size());
    // At a width of 320 a letter key is (320 - 6) / 10 - 6 = 25.4 wide; ten of them and nine gaps
    // make 308, leaving 6 at each side. A spread row of three gets about 98.7 each.
    const double keyWidth = spread ? (frame.width() - gap) / count - gap : (frame.width() - gap) / 10 - gap;
    // Shift and delete are wider than a letter, as on the phone.
    auto widthOf = [&](const std::string& label) {
      return !spread && (label == "⇧" || label == "⌫") ? keyWidth * 1.4 : keyWidth;
    };
    // Starts one gap below zero because the loop adds a gap for each label, while a row has one
    // gap fewer than it has keys.
    double rowWidth = -gap;
    for (const auto& label : labels) rowWidth += widthOf(label) + gap;
    double x = frame.x() + (frame.width() - rowWidth) / 2;
    const double y = frame.y() + static_cast<double>(row) * rowHeight + gap;
    for (const auto& label : labels) {
      // A pad's blank key keeps its place and is no key at all.
      if (!label.empty()) out.push_back({label, Rect(x, y, widthOf(label), rowHeight - 2 * gap)});
      x += widthOf(label) + gap;
    }
  }
  return out;
}

// The result points into the given list, so it is valid only while that list lives unchanged. A
// point in the gap between keys gives null.
const std::string* Keyboard::keyAt(const std::vector<Key>& keys, Point point) {
  for (const auto& key : keys) {
    if (key.frame.contains(point)) return &key.label;
  }
  return nullptr;
}

bool Keyboard::pressKey(const std::string& label) {
  TextInput* input = TextInput::beingEdited();
  if (!input) return false;
  // Holds the view for the whole call, since the edit or the return key may lead to its last other
  // owner letting go.
  auto keep = input->textInputView().shared_from_this();
  if (label == "⇧") {
    gShifted = !gShifted;
    return true;
  }
  if (label == "⌫") return input->deleteBackward();
  if (label == "return") return input->pressReturnKey();
  std::string text = label == "space" ? " " : label;
  // Only keys that type one character type; the others (the layout switch) have no second layout here.
  if (text.size() != 1) return false;
  // Shift lasts for one letter: 'q' goes in as 'Q' and shift turns off. A digit or a space leaves
  // it on for the next letter.
  if (gShifted && text[0] >= 'a' && text[0] <= 'z') {
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    gShifted = false;
  }
  return input->insertText(text);
}

void Keyboard::reset() {
  // The area is marked while gVisible still tells whether the keyboard was up. No notifications
  // are posted, so observers are not told of this hiding.
  if (gVisible) View::markScreenRectDamaged(shownFrame());
  gShifted = false;
  gVisible = false;
  gType = KeyboardType::defaultType;
}

}  // namespace ui
