#pragma once

#include <string>
#include <vector>

#include "platform/ui/graphics/Geometry.h"

namespace ui {

class View;
enum class KeyboardType;

// The on-screen keyboard: up while a text input is first responder. Its coming and going is posted as
// the platform's keyboard notifications, with the end frame (x, y, width, height) in the user info under
// "UIKeyboardFrameEndUserInfoKey" and the duration under "UIKeyboardAnimationDurationUserInfoKey".
class Keyboard {
 public:
  // Posted, with the input as the object, when typing that does not come from the keys drawn here (the
  // desktop's keys, an input method, a paste) was held back from the input being edited, and again when
  // the notice that says so is answered: a form showing figures of its text knows the text is not what
  // was typed while the refusal stands.
  static constexpr const char* kTypingRefusedNotification = "QLKeyboardTypingRefusedNotification";
  static constexpr const char* kTypingRefusalAnsweredNotification =
      "QLKeyboardTypingRefusalAnsweredNotification";
  // Posted with the input as sender and object when a text input's editing begins (also when it passes
  // straight from one input to another) and when it ends: the desktop's input method learns what the
  // input takes and starts afresh.
  static constexpr const char* kTextInputDidBeginEditingNotification =
      "QLTextInputDidBeginEditingNotification";
  static constexpr const char* kTextInputDidEndEditingNotification = "QLTextInputDidEndEditingNotification";
  // Posted with the input as sender and object when its editing is about to end or move on, while it is
  // still the input edited: the desktop's input method drops what it composes for it there.
  static constexpr const char* kTextInputWillEndEditingNotification = "QLTextInputWillEndEditingNotification";
  // Posted with the input as sender and object when code sets an input's text: what an input method was
  // composing belongs to the text that is gone.
  static constexpr const char* kTextInputTextSetNotification = "QLTextInputTextSetNotification";
  // Number fields (number, decimal and phone pads) bring up the number pad; every other input the
  // letters.
  enum class Layout { letters, numberPad };

  static bool isVisible();
  // Of the input being edited; kept while the keyboard is hidden.
  static Layout layout();
  // Of the input being edited; kept while the keyboard is hidden.
  static KeyboardType keyboardType();
  // The labels of the keys a keyboard type brings up, row by row from the top, as they are painted. A
  // pad draws the keys its field can type and no other: a blank label is a blank key.
  static const std::vector<std::vector<std::string>>& keyLabels(KeyboardType type);
  // Whether that keyboard has a key typing the character: a pad only the characters it draws, the
  // letters (with their input methods) any.
  static bool hasKeyFor(KeyboardType type, char32_t character);
  // Whether typing that does not come from the keys drawn here (the desktop's keys, an input method, a
  // paste) brings the character into an input of that type: what the phone's keyboard of the type types
  // (a number pad digits, a decimal pad digits and ".", a phone pad digits and "+*#" behind its symbol
  // key, the letters any text), and a "." into a number pad. That "." goes on to the input's form, whose
  // own check answers an amount with a point, so "60.5" never becomes 605 unseen.
  static bool takesTypedCharacter(KeyboardType type, char32_t character);
  // In screen coordinates; empty while hidden.
  static Rect frame();
  struct Key {
    std::string label;
    Rect frame;  // screen coordinates
  };
  // The keys of the keyboard on screen, where they are painted; none while hidden.
  static std::vector<Key> keys();
  // The key under a point of the screen, if any.
  static const std::string* keyAt(const std::vector<Key>& keys, Point point);
  // A finger on a key: characters go to the input being edited, "⌫" deletes, "return" is the return
  // key, "space" a blank, "⇧" capitalises the next letter. Returns whether the key did anything.
  static bool pressKey(const std::string& label);
  static constexpr double kHeight = 216;
  static constexpr double kAnimationDuration = 0.25;

  // Called by text inputs as they become and stop being first responder.
  static void textInputDidBeginEditing(const View& input);
  static void textInputDidEndEditing(const View& input);
  // Hidden without notifications (between tests).
  static void reset();
};

}  // namespace ui
