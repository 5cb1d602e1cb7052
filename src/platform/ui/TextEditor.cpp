#include "platform/ui/TextEditor.h"

#include <pango/pango.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace ui {

namespace {

// Where a caret may stand in a text, in UTF-16 units: at every start of a grapheme cluster and at the
// end, as Pango's text boundaries give them. Text that is not valid UTF-8 stops at every character.
std::vector<std::size_t> caretStops(const std::string& text) {
  std::vector<std::size_t> stops;
  const bool valid = g_utf8_validate_len(text.data(), text.size(), nullptr);
  std::vector<PangoLogAttr> attrs;
  if (valid) {
    attrs.resize(static_cast<std::size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size()))) + 1);
    pango_get_log_attrs(text.data(), static_cast<int>(text.size()), -1, pango_language_get_default(),
                        attrs.data(), static_cast<int>(attrs.size()));
  }
  std::size_t unit = 0, character = 0;
  for (std::size_t byte = 0; byte < text.size(); ++character) {
    if (!valid || attrs[character].is_cursor_position) stops.push_back(unit);
    const std::size_t n = utf8CharacterLength(text, byte);
    unit += n == 4 ? 2 : 1;
    byte += n;
  }
  stops.push_back(unit);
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
  const std::vector<std::size_t> stops = caretStops(text);
  const std::size_t at = stopsAround(stops, unit).first;
  return at == 0 ? 0 : stopsAround(stops, at - 1).first;
}

std::size_t nextCaretPosition(const std::string& text, std::size_t unit) {
  return stopsAround(caretStops(text), unit).second;
}

Range TextEditor::selectedRange() const {
  return Range{std::min(anchor_, caret_), anchor_ > caret_ ? anchor_ - caret_ : caret_ - anchor_};
}

void TextEditor::select(std::size_t anchor, std::size_t caret, const std::string& text) {
  const std::vector<std::size_t> stops = caretStops(text);
  anchor_ = stopsAround(stops, anchor).first;
  caret_ = stopsAround(stops, caret).first;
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
    return;
  }
  caretOn_ = !caretOn_;
}

}  // namespace ui
