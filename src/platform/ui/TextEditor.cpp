#include "platform/ui/TextEditor.h"

#include <pango/pango.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace ui {

namespace {

// Whether a paragraph starts at byte `at`: at the text's start or after a whole line break. A caret may
// always stand there, so a paragraph's caret positions are the same read alone or in the whole text.
bool startsParagraph(std::string_view text, std::size_t at) {
  if (at == 0 || at >= text.size()) return true;
  const char before = text[at - 1];
  if (before == '\n') return true;
  if (before == '\r') return text[at] != '\n';
  if (before != '\xA8' && before != '\xA9') return false;
  return at >= 3 &&
         (text.compare(at - 3, 3, "\xE2\x80\xA8") == 0 || text.compare(at - 3, 3, "\xE2\x80\xA9") == 0);
}

// Where a caret may stand around UTF-16 unit `unit` of a text, in its units: at every start of a grapheme
// cluster and at the end, as Pango's text boundaries give them, from the start of the paragraph before
// the unit's character to the start of the one after it. Only those paragraphs are read: a key in a long
// text costs its paragraph. Text that is not valid UTF-8 stops at every character.
std::vector<std::size_t> caretStops(const std::string& text, std::size_t unit) {
  std::size_t byte = 0, at = 0;
  std::size_t startByte = 0, startUnit = 0;
  while (byte < text.size() && at < unit) {
    // Only after a line break may a paragraph start.
    const char before = byte > 0 ? text[byte - 1] : '\0';
    if ((before == '\n' || before == '\r' || before == '\xA8' || before == '\xA9') &&
        startsParagraph(text, byte)) {
      startByte = byte;
      startUnit = at;
    }
    const std::size_t n = utf8CharacterLength(text, byte);
    at += n == 4 ? 2 : 1;
    byte += n;
  }
  std::size_t endByte = std::min(text.size(), byte + 1);
  while (endByte < text.size() && !startsParagraph(text, endByte)) ++endByte;
  const std::string_view window = std::string_view(text).substr(startByte, endByte - startByte);

  std::vector<std::size_t> stops;
  const bool valid = g_utf8_validate_len(window.data(), window.size(), nullptr);
  std::vector<PangoLogAttr> attrs;
  if (valid) {
    attrs.resize(static_cast<std::size_t>(g_utf8_strlen(window.data(), static_cast<gssize>(window.size()))) +
                 1);
    pango_get_log_attrs(window.data(), static_cast<int>(window.size()), -1, pango_language_get_default(),
                        attrs.data(), static_cast<int>(attrs.size()));
  }
  std::size_t u = startUnit, character = 0;
  for (std::size_t b = 0; b < window.size(); ++character) {
    if (!valid || attrs[character].is_cursor_position) stops.push_back(u);
    const std::size_t n = utf8CharacterLength(window, b);
    u += n == 4 ? 2 : 1;
    b += n;
  }
  stops.push_back(u);
  return stops;
}

// The stop at or before `unit`, and the one after it.
std::pair<std::size_t, std::size_t> stopsAround(const std::vector<std::size_t>& stops, std::size_t unit) {
  auto after = std::upper_bound(stops.begin(), stops.end(), unit);
  const std::size_t at = *(after - 1);
  return {at, after == stops.end() ? at : *after};
}

}  // namespace

std::size_t previousCaretPosition(const std::string& text, std::size_t unit) {
  const std::size_t at = stopsAround(caretStops(text, unit), unit).first;
  return at == 0 ? 0 : stopsAround(caretStops(text, at - 1), at - 1).first;
}

std::size_t nextCaretPosition(const std::string& text, std::size_t unit) {
  return stopsAround(caretStops(text, unit), unit).second;
}

Range TextEditor::selectedRange() const {
  return Range{std::min(anchor_, caret_), anchor_ > caret_ ? anchor_ - caret_ : caret_ - anchor_};
}

void TextEditor::select(std::size_t anchor, std::size_t caret, const std::string& text) {
  anchor_ = stopsAround(caretStops(text, anchor), anchor).first;
  caret_ = anchor == caret ? anchor_ : stopsAround(caretStops(text, caret), caret).first;
}

bool TextEditor::move(Motion motion, bool extend, const std::string& text) {
  const Range selection = selectedRange();
  switch (motion) {
    case Motion::left:
      return moveTo(
          !extend && selection.length > 0 ? selection.location : previousCaretPosition(text, caret_), extend,
          text);
    case Motion::right:
      return moveTo(!extend && selection.length > 0 ? selection.end() : nextCaretPosition(text, caret_),
                    extend, text);
    case Motion::home:
    case Motion::textStart:
      return moveTo(0, extend, text);
    case Motion::end:
    case Motion::textEnd:
      return moveTo(utf16Length(text), extend, text);
    case Motion::up:
    case Motion::down:
      break;
  }
  return false;
}

bool TextEditor::moveTo(std::size_t caret, bool extend, const std::string& text) {
  const std::size_t was = caret_, anchorWas = anchor_;
  select(extend ? anchor_ : caret, caret, text);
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
  } else {
    caretOn_ = !caretOn_;
  }
  if (onBlink_) onBlink_();
}

}  // namespace ui
