#include "platform/ui/TextEditor.h"

#include <algorithm>
#include <utility>

namespace ui {

namespace {

// The caret position at or before `unit`, and the one after it: a position inside a character of two
// units moves to its start.
std::pair<std::size_t, std::size_t> caretPositionsAround(const std::string& text, std::size_t unit) {
  std::size_t at = 0;
  for (std::size_t byte = 0; byte < text.size();) {
    const std::size_t n = utf8CharacterLength(text, byte);
    const std::size_t units = n == 4 ? 2 : 1;
    if (at + units > unit) return {at, at + units};
    at += units;
    byte += n;
  }
  return {at, at};
}

std::size_t snapped(const std::string& text, std::size_t unit) {
  return caretPositionsAround(text, unit).first;
}

}  // namespace

std::size_t previousCaretPosition(const std::string& text, std::size_t unit) {
  const std::size_t at = snapped(text, unit);
  return at == 0 ? 0 : snapped(text, at - 1);
}

std::size_t nextCaretPosition(const std::string& text, std::size_t unit) {
  return caretPositionsAround(text, unit).second;
}

Range TextEditor::selectedRange() const {
  return Range{std::min(anchor_, caret_), anchor_ > caret_ ? anchor_ - caret_ : caret_ - anchor_};
}

void TextEditor::select(std::size_t anchor, std::size_t caret, const std::string& text) {
  anchor_ = snapped(text, anchor);
  caret_ = snapped(text, caret);
}

bool TextEditor::move(Motion motion, bool extend, const std::string& text) {
  const std::size_t was = caret_, anchorWas = anchor_;
  const Range selection = selectedRange();
  std::size_t to = caret_;
  switch (motion) {
    case Motion::left:
      to = !extend && selection.length > 0 ? selection.location : previousCaretPosition(text, caret_);
      break;
    case Motion::right:
      to = !extend && selection.length > 0 ? selection.end() : nextCaretPosition(text, caret_);
      break;
    case Motion::home:
      to = 0;
      break;
    case Motion::end:
      to = utf16Length(text);
      break;
  }
  select(extend ? anchor_ : to, to, text);
  return caret_ != was || anchor_ != anchorWas;
}

void TextEditor::selectAll(const std::string& text) {
  select(0, utf16Length(text), text);
  wake();
}

Range TextEditor::backwardDeletion(const std::string& text) const {
  if (hasSelection()) return selectedRange();
  const std::size_t from = previousCaretPosition(text, caret_);
  return Range{from, caret_ - from};
}

Range TextEditor::forwardDeletion(const std::string& text) const {
  if (hasSelection()) return selectedRange();
  const std::size_t to = nextCaretPosition(text, caret_);
  return Range{caret_, to - caret_};
}

void TextEditor::didReplace(Range range, std::size_t units) {
  anchor_ = caret_ = range.location + units;
}

void TextEditor::wake() {
  caretOn_ = true;
  ticks_ = 0;
  if (blink_.isValid()) return;
  // The timer is this editor's own, so it goes with it.
  blink_ = base::RunLoop::main().schedule(kBlinkInterval, true, [this] { tick(); });
}

void TextEditor::sleep() {
  blink_.invalidate();
  caretOn_ = false;
  ticks_ = 0;
}

void TextEditor::tick() {
  if (++ticks_ * kBlinkInterval >= kBlinkTimeout) {
    caretOn_ = true;
    blink_.invalidate();
    return;
  }
  caretOn_ = !caretOn_;
}

}  // namespace ui
