#include "platform/ui/views/TextInputSupport.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/views/Keyboard.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/View.h"

namespace ui {

class TextInputSupport::ShownChange {
 public:
  explicit ShownChange(TextInputSupport& input) : input_(input) { input_.shownWillChange(); }
  ~ShownChange() { input_.shownDidChange(); }
  ShownChange(const ShownChange&) = delete;
  ShownChange& operator=(const ShownChange&) = delete;

 private:
  TextInputSupport& input_;
};

TextInput* TextInput::of(View* view) {
  return view ? view->textInput() : nullptr;
}

const TextInput* TextInput::of(const View* view) {
  return view ? view->textInput() : nullptr;
}

std::vector<std::string> TextInput::shownTextEntries() const {
  if (auto placeholder = shownPlaceholder()) {
    if (placeholder->empty()) return {};
    return {*placeholder};
  }
  std::string shown = displayedText();
  if (shown.empty()) return {};
  return {std::move(shown)};
}

TextInput* TextInput::beingEdited() {
  return of(Responder::currentFirstResponderView());
}

void CaretBlink::wake() {
  on_ = true;
  ticks_ = 0;
  // Started again from now, so the caret shows a whole half blink after each key.
  timer_.invalidate();
  // The timer is this blink's own, so it goes with it.
  timer_ = base::RunLoop::main().schedule(kInterval, true, [this] { tick(); });
}

void CaretBlink::sleep() {
  timer_.invalidate();
  on_ = false;
  ticks_ = 0;
}

void CaretBlink::tick() {
  if (++ticks_ * kInterval >= kTimeout) {
    on_ = true;
    timer_.invalidate();
  } else {
    on_ = !on_;
  }
  if (onBlink_) onBlink_();
}

TextInputSupport::TextInputSupport() {
  // The blink repaints the caret alone, never the text under it.
  blink_.setOnBlink([this] {
    if (const Rect caret = caretRect(); !caret.isEmpty())
      textInputView().setNeedsDisplayInRect(caret.insetBy(-1, -1));
  });
}

bool TextInputSupport::isEditingText() const {
  return textInputView().isFirstResponder();
}

bool TextInputSupport::acceptsTypedCharacter(char32_t) const {
  return true;
}

std::size_t TextInputSupport::shownLength(const std::string& composition) const {
  return utf16Length(composition);
}

void TextInputSupport::setSelectedRange(Range range) {
  const ShownChange shown(*this);
  editor_.setSelectedRange(range);
  if (!isEditingText()) return;
  blink_.wake();
  caretMoved();
}

void TextInputSupport::setMarkedText(const std::string& text) {
  if (!isEditingText() || (text.empty() && editor_.markedText().empty())) return;
  const ShownChange shown(*this);
  std::string kept = text;
  if (const std::size_t bound = maximumLength(); bound > 0) kept = utf16Prefix(text, bound);
  editor_.setMarkedText(std::move(kept));
  blink_.wake();
  caretMoved();
}

void TextInputSupport::textSetFromCode(std::string text) {
  const ShownChange shown(*this);
  if (const std::size_t bound = maximumLength(); bound > 0) text = utf16Prefix(text, bound);
  editor_.setText(std::move(text));
  // What an input method was composing belonged to the text that is gone: it hears so, whatever set it.
  View& view = textInputView();
  base::NotificationCenter::defaultCenter().post(
      Keyboard::kTextInputTextSetNotification, static_cast<const View*>(&view), view.weak_from_this().lock());
}

bool TextInputSupport::edit(const std::function<bool()>& change) {
  if (!isEditingText()) return false;
  auto protector = textInputView().shared_from_this();
  const ShownChange shown(*this);
  // Every key shows the caret, whether it changes the text or not.
  blink_.wake();
  return change();
}

bool TextInputSupport::insertText(const std::string& text) {
  bool changed = false;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t n = utf8CharacterLength(text, at);
    if (acceptsTypedCharacter(utf8CodePointAt(text, at)))
      changed = edit([&] { return editor_.insert(text.substr(at, n)); }) || changed;
    at += n;
  }
  return changed;
}

bool TextInputSupport::replaceCharactersInRange(Range range, const std::string& text) {
  return edit([&] {
    const bool typed = range == editor_.selectedRange() && nextCaretPosition(text, 0) == utf16Length(text);
    return editor_.replace(range, text, typed ? TextEditor::Change::typing : TextEditor::Change::other);
  });
}

bool TextInputSupport::deleteBackward() {
  return edit([this] { return editor_.deleteBackward(); });
}

bool TextInputSupport::deleteForward() {
  return edit([this] { return editor_.deleteForward(); });
}

// A password's words are not for the keys to show: the word keys go to its ends, as the desktop's
// password entries do.
bool TextInputSupport::deleteWordBackward() {
  return edit([this] {
    if (isPasswordField() && !editor_.hasSelection())
      return editor_.caret() > 0 && editor_.replace(Range{0, editor_.caret()}, {});
    return editor_.deleteWordBackward();
  });
}

bool TextInputSupport::deleteWordForward() {
  return edit([this] {
    if (isPasswordField() && !editor_.hasSelection()) {
      const std::size_t end = editor_.length();
      return end > editor_.caret() && editor_.replace(Range{editor_.caret(), end - editor_.caret()}, {});
    }
    return editor_.deleteWordForward();
  });
}

bool TextInputSupport::undo() {
  return edit([this] { return editor_.undo(); });
}

bool TextInputSupport::redo() {
  return edit([this] { return editor_.redo(); });
}

bool TextInputSupport::moveCaret(TextEditor::Motion motion, bool extend) {
  if (!isEditingText()) return false;
  const ShownChange shown(*this);
  blink_.wake();
  if (isPasswordField() && motion == TextEditor::Motion::wordLeft) motion = TextEditor::Motion::textStart;
  if (isPasswordField() && motion == TextEditor::Motion::wordRight) motion = TextEditor::Motion::textEnd;
  const bool moved = editor_.move(motion, extend);
  caretMoved();
  return moved;
}

bool TextInputSupport::selectAll() {
  if (!isEditingText()) return false;
  const ShownChange shown(*this);
  editor_.selectAll();
  blink_.wake();
  return true;
}

std::optional<std::string> TextInputSupport::copyableText() const {
  if (isPasswordField() || !isEditingText() || !editor_.hasSelection()) return std::nullopt;
  return utf16Substring(text(), editor_.selectedRange());
}

std::string TextInputSupport::displayedText() const {
  if (!isEditingText() || editor_.markedText().empty()) return masked(text());
  return masked(utf16Replace(text(), Range{editor_.selectedRange().location, 0}, editor_.markedText()));
}

std::size_t TextInputSupport::shownPositionOf(std::size_t unit) const {
  const std::size_t shown = shownUnitsOf(unit);
  if (unit <= editor_.selectedRange().location || editor_.markedText().empty()) return shown;
  return shown + shownLength(editor_.markedText());
}

// While an input method composes, after its text, where its next letter goes: the composition stands at
// the selection's start, whichever end the caret is.
std::size_t TextInputSupport::shownCaret() const {
  if (!editor_.markedText().empty())
    return shownUnitsOf(editor_.selectedRange().location) + shownLength(editor_.markedText());
  return shownUnitsOf(editor_.caret());
}

namespace {

// Carets in one line overlap, though each is as high as its own run's font (Latin letters beside Chinese
// ones stand lower and shorter).
bool onOneLine(const Rect& a, const Rect& b) {
  return b.minY() < a.maxY() - 0.5 && a.minY() < b.maxY() - 0.5 &&
         std::abs(a.midY() - b.midY()) < 0.5 * std::min(a.height(), b.height());
}

}  // namespace

std::vector<Rect> TextInputSupport::rectsBetween(std::size_t from, std::size_t to) const {
  const Rect a = caretRectAtShown(from, false), b = caretRectAtShown(to, false);
  // In one line: one piece, as high as both carets.
  if (onOneLine(a, b)) {
    const double top = std::min(a.minY(), b.minY());
    return {Rect(std::min(a.x(), b.x()), top, std::abs(b.x() - a.x()), std::max(a.maxY(), b.maxY()) - top)};
  }
  // Across lines: the rest of the first, the lines between whole, the start of the last.
  const Rect area = textArea();
  std::vector<Rect> rects{Rect(a.x(), a.y(), area.maxX() - a.x(), a.height())};
  if (b.y() > a.maxY() + 0.5) rects.emplace_back(area.x(), a.maxY(), area.width(), b.y() - a.maxY());
  rects.emplace_back(area.x(), b.y(), b.x() - area.x(), b.height());
  return rects;
}

bool TextInputSupport::isShowingCaret() const {
  return isEditingText() && blink_.isOn() && (!editor_.hasSelection() || !editor_.markedText().empty());
}

Rect TextInputSupport::caretRect() const {
  if (!isEditingText()) return Rect();
  return caretAt(caretRectAtShown(shownCaret(), editor_.isCaretTrailing() && editor_.markedText().empty()));
}

std::vector<Rect> TextInputSupport::selectionRects() const {
  if (!isEditingText() || !editor_.hasSelection() || !editor_.markedText().empty()) return {};
  const Range range = editor_.selectedRange();
  return rectsBetween(shownPositionOf(range.location), shownPositionOf(range.end()));
}

std::vector<Rect> TextInputSupport::markedTextRects() const {
  if (!isEditingText() || editor_.markedText().empty()) return {};
  const std::size_t from = shownUnitsOf(editor_.selectedRange().location);
  const std::size_t to = from + shownLength(editor_.markedText());
  // Line by line, from the first glyph of the composition on it to the end of its last: wrapped at a
  // line's end, it underlines its own glyphs there, never the empty rest of the line.
  std::vector<Rect> rects;
  for (std::size_t at = from; at < to;) {
    const Rect first = caretRectAtShown(at, false);
    // Lines follow one another as the positions do: the last glyph on this line is found by halves.
    std::size_t last = at;
    for (std::size_t hi = to - 1; last < hi;) {
      const std::size_t mid = last + (hi - last + 1) / 2;
      if (onOneLine(first, caretRectAtShown(mid, false))) {
        last = mid;
      } else {
        hi = mid - 1;
      }
    }
    Rect end = caretRectAtShown(last + 1, true);
    if (!onOneLine(first, end)) end = caretRectAtShown(last, false);
    const double top = std::min(first.minY(), end.minY());
    const double left = std::min(first.x(), end.x());
    rects.emplace_back(left, top, std::abs(end.x() - first.x()), std::max(first.maxY(), end.maxY()) - top);
    at = last + 1;
  }
  return rects;
}

std::pair<std::size_t, bool> TextInputSupport::caretPositionAtPoint(Point point) const {
  auto [shown, trailing] = shownPositionAtPoint(point);
  // Inside the composing text, the caret stays where it composes; after it, back by its length.
  const std::size_t caret = shownUnitsOf(editor_.selectedRange().location);
  const std::size_t marked = editor_.markedText().empty() ? 0 : shownLength(editor_.markedText());
  if (shown > caret) {
    // A wrap in what is composed is no wrap of the text's own.
    trailing = trailing && shown > caret + marked;
    shown = shown <= caret + marked ? caret : shown - marked;
  }
  return {std::min(unitsOfShown(shown), editor_.length()), trailing};
}

bool TextInputSupport::beginTextTouch(Point point, int tapCount) {
  dragged_ = false;
  touching_ = isEditingText();
  if (!touching_) return false;
  const ShownChange shown(*this);
  tapCount_ = tapCount;
  const auto [at, trailing] = caretPositionAtPoint(point);
  if (tapCount_ == 2) {
    editor_.selectWordAt(at);
  } else if (tapCount_ >= 3) {
    selectLineAt(at);
  } else {
    editor_.moveTo(at, false, trailing);
  }
  blink_.wake();
  return true;
}

bool TextInputSupport::moveTextTouch(Point point) {
  if (!touching_ || !isEditingText()) return false;
  const ShownChange shown(*this);
  if (!editor_.dragTo(caretIndexAtPoint(point), tapCount_)) return false;
  dragged_ = dragged_ || editor_.hasSelection();
  blink_.wake();
  // Dragged past the edge, the text follows.
  caretMoved();
  return true;
}

bool TextInputSupport::endTextTouch(Point point) {
  if (!std::exchange(touching_, false)) return false;
  const ShownChange shown(*this);
  if (!dragged_ && tapCount_ == 1 && isEditingText()) {
    const auto [at, trailing] = caretPositionAtPoint(point);
    editor_.moveTo(at, false, trailing);
    blink_.wake();
  }
  return true;
}

void TextInputSupport::editingBegan() {
  const ShownChange shown(*this);
  // Editing begins at the end of the text, where typing goes on from what is there.
  editor_.select(editor_.length(), editor_.length());
  blink_.wake();
}

void TextInputSupport::editingWillEnd() {
  View& view = textInputView();
  base::NotificationCenter::defaultCenter().post(Keyboard::kTextInputWillEndEditingNotification,
                                                 static_cast<const View*>(&view), view.shared_from_this());
}

void TextInputSupport::editingEnded() {
  const ShownChange shown(*this);
  blink_.sleep();
  editor_.setMarkedText({});
  touching_ = false;
}

}  // namespace ui
