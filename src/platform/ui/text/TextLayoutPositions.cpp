// What the laid-out text answers: its size, the paragraphs that show, and where the caret stands for a
// position or a point.
#include "platform/ui/text/TextLayout.h"

#include <pango/pangocairo.h>
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/base/value.h"
#include "platform/ui/text/TextLayoutInternal.h"

namespace ui {

using text_layout_internal::endsLoose;
using text_layout_internal::kNone;

namespace {

// Pango answers in whole units, PANGO_SCALE to one point here; casting before the division keeps
// the fraction, so half of PANGO_SCALE gives 0.5 and not 0.
double points(int pangoUnits) {
  return static_cast<double>(pangoUnits) / PANGO_SCALE;
}

// The start of the character before byte `byte` of a paragraph.
std::size_t characterBefore(std::string_view text, std::size_t byte) {
  // `byte` must be above 0, or the subtraction wraps round; the callers check that. Bytes of the
  // form 10xxxxxx continue a UTF-8 character, so from the end of a three-byte one at 3 the scan
  // goes 2, 1, 0.
  std::size_t at = byte - 1;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

}  // namespace

// Each pass either counts the whole text or mends through the first group that cannot be counted
// and starts over. Though const, the call can therefore move firstLoose_ on.
Size TextLayout::size() const {
  if (text_.empty() || paragraphs_.empty()) return {0, 0};
  for (;;) {
    if (firstLoose_ == kNone) {
      const Paragraph& last = paragraphs_.back();
      return {width_, last.y + last.height};
    }
    // Before the first loose join all is as laid out whole; from there on, each paragraph with a loose
    // join is counted where it can be, or mended.
    double height = paragraphs_[firstLoose_].y;
    // Those before the first loose join need no counting of height, since the y of the loose one
    // already includes them; only their widths are still to be compared.
    double width = 0;
    for (std::size_t i = 0; i < firstLoose_; ++i) width = std::max(width, paragraphs_[i].width);
    bool counted = true;
    for (std::size_t i = firstLoose_; i < paragraphs_.size();) {
      const Paragraph& p = paragraphs_[i];
      if (!endsLoose(p)) {
        height += p.height + spacing_;
        width = std::max(width, p.width);
        ++i;
        continue;
      }
      // The pieces from `i` to `last` are joined by `continues` and are counted together, as one
      // tail.
      std::size_t last = i;
      while (last + 1 < paragraphs_.size() && paragraphs_[last].continues) ++last;
      const auto tail = countedTail(i, last);
      if (!tail) {
        while (firstLoose_ != kNone && firstLoose_ <= last) mendStep();
        // The sums began at the old firstLoose_, which mending has moved, so they are dropped and
        // the next pass starts afresh.
        counted = false;
        break;
      }
      // The tail holds its height first and its width second, both in Pango units.
      height += static_cast<double>(tail->first) / PANGO_SCALE + spacing_;
      width = std::max(width, points(tail->second));
      i = last + 1;
    }
    // Every paragraph added one spacing after itself, and the last has none below it: from y 100,
    // heights 20 and 30 with spacing 4 make 158, less 4 is 154.
    if (counted) return {width, height - spacing_};
  }
}

// Gives a half-open range of indices. Joins that start above `bottom` are mended first, because
// the searches rely on settled, ascending places. Touching an edge does not count: with three
// paragraphs of height 20 at 0, 20 and 40, asking from 20 to 40 gives {1, 2}.
std::pair<std::size_t, std::size_t> TextLayout::paragraphsBetween(double top, double bottom) const {
  while (firstLoose_ != kNone && paragraphs_[firstLoose_].y < bottom) mendStep();
  auto first = std::partition_point(paragraphs_.begin(), paragraphs_.end(),
                                    [&](const Paragraph& p) { return p.y + p.height <= top; });
  auto last =
      std::partition_point(first, paragraphs_.end(), [&](const Paragraph& p) { return p.y < bottom; });
  return {static_cast<std::size_t>(first - paragraphs_.begin()),
          static_cast<std::size_t>(last - paragraphs_.begin())};
}

// Finds the last paragraph that starts at or before `unit`: with starts 0, 5 and 9, unit 7 gives
// 1. An empty list also gives 0, so callers must rule that out before they index with it.
std::size_t TextLayout::paragraphAtUnit(std::size_t unit) const {
  auto after = std::partition_point(paragraphs_.begin(), paragraphs_.end(),
                                    [&](const Paragraph& p) { return p.unit <= unit; });
  return after == paragraphs_.begin() ? 0 : static_cast<std::size_t>(after - paragraphs_.begin()) - 1;
}

std::pair<std::size_t, std::size_t> TextLayout::placeOf(std::size_t unit, bool trailing) const {
  std::size_t index = paragraphAtUnit(unit);
  const Paragraph& p = paragraphs_[index];
  // The inner min keeps the unsigned subtraction from wrapping below the paragraph's start, the
  // outer one holds a unit beyond its end at the end.
  const std::size_t byte =
      utf16ToByteOffset(paragraphText(p), std::min(unit - std::min(unit, p.unit), p.units));
  // A join of two pieces is a wrap: trailing, the caret ends the line before, else starts the next.
  if (trailing && byte == 0 && index > 0 && paragraphs_[index - 1].continues)
    return {index - 1, paragraphs_[index - 1].length};
  if (!trailing && byte >= p.length && p.continues && index + 1 < paragraphs_.size()) return {index + 1, 0};
  return {index, byte};
}

Rect TextLayout::caretRect(std::size_t unit) const {
  if (paragraphs_.empty()) return {};
  // Mending comes before placeOf, whose index and byte are only good for the paragraphs as they
  // then stand.
  mendPast(unit);
  const auto [index, byte] = placeOf(unit, false);
  const Paragraph& p = paragraphs_[index];
  PangoRectangle strong;
  pango_layout_get_cursor_pos(p.layout.get(), static_cast<int>(byte), &strong, nullptr);
  return Rect(points(strong.x), p.y + points(strong.y), 0, points(strong.height));
}

// The flag is true only when the point falls on the far half of a wrapped line's last character.
// The caller must pass it on with the unit, since the same unit also names the start of the next
// line.
std::pair<std::size_t, bool> TextLayout::caretPositionAtPoint(Point point) const {
  if (text_.empty() || paragraphs_.empty()) return {0, false};
  while (firstLoose_ != kNone && paragraphs_[firstLoose_].y <= point.y) mendStep();
  // A point above the first paragraph counts as in the first, one below the last as in the last,
  // and one in the gap between two as in the upper.
  auto after = std::partition_point(paragraphs_.begin(), paragraphs_.end(),
                                    [&](const Paragraph& p) { return p.y <= point.y; });
  const Paragraph& p = after == paragraphs_.begin() ? paragraphs_.front() : *(after - 1);
  const std::string_view text = paragraphText(p);
  int index = 0;
  int trailing = 0;
  const int x = base::saturatedInt(point.x * PANGO_SCALE);
  pango_layout_xy_to_index(p.layout.get(), x, base::saturatedInt((point.y - p.y) * PANGO_SCALE), &index,
                           &trailing);
  auto byte = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(text.size())));
  // Asked before `trailing` is applied, while `byte` is still the start of the character hit,
  // which is what the check compares with the line's last character.
  if (const auto end = TextMeasure::wrappedLineEndAtPoint(p.layout.get(), x, byte, p.continues))
    return {p.unit + utf16Length(text.substr(0, *end)), true};
  // The trailing side of a character is after all of it.
  for (; trailing > 0 && byte < text.size(); --trailing) byte += utf8CharacterLength(text, byte);
  return {p.unit + utf16Length(text.substr(0, byte)), false};
}

Rect TextLayout::caretRect(std::size_t unit, bool trailing) const {
  if (paragraphs_.empty()) return {};
  mendPast(unit);
  const auto [index, byte] = placeOf(unit, trailing);
  const Paragraph& p = paragraphs_[index];
  const std::string_view text = paragraphText(p);
  // With no character before the caret in this paragraph there is nothing to measure from, so the
  // leading caret serves.
  if (!trailing || byte == 0) return caretRect(unit);
  // After the character before, on its line.
  PangoRectangle character;
  pango_layout_index_to_pos(p.layout.get(), static_cast<int>(characterBefore(text, byte)), &character);
  return Rect(points(std::max(character.x, character.x + character.width)), p.y + points(character.y), 0,
              points(character.height));
}

Range TextLayout::lineAt(std::size_t unit, bool trailing) const {
  if (text_.empty() || paragraphs_.empty()) return {};
  mendPast(unit);
  auto [index, byte] = placeOf(unit, trailing);
  const Paragraph& p = paragraphs_[index];
  const std::string_view text = paragraphText(p);
  // The byte at a wrap belongs to the next line; stepping back one character finds the line that
  // the trailing caret ends.
  if (trailing && byte > 0) byte = characterBefore(text, byte);
  int number = 0;
  pango_layout_index_to_line_x(p.layout.get(), static_cast<int>(byte), FALSE, &number, nullptr);
  PangoLayoutLine* line = pango_layout_get_line_readonly(p.layout.get(), number);
  if (!line) return Range{p.unit, 0};
  // Pango gives the line in bytes of its paragraph, the answer is in UTF-16 units of the whole
  // text: in ASCII, bytes 4 to 10 of a paragraph at unit 20 give location 24 and length 6.
  const auto start = std::min(text.size(), static_cast<std::size_t>(std::max(line->start_index, 0)));
  const auto end = std::min(text.size(), start + static_cast<std::size_t>(std::max(line->length, 0)));
  const std::size_t from = utf16Length(text.substr(0, start));
  return Range{p.unit + from, utf16Length(text.substr(0, end)) - from};
}

// `across` goes in and out: a value that is not finite is replaced by the caret's own x, and a
// caller that hands it back keeps its column through shorter lines. Nothing is returned when there
// is no line that way.
std::optional<std::pair<std::size_t, bool>> TextLayout::positionOnNextLine(std::size_t unit, bool trailing,
                                                                           bool down, double& across) const {
  if (text_.empty() || paragraphs_.empty()) return std::nullopt;
  mendPast(unit);
  auto [index, byte] = placeOf(unit, trailing);
  const Paragraph& from = paragraphs_[index];
  const std::string_view fromText = paragraphText(from);
  const bool fromTrailing = trailing && byte > 0;
  if (fromTrailing) byte = characterBefore(fromText, byte);
  int number = 0;
  pango_layout_index_to_line_x(from.layout.get(), static_cast<int>(byte), fromTrailing, &number, nullptr);
  // As near the caret's place across as the line has, wherever each line's alignment puts it.
  if (!std::isfinite(across)) across = caretRect(unit, trailing).x();
  const int x = base::saturatedInt(across * PANGO_SCALE);
  int target = number + (down ? 1 : -1);
  if (target < 0) {
    if (index == 0) return std::nullopt;
    --index;
    target = paragraphs_[index].lines - 1;
  } else if (target >= from.lines) {
    if (index + 1 >= paragraphs_.size()) return std::nullopt;
    ++index;
    target = 0;
  }
  const Paragraph& to = paragraphs_[index];
  const std::string_view text = paragraphText(to);
  PangoLayoutIter* it = pango_layout_get_iter(to.layout.get());
  for (int i = 0; i < target; ++i) pango_layout_iter_next_line(it);
  int top = 0, bottom = 0;
  pango_layout_iter_get_line_yrange(it, &top, &bottom);
  pango_layout_iter_free(it);
  int found = 0, trailingChars = 0;
  // The middle of the line's y range keeps the hit on the target line and off its neighbours.
  pango_layout_xy_to_index(to.layout.get(), x, (top + bottom) / 2, &found, &trailingChars);
  auto at = static_cast<std::size_t>(std::clamp(found, 0, static_cast<int>(text.size())));
  if (trailingChars > 0 && at < text.size()) {
    at += utf8CharacterLength(text, at);
    // Past the last character of a line that wraps (a piece's last line does): at its end, not at the
    // next line's start.
    return std::pair{to.unit + utf16Length(text.substr(0, at)), at < text.size() || to.continues};
  }
  return std::pair{to.unit + utf16Length(text.substr(0, at)), false};
}

}  // namespace ui
