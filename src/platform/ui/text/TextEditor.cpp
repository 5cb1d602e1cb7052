#include "platform/ui/text/TextEditor.h"

#include "platform/ui/text/TextLineBreaks.h"

#include <pango/pango.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace ui {

namespace {

std::size_t unitsOf(std::size_t bytes) {
  return bytes == 4 ? 2 : 1;
}

std::size_t breakEndingAt(const std::string& text, std::size_t end) {
  return lineBreakEndingAt(text, end);
}

bool isBreakAt(const std::string& text, std::size_t byte) {
  return lineBreakAt(text, byte) > 0;
}

}  // namespace

// One paragraph of a text (with the line break that ends it) and Pango's boundaries in it. No cluster and
// no word reaches over a line break, so a paragraph is all a question about a position needs analysed,
// however long the whole text is.
struct TextParagraph {
  std::size_t startByte = 0, endByte = 0;
  // Only a part of a long paragraph, cut before or after it.
  bool cutBefore = false, cutAfter = false;
  // The text's UTF-16 position before each character of the paragraph, and after its last.
  std::vector<std::size_t> units;
  // One per position; none when the text is not UTF-8, whose every character then stands alone.
  std::vector<PangoLogAttr> attrs;

  std::size_t start() const { return units.front(); }
  std::size_t end() const { return units.back(); }
  bool isCursorPosition(std::size_t i) const { return attrs.empty() || attrs[i].is_cursor_position; }
  bool isWordStart(std::size_t i) const { return !attrs.empty() && attrs[i].is_word_start; }
  bool isWordEnd(std::size_t i) const { return !attrs.empty() && attrs[i].is_word_end; }
  // The last cursor position at or before `unit`.
  std::size_t stopAtOrBefore(std::size_t unit) const {
    std::size_t at = start();
    for (std::size_t i = 0; i < units.size() && units[i] <= unit; ++i)
      if (isCursorPosition(i)) at = units[i];
    return at;
  }
  // The content's end: before the line break.
  std::size_t contentEnd(const std::string& text) const {
    std::size_t i = units.size() - 1;
    const std::size_t breakBytes = breakEndingAt(text, endByte);
    if (breakBytes == 0 || i == 0) return end();
    return units[i - (breakBytes == 2 ? 2 : 1)];
  }
};

namespace {

using Paragraph = TextParagraph;

// Positions a part of a long paragraph answers, and the margin analysed either side of them for the
// context of their clusters and words.
constexpr std::size_t kPart = 1024, kMargin = 256;

// The paragraph that holds UTF-16 position `unit` (a position right after a line break starts the next).
// `around`: of a long paragraph only the part around the position, analysed with a margin either side
// for the context of its clusters and words, so a key in one very long paragraph costs what it costs in
// a short one; a question the part cannot answer asks the part before or after it.
Paragraph paragraphAt(const std::string& text, std::size_t unit, bool around = true) {
  std::size_t byte = 0, at = 0;
  while (byte < text.size()) {
    const std::size_t n = utf8CharacterLength(text, byte);
    if (at + unitsOf(n) > unit) break;
    at += unitsOf(n);
    byte += n;
  }
  // Positions [first, last] are answered; [from, to] analysed.
  const std::size_t reach = around ? kPart + kMargin : std::numeric_limits<std::size_t>::max();
  Paragraph p;
  p.startByte = byte;
  std::size_t startUnit = at, before = 0;
  while (p.startByte > 0 && breakEndingAt(text, p.startByte) == 0 && before < reach) {
    std::size_t lead = p.startByte - 1;
    while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
    startUnit -= unitsOf(utf8CharacterLength(text, lead));
    p.startByte = lead;
    ++before;
  }
  const bool cutBefore = p.startByte > 0 && breakEndingAt(text, p.startByte) == 0;
  p.units.push_back(startUnit);
  std::vector<std::size_t> bytes{p.startByte};
  bool cutAfter = false;
  for (p.endByte = p.startByte; p.endByte < text.size();) {
    if (p.endByte > byte && p.units.size() - 1 - before > reach) {
      cutAfter = true;
      break;
    }
    const bool breaks = isBreakAt(text, p.endByte);
    const std::size_t n = utf8CharacterLength(text, p.endByte);
    p.endByte += n;
    p.units.push_back(p.units.back() + unitsOf(n));
    bytes.push_back(p.endByte);
    if (breaks && breakEndingAt(text, p.endByte) != 0) break;
  }
  const std::size_t from = 0, to = p.units.size() - 1;
  std::size_t first = cutBefore ? kMargin : 0;
  std::size_t last = cutAfter ? to - kMargin : to;
  const char* start = text.data() + bytes[from];
  const auto length = static_cast<int>(bytes[to] - bytes[from]);
  if (g_utf8_validate_len(start, length, nullptr)) {
    p.attrs.resize(to - from + 1);
    pango_get_log_attrs(start, length, -1, pango_language_from_string("zh-cn"), p.attrs.data(),
                        static_cast<int>(p.attrs.size()));
    // The part starts and ends between clusters.
    while (first > from && !p.attrs[first - from].is_cursor_position) --first;
    while (last < to && !p.attrs[last - from].is_cursor_position) ++last;
    p.attrs.erase(p.attrs.begin() + static_cast<std::ptrdiff_t>(last - from + 1), p.attrs.end());
    p.attrs.erase(p.attrs.begin(), p.attrs.begin() + static_cast<std::ptrdiff_t>(first - from));
  }
  p.cutBefore = cutBefore;
  p.cutAfter = cutAfter;
  if (first > 0 || last + 1 < p.units.size()) {
    p.units.erase(p.units.begin() + static_cast<std::ptrdiff_t>(last + 1), p.units.end());
    p.units.erase(p.units.begin(), p.units.begin() + static_cast<std::ptrdiff_t>(first));
    p.startByte = bytes[first];
    p.endByte = bytes[last];
  }
  return p;
}

// The UTF-8 text's one character as a reader sees it, or not.
bool isOneCharacter(const std::string& text) {
  return !text.empty() && nextCaretPosition(text, 0) == utf16Length(text);
}

}  // namespace

std::size_t previousCaretPosition(const std::string& text, std::size_t unit) {
  Paragraph p = paragraphAt(text, unit);
  const std::size_t at = p.stopAtOrBefore(unit);
  if (at == 0) return 0;
  if (at == p.start()) p = paragraphAt(text, at - 1);
  return p.stopAtOrBefore(at - 1);
}

std::size_t nextCaretPosition(const std::string& text, std::size_t unit) {
  const Paragraph p = paragraphAt(text, unit);
  for (std::size_t i = 0; i < p.units.size(); ++i)
    if (p.units[i] > unit && p.isCursorPosition(i)) return p.units[i];
  return p.end();
}

std::string utf16Prefix(const std::string& text, std::size_t units) {
  if (utf16Length(text) <= units) return text;
  const std::size_t end = paragraphAt(text, units).stopAtOrBefore(units);
  return text.substr(0, utf16ToByteOffset(text, end));
}

std::size_t previousWordStart(const std::string& text, std::size_t unit) {
  for (Paragraph p = paragraphAt(text, unit);; p = paragraphAt(text, p.start() - 1)) {
    for (std::size_t i = p.units.size(); i-- > 0;)
      if (p.units[i] < unit && p.isWordStart(i)) return p.units[i];
    if (p.start() == 0) return 0;
  }
}

std::size_t nextWordEnd(const std::string& text, std::size_t unit) {
  for (Paragraph p = paragraphAt(text, unit);; p = paragraphAt(text, p.end())) {
    for (std::size_t i = 0; i < p.units.size(); ++i)
      if (p.units[i] > unit && p.isWordEnd(i)) return p.units[i];
    if (p.endByte >= text.size()) return p.end();
  }
}

std::optional<Range> TextEditor::Client::editorLineAt(std::size_t, bool) const {
  return std::nullopt;
}

std::optional<std::pair<std::size_t, bool>> TextEditor::Client::editorPositionOnNextLine(std::size_t, bool,
                                                                                         bool,
                                                                                         double&) const {
  return std::nullopt;
}

void TextEditor::setText(std::string text) {
  analysed_.reset();
  text_ = std::move(text);
  length_ = utf16Length(text_);
  anchor_ = caret_ = length_;
  trailing_ = false;
  markedText_.clear();
  column_.reset();
  undo_.clear();
  redo_.clear();
  stepOpen_ = false;
}

bool TextEditor::dragTo(std::size_t at, int& tapCount) {
  if (tapCount > 1) {
    const Range selected = selectedRange();
    if (at >= selected.location && at <= selected.end()) return false;
    tapCount = 1;
  }
  extendTo(at);
  return true;
}

Range TextEditor::selectedRange() const {
  return Range{std::min(anchor_, caret_), anchor_ > caret_ ? anchor_ - caret_ : caret_ - anchor_};
}

const TextParagraph& TextEditor::paragraphAt(std::size_t unit, bool around) {
  if (const TextParagraph* p = analysed_.get()) {
    // A part answers as a fresh one would a margin away from where it was cut: a word or a cluster
    // around the position lies in it whole.
    const bool inside = unit >= p->start() && unit < p->end() &&
                        (!p->cutBefore || unit >= p->start() + kMargin) &&
                        (!p->cutAfter || unit + kMargin < p->end());
    if (inside && (around || (!p->cutBefore && !p->cutAfter))) return *p;
  }
  ++paragraphsAnalysed_;
  analysed_ = std::make_shared<const TextParagraph>(ui::paragraphAt(text_, unit, around));
  return *analysed_;
}

void TextEditor::select(std::size_t anchor, std::size_t caret) {
  const Paragraph& p = paragraphAt(caret);
  caret_ = p.stopAtOrBefore(caret);
  // Most selections lie in one paragraph: it is analysed once for both ends.
  anchor_ = anchor >= p.start() && anchor < p.end() ? p.stopAtOrBefore(anchor)
                                                    : ui::paragraphAt(text_, anchor).stopAtOrBefore(anchor);
  trailing_ = false;
  stepOpen_ = false;
  column_.reset();
}

bool TextEditor::move(Motion motion, bool extend) {
  const Range selection = selectedRange();
  const std::size_t length = length_;
  const bool collapses = !extend && selection.length > 0;
  switch (motion) {
    case Motion::left:
      return moveTo(collapses ? selection.location : previousCaretPosition(text_, caret_), extend);
    case Motion::right:
      return moveTo(collapses ? selection.end() : nextCaretPosition(text_, caret_), extend);
    case Motion::wordLeft:
      return moveTo(previousWordStart(text_, caret_), extend);
    case Motion::wordRight:
      return moveTo(nextWordEnd(text_, caret_), extend);
    case Motion::textStart:
      return moveTo(0, extend);
    case Motion::textEnd:
      return moveTo(length, extend);
    case Motion::home:
    case Motion::end: {
      const std::optional<Range> line = client_ ? client_->editorLineAt(caret_, trailing_) : std::nullopt;
      if (!line) return moveTo(motion == Motion::home ? 0 : length, extend);
      if (motion == Motion::home) return moveTo(line->location, extend);
      // At a wrap the line's end is also the next line's start: the caret stays on this line.
      const bool wraps = line->end() < length && !isBreakAt(text_, utf16ToByteOffset(text_, line->end()));
      return moveTo(line->end(), extend, wraps);
    }
    case Motion::up:
    case Motion::down: {
      const bool down = motion == Motion::down;
      // A text of one line has no line above or below.
      if (!client_ || !client_->editorLineAt(caret_, trailing_)) return false;
      double across = column_.value_or(std::numeric_limits<double>::quiet_NaN());
      const auto to = client_->editorPositionOnNextLine(caret_, trailing_, down, across);
      const bool moved = to ? moveTo(to->first, extend, to->second) : moveTo(down ? length : 0, extend);
      if (std::isfinite(across)) column_ = across;
      return moved;
    }
  }
  return false;
}

bool TextEditor::moveTo(std::size_t caret, bool extend, bool trailing) {
  const std::size_t was = caret_, anchorWas = anchor_;
  const bool trailingWas = trailing_;
  select(extend ? anchor_ : caret, caret);
  trailing_ = trailing && caret_ == caret && caret_ > 0;
  return caret_ != was || anchor_ != anchorWas || trailing_ != trailingWas;
}

void TextEditor::selectWordAt(std::size_t unit) {
  paragraphAt(unit);
  // Held: selecting the word may analyse another paragraph.
  const std::shared_ptr<const TextParagraph> held = analysed_;
  const Paragraph& p = *held;
  const std::size_t end = p.contentEnd(text_);
  unit = std::min(unit, end);
  // The word that holds the position, or ends at it; else the character there.
  std::optional<std::size_t> start;
  for (std::size_t i = 0; i < p.units.size() && p.units[i] <= unit; ++i)
    if (p.isWordStart(i)) start = i;
  if (start) {
    for (std::size_t i = *start + 1; i < p.units.size(); ++i) {
      if (!p.isWordEnd(i)) continue;
      if (p.units[i] >= unit) return select(p.units[*start], p.units[i]);
      break;
    }
  }
  if (unit < end) return select(p.stopAtOrBefore(unit), nextCaretPosition(text_, unit));
  if (unit > p.start()) return select(previousCaretPosition(text_, unit), unit);
  select(unit, unit);
}

void TextEditor::selectLineAt(std::size_t unit) {
  paragraphAt(unit, false);
  const std::shared_ptr<const TextParagraph> held = analysed_;
  const Paragraph& p = *held;
  select(p.start(), p.contentEnd(text_));
}

Range TextEditor::backwardDeletion() const {
  if (hasSelection()) return selectedRange();
  const std::size_t from = previousCaretPosition(text_, caret_);
  return Range{from, caret_ - from};
}

Range TextEditor::forwardDeletion() const {
  if (hasSelection()) return selectedRange();
  const std::size_t to = nextCaretPosition(text_, caret_);
  return Range{caret_, to - caret_};
}

bool TextEditor::replace(Range range, const std::string& text, Change change) {
  std::size_t length = length_;
  range.location = std::min(range.location, length);
  range.length = std::min(range.length, length - range.location);
  std::string fitting = text;
  if (maximumLength_ > 0) {
    // What goes past the bound is dropped, cut between characters.
    fitting = utf16Prefix(fitting, maximumLength_ - std::min(maximumLength_, length - range.length));
  }
  // A key the bound leaves no room for types nothing.
  if (fitting.empty() && !text.empty() && range.length == 0) return false;
  if (client_ && !client_->editorShouldReplace(range, fitting)) return false;
  // The client may have set the text meanwhile.
  length = length_;
  range.location = std::min(range.location, length);
  range.length = std::min(range.length, length - range.location);
  // Nothing for nothing (a paste of nothing into nothing) is told, but is no step to undo.
  if (range.length > 0 || !fitting.empty())
    record(range, range.length > 0 ? utf16Substring(text_, range) : std::string(), fitting, change);
  apply(range, fitting);
  if (client_) client_->editorDidChange();
  return true;
}

void TextEditor::apply(Range range, const std::string& text) {
  markedText_.clear();
  analysed_.reset();
  text_ = utf16Replace(text_, range, text, length_);
  anchor_ = caret_ = range.location + utf16Length(text);
  trailing_ = false;
  column_.reset();
}

void TextEditor::record(Range range, const std::string& removed, const std::string& inserted, Change change) {
  redo_.clear();
  if (stepOpen_ && !undo_.empty() && undo_.back().change == change) {
    Step& last = undo_.back();
    switch (change) {
      case Change::typing:
        if (range.length == 0 && range.location == last.location + utf16Length(last.inserted)) {
          last.inserted += inserted;
          return trimHistory();
        }
        break;
      case Change::backspace:
        if (last.inserted.empty() && range.end() == last.location) {
          last.location = range.location;
          last.removed = removed + last.removed;
          return trimHistory();
        }
        break;
      case Change::forwardDelete:
        if (last.inserted.empty() && range.location == last.location) {
          last.removed += removed;
          return trimHistory();
        }
        break;
      case Change::other:
        break;
    }
  }
  undo_.push_back(Step{range.location, removed, inserted, selectedRange(), change});
  stepOpen_ = change != Change::other;
  trimHistory();
}

void TextEditor::trimHistory() {
  std::size_t bytes = 0;
  for (const Step& step : undo_) bytes += step.removed.size() + step.inserted.size();
  std::size_t drop = 0;
  // The newest step stays, however large: the change just made can always be taken back.
  while (drop + 1 < undo_.size() && (undo_.size() - drop > kUndoLimit || bytes > kUndoBytes)) {
    bytes -= undo_[drop].removed.size() + undo_[drop].inserted.size();
    ++drop;
  }
  undo_.erase(undo_.begin(), undo_.begin() + static_cast<std::ptrdiff_t>(drop));
}

bool TextEditor::insert(const std::string& text) {
  return replace(selectedRange(), text, isOneCharacter(text) ? Change::typing : Change::other);
}

// A selection removed is a step of its own, as a cut is; single characters join the run of their key.
bool TextEditor::deleteBackward() {
  const Range range = backwardDeletion();
  return range.length > 0 && replace(range, {}, hasSelection() ? Change::other : Change::backspace);
}

bool TextEditor::deleteForward() {
  const Range range = forwardDeletion();
  return range.length > 0 && replace(range, {}, hasSelection() ? Change::other : Change::forwardDelete);
}

bool TextEditor::deleteWordBackward() {
  if (hasSelection()) return replace(selectedRange(), {});
  const std::size_t from = previousWordStart(text_, caret_);
  return from < caret_ && replace(Range{from, caret_ - from}, {});
}

bool TextEditor::deleteWordForward() {
  if (hasSelection()) return replace(selectedRange(), {});
  const std::size_t to = nextWordEnd(text_, caret_);
  return to > caret_ && replace(Range{caret_, to - caret_}, {});
}

bool TextEditor::undo() {
  return replay(undo_, redo_, true);
}

bool TextEditor::redo() {
  return replay(redo_, undo_, false);
}

bool TextEditor::replay(std::vector<Step>& from, std::vector<Step>& to, bool backward) {
  if (from.empty()) return false;
  const Step step = from.back();
  const std::string& put = backward ? step.removed : step.inserted;
  const Range range{step.location, utf16Length(backward ? step.inserted : step.removed)};
  if (client_ && !client_->editorShouldReplace(range, put)) return false;
  // The client may have cleared the history meanwhile, setting the text.
  if (from.empty()) return false;
  from.pop_back();
  to.push_back(step);
  apply(range, put);
  // Undone, the selection is what it was before the step; redone, the caret is after it.
  if (backward) select(step.selectionBefore.location, step.selectionBefore.end());
  stepOpen_ = false;
  if (client_) client_->editorDidChange();
  return true;
}

}  // namespace ui
