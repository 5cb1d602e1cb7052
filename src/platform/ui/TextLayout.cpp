/*
 * Lays a text out as a stack of paragraphs, one Pango layout each, so a change to plain text lays
 * out again only the paragraphs it touches. update() compares the new text with the kept one,
 * split() cuts the changed part at line breaks and has each piece laid out, and place() then sets
 * where every paragraph starts and how far down it stands. The queries need that order: they find
 * a paragraph by binary search and then ask its layout. Callers count in UTF-16 units of the whole
 * text and Pango in UTF-8 bytes of one paragraph, so the caret and line queries convert both ways.
 */
#include "platform/ui/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/value.h"
#include "platform/ui/TextLineBreaks.h"

namespace ui {

namespace {

// Whether a paragraph starts at byte `at` of `text`: after a whole line break, or at the start.
bool startsParagraph(std::string_view text, std::size_t at) {
  return at == 0 || lineBreakEndingAt(text, at) > 0;
}

// A carriage return with its line feed is two units; a three-byte separator is a single UTF-16
// unit, as a lone line feed is.
std::size_t separatorUnits(std::size_t bytes) {
  return bytes == 2 ? 2 : bytes == 0 ? 0 : 1;
}

double points(int pangoUnits) {
  return static_cast<double>(pangoUnits) / PANGO_SCALE;
}

}  // namespace

TextLayout::TextLayout() : context_(TextMeasure::createContext()) {}

// The view points into text_, so it holds only until text_ next changes.
std::string_view TextLayout::paragraphText(const Paragraph& paragraph) const {
  return std::string_view(text_).substr(paragraph.byte, paragraph.length);
}

// Null `runs` means plain text, the only kind updated in part; a list that is present but empty
// still counts as having runs.
void TextLayout::update(const Style& style, const std::string& text,
                        const std::vector<AttributedString::Run>* runs) {
  const bool withRuns = runs != nullptr;
  // Attributes may span paragraphs; a text that has them is rare and short, and laid out whole.
  const bool whole = !laidOut_ || !(style == style_) || withRuns != hasRuns_ || withRuns;
  if (laidOut_ && !whole && text == text_) return;
  // With runs `whole` is always true, so the check above never returns for them and an unchanged
  // text needs this one.
  if (withRuns && laidOut_ && style == style_ && hasRuns_ && *runs == runs_ && text == text_) return;
  style_ = style;
  hasRuns_ = withRuns;
  runs_ = withRuns ? *runs : std::vector<AttributedString::Run>{};
  // The first run with a line spacing sets the gap between paragraphs; createLayout() picks the
  // spacing inside a paragraph by the same rule.
  spacing_ = 0;
  for (const auto& run : runs_) {
    if (run.attributes.lineSpacing) {
      spacing_ = *run.attributes.lineSpacing;
      break;
    }
  }
  laidOut_ = true;
  if (whole) {
    text_ = text;
    paragraphs_ = split(0, text_.size(), true);
    place();
    return;
  }

  // What the change left alone at both ends.
  const std::string& old = text_;
  const std::size_t limit = std::min(old.size(), text.size());
  // The prefix may end inside a character. That does no harm, as only whole paragraphs are kept
  // and no cut is made here.
  const std::size_t prefix = static_cast<std::size_t>(
      std::mismatch(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(limit), text.begin()).first -
      old.begin());
  // Capped at limit - prefix so that the two ends never overlap: from "aa" to "aaa" the prefix is
  // 2 and the suffix 0, though both letters match from the end as well.
  std::size_t suffix = 0;
  // By blocks first: most of a long text is the same after a key.
  constexpr std::size_t kBlock = 256;
  while (suffix + kBlock <= limit - prefix &&
         std::memcmp(old.data() + old.size() - suffix - kBlock, text.data() + text.size() - suffix - kBlock,
                     kBlock) == 0)
    suffix += kBlock;
  while (suffix < limit - prefix && old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix]) ++suffix;

  // Paragraphs before the change, with their line break, and after it, stay as they are.
  std::size_t front = 0;
  while (front < paragraphs_.size()) {
    const Paragraph& p = paragraphs_[front];
    // A paragraph without a separator is the last one, and text added at its end would belong to
    // it, so it is not kept here.
    const std::size_t end = p.byte + p.length + p.separator;
    // A lone carriage return may become half of a pair with a line feed typed after it.
    if (p.separator == 0 || end > prefix || (end == prefix && old[end - 1] == '\r')) break;
    ++front;
  }
  // Signed, since a deletion moves the later paragraphs towards the start.
  const auto delta = static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(old.size());
  // Taking the line feed out of "a\nb" leaves "b" unchanged as bytes, but in "ab" it no longer
  // starts a paragraph, so the second loop drops it and it is laid out again with "a".
  std::size_t back = paragraphs_.size();
  while (back > front && paragraphs_[back - 1].byte >= old.size() - suffix) --back;
  // The first kept after the change must still start a paragraph in the new text.
  while (back < paragraphs_.size() &&
         !startsParagraph(
             text, static_cast<std::size_t>(static_cast<std::ptrdiff_t>(paragraphs_[back].byte) + delta)))
    ++back;

  const std::size_t from = front == 0 ? 0
                                      : paragraphs_[front - 1].byte + paragraphs_[front - 1].length +
                                            paragraphs_[front - 1].separator;
  const bool toEnd = back == paragraphs_.size();
  const std::size_t to =
      toEnd ? text.size()
            : static_cast<std::size_t>(static_cast<std::ptrdiff_t>(paragraphs_[back].byte) + delta);
  // `old` is a reference to text_, so whatever needs the previous text is worked out above this
  // line; split() reads text_, so it has to come after.
  text_ = text;
  std::vector<Paragraph> middle = split(from, to, toEnd);
  std::vector<Paragraph> next;
  next.reserve(front + middle.size() + (paragraphs_.size() - back));
  for (std::size_t i = 0; i < front; ++i) next.push_back(std::move(paragraphs_[i]));
  for (auto& p : middle) next.push_back(std::move(p));
  // The kept layouts move along untouched. Only the byte start is shifted here; place() renews the
  // unit start and the top.
  for (std::size_t i = back; i < paragraphs_.size(); ++i) {
    paragraphs_[i].byte = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(paragraphs_[i].byte) + delta);
    next.push_back(std::move(paragraphs_[i]));
  }
  paragraphs_ = std::move(next);
  place();
}

// Cuts bytes [from, to) of text_ into paragraphs and lays them out. Units are counted from 0 at
// `from`, which is right for a whole text; after a partial update place() replaces them. layOut()
// reads them only to clip runs, and a text with runs is always split whole.
std::vector<TextLayout::Paragraph> TextLayout::split(std::size_t from, std::size_t to, bool toEnd) const {
  std::vector<Paragraph> out;
  std::size_t start = from;
  std::size_t unit = 0;
  for (std::size_t at = from; at < to;) {
    const std::size_t breaks = lineBreakAt(text_, at);
    if (breaks == 0) {
      at += utf8CharacterLength(text_, at);
      continue;
    }
    Paragraph p;
    p.byte = start;
    p.length = at - start;
    p.separator = breaks;
    p.unit = unit;
    p.units = utf16Length(paragraphText(p));
    unit += p.units + separatorUnits(breaks);
    out.push_back(std::move(p));
    at += breaks;
    start = at;
  }
  // Up to the end of the text there is always a last paragraph, even an empty one: "a\n" gives "a"
  // and "", so a caret after the break has a line to stand on, and an empty text gives one empty
  // paragraph.
  if (toEnd || start < to) {
    Paragraph p;
    p.byte = start;
    p.length = std::min(to, text_.size()) - start;
    p.unit = unit;
    p.units = utf16Length(paragraphText(p));
    out.push_back(std::move(p));
  }
  for (auto& p : out) layOut(p);
  return out;
}

void TextLayout::layOut(Paragraph& paragraph) const {
  TextStyle style;
  style.text = AttributedString(std::string(paragraphText(paragraph)));
  for (const auto& run : runs_) {
    // Runs are in units of the whole text, so each is clipped to the paragraph and shifted to its
    // start: a run over 3 to 10 in a paragraph over 5 to 9 becomes location 0, length 4.
    const std::size_t begin = std::max(run.range.location, paragraph.unit);
    const std::size_t end = std::min(run.range.end(), paragraph.unit + paragraph.units);
    if (begin < end && run.attributes != TextAttributes{})
      style.text.addAttributes(run.attributes, Range{begin - paragraph.unit, end - begin});
  }
  style.font = style_.font;
  style.color = style_.color;
  style.alignment = style_.alignment;
  style.lineBreakMode = style_.lineBreakMode;
  // No line limit, as a limit here would apply to each paragraph by itself.
  style.numberOfLines = 0;
  style.width = style_.width;
  paragraph.layout = TextMeasure::createLayout(context_.get(), style);
  const Size extent = TextMeasure::extentOf(paragraph.layout.get());
  paragraph.width = extent.width;
  paragraph.height = extent.height;
}

// Recomputes every start and top from the first paragraph on, so it must run after any change to
// paragraphs_. With "ab\r\nc" the second paragraph starts at unit 4: two letters and two units of
// line break.
void TextLayout::place() {
  std::size_t unit = 0;
  double y = 0;
  width_ = 0;
  for (auto& p : paragraphs_) {
    p.unit = unit;
    p.y = y;
    unit += p.units + separatorUnits(p.separator);
    y += p.height + spacing_;
    width_ = std::max(width_, p.width);
  }
}

// Taken from the last paragraph's bottom, so the spacing place() adds after it does not count: two
// paragraphs of height 20 with spacing 4 make 44. An empty text has no size, though its one empty
// paragraph has a height for the caret.
Size TextLayout::size() const {
  if (text_.empty() || paragraphs_.empty()) return {0, 0};
  const Paragraph& last = paragraphs_.back();
  return {width_, last.y + last.height};
}

// Indices of the paragraphs that meet the band, as a half-open pair. Touching is not meeting: with
// three paragraphs of height 20 and no spacing, 20 to 40 gives {1, 2}. The second search starts at
// `first`, so the pair is never reversed.
std::pair<std::size_t, std::size_t> TextLayout::paragraphsBetween(double top, double bottom) const {
  auto first = std::partition_point(paragraphs_.begin(), paragraphs_.end(),
                                    [&](const Paragraph& p) { return p.y + p.height <= top; });
  auto last =
      std::partition_point(first, paragraphs_.end(), [&](const Paragraph& p) { return p.y < bottom; });
  return {static_cast<std::size_t>(first - paragraphs_.begin()),
          static_cast<std::size_t>(last - paragraphs_.begin())};
}

// The last paragraph that starts at or before `unit`; units inside a line break belong to the
// paragraph before it, and those past the end to the last. Without paragraphs it gives 0, which is
// no valid index, so callers check for that first.
std::size_t TextLayout::paragraphAtUnit(std::size_t unit) const {
  auto after = std::partition_point(paragraphs_.begin(), paragraphs_.end(),
                                    [&](const Paragraph& p) { return p.unit <= unit; });
  return after == paragraphs_.begin() ? 0 : static_cast<std::size_t>(after - paragraphs_.begin()) - 1;
}

Rect TextLayout::caretRect(std::size_t unit) const {
  if (paragraphs_.empty()) return {};
  const Paragraph& p = paragraphs_[paragraphAtUnit(unit)];
  const std::string_view text = paragraphText(p);
  // The inner min keeps the unsigned subtraction from wrapping, the outer one puts a unit inside
  // the line break at the paragraph's end.
  const std::size_t byte = utf16ToByteOffset(text, std::min(unit - std::min(unit, p.unit), p.units));
  PangoRectangle strong;
  pango_layout_get_cursor_pos(p.layout.get(), static_cast<int>(byte), &strong, nullptr);
  return Rect(points(strong.x), p.y + points(strong.y), 0, points(strong.height));
}

std::size_t TextLayout::caretIndexAtPoint(Point point) const {
  if (text_.empty() || paragraphs_.empty()) return 0;
  // A point above the text takes the first paragraph, one below it the last, and one in the gap
  // between two the upper.
  auto after = std::partition_point(paragraphs_.begin(), paragraphs_.end(),
                                    [&](const Paragraph& p) { return p.y <= point.y; });
  const Paragraph& p = after == paragraphs_.begin() ? paragraphs_.front() : *(after - 1);
  const std::string_view text = paragraphText(p);
  int index = 0;
  int trailing = 0;
  // Pango's coordinates start at the paragraph's own top, hence the subtraction; far-off points
  // saturate instead of overflowing int.
  pango_layout_xy_to_index(p.layout.get(), base::saturatedInt(point.x * PANGO_SCALE),
                           base::saturatedInt((point.y - p.y) * PANGO_SCALE), &index, &trailing);
  auto byte = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(text.size())));
  // The trailing side of a character is after all of it.
  for (; trailing > 0 && byte < text.size(); --trailing) byte += utf8CharacterLength(text, byte);
  return p.unit + utf16Length(text.substr(0, byte));
}

namespace {

// The start of the character before byte `byte` of a paragraph.
std::size_t characterBefore(std::string_view text, std::size_t byte) {
  // Needs byte > 0, or the subtraction wraps. Bytes of the form 10xxxxxx continue a character, so
  // the loop steps back over them to its first byte.
  std::size_t at = byte - 1;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

}  // namespace

// Where a line wraps, one unit is both the end of a line and the start of the next. `trailing`
// chooses the end of the earlier line; at a paragraph's start there is no character before, so it
// has no effect.
Rect TextLayout::caretRect(std::size_t unit, bool trailing) const {
  if (paragraphs_.empty()) return {};
  const Paragraph& p = paragraphs_[paragraphAtUnit(unit)];
  const std::string_view text = paragraphText(p);
  const std::size_t byte = utf16ToByteOffset(text, std::min(unit - std::min(unit, p.unit), p.units));
  if (!trailing || byte == 0) return caretRect(unit);
  // After the character before, on its line.
  PangoRectangle character;
  pango_layout_index_to_pos(p.layout.get(), static_cast<int>(characterBefore(text, byte)), &character);
  return Rect(points(std::max(character.x, character.x + character.width)), p.y + points(character.y), 0,
              points(character.height));
}

// The range is in units of the whole text and leaves out the paragraph's line break. With
// `trailing`, the line is that of the character before the caret.
Range TextLayout::lineAt(std::size_t unit, bool trailing) const {
  if (text_.empty() || paragraphs_.empty()) return {};
  const Paragraph& p = paragraphs_[paragraphAtUnit(unit)];
  const std::string_view text = paragraphText(p);
  std::size_t byte = utf16ToByteOffset(text, std::min(unit - std::min(unit, p.unit), p.units));
  if (trailing && byte > 0) byte = characterBefore(text, byte);
  int number = 0;
  pango_layout_index_to_line_x(p.layout.get(), static_cast<int>(byte), FALSE, &number, nullptr);
  // The line belongs to the layout and is not freed here.
  PangoLayoutLine* line = pango_layout_get_line_readonly(p.layout.get(), number);
  if (!line) return Range{p.unit, 0};
  const auto start = std::min(text.size(), static_cast<std::size_t>(std::max(line->start_index, 0)));
  const auto end = std::min(text.size(), start + static_cast<std::size_t>(std::max(line->length, 0)));
  const std::size_t from = utf16Length(text.substr(0, start));
  return Range{p.unit + from, utf16Length(text.substr(0, end)) - from};
}

// Gives the unit and the trailing flag for the caret one line up or down, or nothing beyond the
// first or last line. A caller passes a non-finite `across` to start from the caret's place, then
// hands the stored value back, so the column survives a pass through shorter lines.
std::optional<std::pair<std::size_t, bool>> TextLayout::positionOnNextLine(std::size_t unit, bool trailing,
                                                                           bool down, double& across) const {
  if (text_.empty() || paragraphs_.empty()) return std::nullopt;
  std::size_t index = paragraphAtUnit(unit);
  const Paragraph& from = paragraphs_[index];
  const std::string_view fromText = paragraphText(from);
  std::size_t byte = utf16ToByteOffset(fromText, std::min(unit - std::min(unit, from.unit), from.units));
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
    target = pango_layout_get_line_count(paragraphs_[index].layout.get()) - 1;
  } else if (target >= pango_layout_get_line_count(from.layout.get())) {
    if (index + 1 >= paragraphs_.size()) return std::nullopt;
    ++index;
    target = 0;
  }
  const Paragraph& to = paragraphs_[index];
  const std::string_view text = paragraphText(to);
  PangoLayoutIter* it = pango_layout_get_iter(to.layout.get());
  for (int i = 0; i < target; ++i) pango_layout_iter_next_line(it);
  // Half the line's vertical range is a height sure to fall on that line when Pango looks up the
  // character at `x`.
  int top = 0, bottom = 0;
  pango_layout_iter_get_line_yrange(it, &top, &bottom);
  pango_layout_iter_free(it);
  int found = 0, trailingChars = 0;
  pango_layout_xy_to_index(to.layout.get(), x, (top + bottom) / 2, &found, &trailingChars);
  // If "abcdef" wraps after "abc", a place right of the c finds byte 2 with a trailing side, so
  // `at` becomes 3 and the result is {3, true}: after the c, not before the d.
  auto at = static_cast<std::size_t>(std::clamp(found, 0, static_cast<int>(text.size())));
  if (trailingChars > 0 && at < text.size()) {
    at += utf8CharacterLength(text, at);
    // Past the last character of a line that wraps: at its end, not at the next line's start.
    return std::pair{to.unit + utf16Length(text.substr(0, at)), at < text.size()};
  }
  return std::pair{to.unit + utf16Length(text.substr(0, at)), false};
}

}  // namespace ui
