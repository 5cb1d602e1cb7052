#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/base/RunLoop.h"
#include "platform/ui/AttributedString.h"

namespace ui {

// The editing state a text input keeps beside its text: the caret and the selection (from an anchor to
// the caret, in UTF-16 units of the text, always between characters), the text an input method is
// composing at the caret, and the caret's blinking. The text itself stays with the input, which hands it
// in wherever a position must be checked against it.
class TextEditor {
 public:
  // Home and End go to the ends of the line the caret is on, Up and Down to the line above or below:
  // only the input that lays the text out knows its lines (a one-line input: the text's ends, and no
  // line above or below). Ctrl+Home and Ctrl+End go to the text's ends.
  enum class Motion { left, right, home, end, up, down, textStart, textEnd };
  // Half a blink: the caret shows this long, then hides as long, as the desktop's inputs blink.
  static constexpr double kBlinkInterval = 0.6;
  // Blinking stops after this long without a key or a tap, the caret left showing, so an input left
  // alone wakes nothing.
  static constexpr double kBlinkTimeout = 10;

  TextEditor() = default;
  TextEditor(const TextEditor&) = delete;
  TextEditor& operator=(const TextEditor&) = delete;

  Range selectedRange() const;
  std::size_t caret() const { return caret_; }
  bool hasSelection() const { return anchor_ != caret_; }
  // Both ends snapped into the text and onto a character's start.
  void select(std::size_t anchor, std::size_t caret, const std::string& text);
  void setSelectedRange(Range range, const std::string& text) { select(range.location, range.end(), text); }
  // The caret moved as an arrow, Home or End key moves it in a text of one line; `extend` (Shift held)
  // keeps the anchor. Without it, Left and Right first collapse a selection onto its edge. Returns
  // whether anything moved.
  bool move(Motion motion, bool extend, const std::string& text);
  // The caret moved to `caret`, a selection from the anchor made when `extend`.
  bool moveTo(std::size_t caret, bool extend, const std::string& text);
  // A drag: the selection from where it began to `caret`.
  void extendTo(std::size_t caret, const std::string& text) { select(anchor_, caret, text); }
  // Ctrl+A: the whole text, the caret at its end, showing.
  void selectAll(const std::string& text);
  // What Backspace and Delete remove: the selection, or the character before or after the caret.
  Range backwardDeletion(const std::string& text) const;
  Range forwardDeletion(const std::string& text) const;
  // After `range` of the text was replaced by `units` UTF-16 units: the caret goes after them.
  void didReplace(Range range, std::size_t units);

  // The input method's text before it commits: shown at the caret, not part of the text.
  const std::string& markedText() const { return markedText_; }
  void setMarkedText(std::string text) { markedText_ = std::move(text); }

  // Whether the caret shows in this half of its blink.
  bool isCaretOn() const { return caretOn_; }
  // Shows the caret and starts blinking again from now: after each key, tap and edit.
  void wake();
  // Stops blinking and hides the caret: the editing ended.
  void sleep();
  bool isBlinking() const { return blink_.isValid(); }
  // Called at each turn of the blink, which shows or hides the caret and changes nothing else.
  void setOnBlink(std::function<void()> onBlink) { onBlink_ = std::move(onBlink); }

 private:
  void tick();

  std::size_t anchor_ = 0;
  std::size_t caret_ = 0;
  std::string markedText_;
  bool caretOn_ = false;
  int ticks_ = 0;
  base::Timer blink_;
  std::function<void()> onBlink_;
};

// The previous and next caret positions of UTF-16 unit `unit` of a text: the start of a character as a
// reader sees it (a letter with its marks, an emoji sequence, a flag), never inside one, nor inside a
// character that takes two units.
std::size_t previousCaretPosition(const std::string& text, std::size_t unit);
std::size_t nextCaretPosition(const std::string& text, std::size_t unit);

}  // namespace ui
