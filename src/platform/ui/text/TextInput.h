#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/TextEditor.h"
#include "platform/ui/text/TextMeasure.h"

namespace ui {

class Image;
class TextLayout;
class View;

enum class KeyboardType {
  defaultType,
  asciiCapable,
  numbersAndPunctuation,
  URL,
  numberPad,
  phonePad,
  namePhonePad,
  emailAddress,
  decimalPad
};
enum class ReturnKeyType {
  defaultType,
  go,
  google,
  join,
  next,
  route,
  search,
  send,
  yahoo,
  done,
  emergencyCall
};
enum class TextBorderStyle { none, line, bezel, roundedRect };

// What a text input shows, for the painter: its frame, its text (laid out by the input, or as a style to
// lay out inside a rectangle) and what editing adds over it. Rectangles are in the input's coordinates.
struct TextInputAppearance {
  Rect border;
  TextBorderStyle borderStyle = TextBorderStyle::none;
  std::shared_ptr<Image> background;
  // The border's white fill, where the input has no background colour of its own.
  bool fillsBorder = false;
  // The rectangle the text is clipped to.
  Rect textRect;
  // Either the input's own layout at `layoutOrigin`, or `style` laid out in `styleRect`.
  const TextLayout* layout = nullptr;
  Point layoutOrigin;
  std::optional<TextStyle> style;
  Rect styleRect;
  std::vector<Rect> selection;
  std::vector<Rect> marked;
  Rect caret;  // empty while the caret does not show
  std::optional<Rect> clearButton;
};

// The platform's text-input protocol, as the phone's keyboard talks to any input that edits text: what
// it holds, where its caret and selection are, what the keys do to it, and where it draws them. Everything
// above the inputs (the keyboard, the desktop's router, the driver, the painter) talks to this, never to
// one kind of input. Positions and ranges are in UTF-16 units of the text.
class TextInput {
 public:
  // The input a view is, or null.
  static TextInput* of(View* view);
  static const TextInput* of(const View* view);
  // The input being edited (the first responder, when it is one), or null.
  static TextInput* beingEdited();

  virtual View& textInputView() = 0;
  virtual const View& textInputView() const = 0;

  // What the input takes.
  virtual KeyboardType keyboardType() const = 0;
  virtual ReturnKeyType returnKeyType() const = 0;
  // A password field: secure now, or once and revealed by its eye since. Its text never leaves it.
  virtual bool isPasswordField() const { return false; }
  // One line: line breaks and tabs typed or pasted into it are blanks, and Enter is its return key.
  virtual bool isSingleLine() const = 0;
  // The most the text may hold in UTF-16 units; 0: no bound.
  virtual std::size_t maximumLength() const { return 0; }

  // The model.
  virtual const std::string& text() const = 0;
  virtual Range selectedRange() const = 0;
  virtual void setSelectedRange(Range range) = 0;
  virtual const std::string& markedText() const = 0;
  // What an input method composes at the selection's start (empty: it ends without committing).
  virtual void setMarkedText(const std::string& text) = 0;
  virtual bool isEditingText() const = 0;

  // The keys, each acting only while the input is edited; each returns whether it did anything.
  virtual bool insertText(const std::string& text) = 0;
  virtual bool replaceCharactersInRange(Range range, const std::string& text) = 0;
  virtual bool deleteBackward() = 0;
  virtual bool deleteForward() = 0;
  virtual bool deleteWordBackward() = 0;
  virtual bool deleteWordForward() = 0;
  virtual bool undo() = 0;
  virtual bool redo() = 0;
  virtual void endTypingRun() = 0;
  virtual bool moveCaret(TextEditor::Motion motion, bool extend = false) = 0;
  virtual bool selectAll() = 0;
  // The return key of the phone's keyboard: a field's return action, a new line in a text view.
  virtual bool pressReturnKey() = 0;
  // The selected text for a clipboard; nothing from a password field.
  virtual std::optional<std::string> copyableText() const = 0;

  // What is shown, and where editing shows, in the input's coordinates.
  virtual std::string displayedText() const = 0;
  // The placeholder while it shows instead of the text, or nothing.
  virtual std::optional<std::string> shownPlaceholder() const { return std::nullopt; }
  // The text a person sees in the input: the placeholder while it shows, else what is displayed (dots
  // for a password); none when that is empty.
  std::vector<std::string> shownTextEntries() const;
  virtual Rect caretRect() const = 0;
  virtual bool isShowingCaret() const = 0;
  virtual std::vector<Rect> selectionRects() const = 0;
  virtual std::vector<Rect> markedTextRects() const = 0;
  virtual TextInputAppearance appearance() const = 0;

 protected:
  ~TextInput() = default;
};

}  // namespace ui
