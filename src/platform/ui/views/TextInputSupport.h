#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/ui/text/TextEditor.h"
#include "platform/ui/text/TextInput.h"

namespace ui {

// The caret's blinking, a part of how an input is drawn: the model knows nothing of it.
class CaretBlink {
 public:
  // Half a blink: the caret shows this long, then hides as long, as the desktop's inputs blink.
  static constexpr double kInterval = 0.6;
  // Blinking stops after this long without a key or a tap, the caret left showing, so an input left
  // alone wakes nothing.
  static constexpr double kTimeout = 10;

  CaretBlink() = default;
  CaretBlink(const CaretBlink&) = delete;
  CaretBlink& operator=(const CaretBlink&) = delete;

  // Whether the caret shows in this half of its blink.
  bool isOn() const { return on_; }
  // Shows the caret and starts its blink again from now: after each key, tap and edit, so it never goes
  // dark right after one.
  void wake();
  // Stops blinking and hides the caret: the editing ended.
  void sleep();
  bool isBlinking() const { return timer_.isValid(); }
  // Called at each turn of the blink, which shows or hides the caret and changes nothing else.
  void setOnBlink(std::function<void()> onBlink) { onBlink_ = std::move(onBlink); }

 private:
  void tick();

  bool on_ = false;
  int ticks_ = 0;
  base::Timer timer_;
  std::function<void()> onBlink_;
};

// What a text field and a text view do alike, once: the keys through the editing model while the input
// is edited, the composition spliced into the shown text and the caret after it, a point mapped back past
// the composition, the caret, selection and composition rectangles, taps in a row and drags, and the
// blink. An input adopts it and answers what only its own layout knows: where a position of the shown
// text stands and which position a point falls on.
//
// A touch in the text being edited, by its taps in a row (a tap that begins the editing is none):
// clang-format off
//   finger down \ taps | 1                 | 2                       | 3 or more
//   goes down          | caret there       | the word there selected | the line there selected
//   moves              | selects from there| past the word: as 1     | past the line: as 1
//   lifts, not moved   | caret there       | selection kept          | selection kept
//   cancelled          | nothing more      | nothing more            | nothing more
// clang-format on
class TextInputSupport : public TextInput, protected TextEditor::Client {
 public:
  TextInputSupport(const TextInputSupport&) = delete;
  TextInputSupport& operator=(const TextInputSupport&) = delete;

  const std::string& text() const override { return editor_.text(); }
  Range selectedRange() const override { return editor_.selectedRange(); }
  // Snaps onto characters within the text.
  void setSelectedRange(Range range) override;
  const std::string& markedText() const override { return editor_.markedText(); }
  // Only while editing; ending a composition that is not there changes nothing.
  void setMarkedText(const std::string& text) override;
  bool isEditingText() const override;

  // One key at a time, as typed; keys the input's keyboard lacks are not typed.
  bool insertText(const std::string& text) override;
  // The caret goes after what came in; a key or a composition's one character at the caret is typing,
  // anything more a step of its own.
  bool replaceCharactersInRange(Range range, const std::string& text) override;
  bool deleteBackward() override;
  bool deleteForward() override;
  // Ctrl+Backspace and Ctrl+Delete: back to the start of the word before the caret, on to the end of the
  // word after it (or the selection); in a password field, to its start or end.
  bool deleteWordBackward() override;
  bool deleteWordForward() override;
  // Ctrl+Z and Ctrl+Shift+Z, asking the delegate as typing does. Typing runs are one step each.
  bool undo() override;
  bool redo() override;
  // The next change (a paste, however short) and what follows it are undo steps of their own.
  void endTypingRun() override { editor_.endTypingRun(); }
  // The arrows, Home, End and the word keys while editing; `extend` (Shift) selects.
  bool moveCaret(TextEditor::Motion motion, bool extend = false) override;
  bool selectAll() override;
  std::optional<std::string> copyableText() const override;

  // The text with what an input method composes at the selection's start, as shown.
  std::string displayedText() const override;
  Rect caretRect() const override;
  // Not in the dark half of its blink, nor while a selection shows instead.
  bool isShowingCaret() const override;
  // Hidden while an input method composes over it: its text is what the composition replaces.
  std::vector<Rect> selectionRects() const override;
  std::vector<Rect> markedTextRects() const override;
  // The caret position nearest a point of the input while editing.
  std::size_t caretIndexAtPoint(Point point) const { return caretPositionAtPoint(point).first; }
  // The same, and whether the caret there stands at the end of a wrapped line rather than the next's start.
  std::pair<std::size_t, bool> caretPositionAtPoint(Point point) const;
  const TextEditor& editor() const { return editor_; }
  const CaretBlink& blink() const { return blink_; }

 protected:
  TextInputSupport();
  ~TextInputSupport() = default;

  // What only the input knows. The shown text is the text with the composition spliced in, then masked.
  virtual bool acceptsTypedCharacter(char32_t character) const;
  virtual std::string masked(std::string shown) const { return shown; }
  // Units of the shown text that the text's first `units` take, and back; what a composition takes.
  virtual std::size_t shownUnitsOf(std::size_t units) const { return units; }
  virtual std::size_t unitsOfShown(std::size_t shown) const { return shown; }
  virtual std::size_t shownLength(const std::string& composition) const;
  // Where the caret before shown position `shown` stands, in the input's coordinates, of no width; at a
  // wrap, `trailing` puts it at the end of the line the wrap ends.
  virtual Rect caretRectAtShown(std::size_t shown, bool trailing) const = 0;
  // The shown position nearest a point of the input.
  virtual std::size_t shownIndexAtPoint(Point point) const = 0;
  // The same, and whether the caret there stands at the end of a line a wrap ends (see caretRectAtShown).
  virtual std::pair<std::size_t, bool> shownPositionAtPoint(Point point) const {
    return {shownIndexAtPoint(point), false};
  }
  // The rectangle the text's lines fill: a selection across lines covers them whole in between.
  virtual Rect textArea() const = 0;
  // The caret drawn at a place of no width.
  virtual Rect caretAt(Rect place) const { return Rect(place.x() - 1, place.y(), 2, place.height()); }
  // The caret or the composition moved: a view keeps the caret in sight.
  virtual void caretMoved() {}
  // A triple tap's line.
  virtual void selectLineAt(std::size_t unit) { editor_.selectLineAt(unit); }
  // Around every change of what the input shows (text, caret, selection, composition), so that the input
  // marks for repainting what the change touched.
  virtual void shownWillChange() {}
  virtual void shownDidChange() {}
  // Code set the text: the composition goes with what was there, the caret after the new text, and the
  // host's input method hears of it.
  void textSetFromCode(std::string text);

  // Taps and drags in the text being edited: `begin` returns whether the touch selects.
  bool beginTextTouch(Point point, int tapCount);
  // Returns whether the selection changed.
  bool moveTextTouch(Point point);
  // The touch lifted at `point`: whether it was a touch of the text (and it is over).
  bool endTextTouch(Point point);
  void cancelTextTouch() { touching_ = false; }
  bool isTouchingText() const { return touching_; }

  // The editing began or ended: the caret at the end and blinking, or hidden with nothing composed.
  void editingBegan();
  // The delegate let the editing end: called while the input is still the one edited.
  void editingWillEnd();
  void editingEnded();

  // Every key: only while editing, the input kept while its delegate hears of it.
  bool edit(const std::function<bool()>& change);
  // Shown position of a position of the text, with the composition counted after the selection's start.
  std::size_t shownPositionOf(std::size_t unit) const;
  std::size_t shownCaret() const;
  std::vector<Rect> rectsBetween(std::size_t from, std::size_t to) const;

  TextEditor editor_{this};
  CaretBlink blink_;

 private:
  class ShownChange;

  bool touching_ = false;
  bool dragged_ = false;
  int tapCount_ = 1;
};

}  // namespace ui
