#include "platform/ui/text/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/ui/text/TextLayoutInternal.h"
#include "platform/ui/text/TextLineBreaks.h"

namespace ui {

namespace {

// Whether a paragraph starts at byte `at` of `text`: after a whole line break, or at the start.
bool startsParagraph(std::string_view text, std::size_t at) {
  return at == 0 || lineBreakEndingAt(text, at) > 0;
}

bool isContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

namespace text_layout_internal {

std::optional<PangoLogAttr> logAttrAt(std::string_view text, std::size_t at) {
  if (at == 0 || at >= text.size()) return std::nullopt;
  constexpr std::size_t kContext = 128;
  std::size_t begin = at > kContext ? at - kContext : 0;
  while (begin > 0 && isContinuationByte(text[begin])) --begin;
  // Flags pair their halves from the first of a run, however long.
  const auto isFlagHalf = [&](std::size_t byte) {
    return text.compare(byte, 3, "\xF0\x9F\x87") == 0 && static_cast<unsigned char>(text[byte + 3]) >= 0xA6;
  };
  while (begin >= 4 && isFlagHalf(begin - 4)) begin -= 4;
  std::size_t end = std::min(text.size(), at + kContext);
  while (end < text.size() && isContinuationByte(text[end])) ++end;
  const std::string_view around = text.substr(begin, end - begin);
  const auto bytes = static_cast<gssize>(around.size());
  if (!g_utf8_validate_len(around.data(), bytes, nullptr)) return std::nullopt;
  std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(g_utf8_strlen(around.data(), bytes)) + 1);
  pango_get_log_attrs(around.data(), static_cast<int>(bytes), -1, pango_language_get_default(), attrs.data(),
                      static_cast<int>(attrs.size()));
  const auto index =
      static_cast<std::size_t>(g_utf8_pointer_to_offset(around.data(), around.data() + (at - begin)));
  return attrs[index];
}

bool endsLoose(const TextLayout::Paragraph& paragraph) {
  return paragraph.continues && pango_layout_get_line_count(paragraph.layout.get()) == paragraph.lines;
}

}  // namespace text_layout_internal

using text_layout_internal::endsLoose;
using text_layout_internal::kNone;
using text_layout_internal::logAttrAt;

namespace {

// Whether byte `at` of `text` is between two characters as a reader sees them (no flag, joined emoji or
// letter with its marks split there).
bool isClusterBoundary(std::string_view text, std::size_t at) {
  const std::optional<PangoLogAttr> attr = logAttrAt(text, at);
  return !attr || attr->is_cursor_position;
}

// Bytes of the first line of a laid-out paragraph or piece.
std::size_t firstLineLength(const TextLayout::Paragraph& paragraph) {
  PangoLayoutLine* line = pango_layout_get_line_readonly(paragraph.layout.get(), 0);
  return line ? static_cast<std::size_t>(std::max(line->length, 0)) : 0;
}

}  // namespace

TextLayout::TextLayout(std::size_t pieceBytes)
    : context_(TextMeasure::createContext()), pieceBytes_(std::max<std::size_t>(pieceBytes, 16)) {}

std::string_view TextLayout::paragraphText(const Paragraph& paragraph) const {
  return std::string_view(text_).substr(paragraph.byte, paragraph.length);
}

void TextLayout::update(const Style& style, const std::string& text,
                        const std::vector<AttributedString::Run>* runs) {
  const bool withRuns = runs != nullptr;
  // Attributes may span paragraphs; a text that has them is rare and short, and laid out whole.
  const bool whole = !laidOut_ || !(style == style_) || withRuns != hasRuns_ || withRuns;
  if (laidOut_ && !whole && text == text_) return;
  if (withRuns && laidOut_ && style == style_ && hasRuns_ && *runs == runs_ && text == text_) return;
  style_ = style;
  hasRuns_ = withRuns;
  runs_ = withRuns ? *runs : std::vector<AttributedString::Run>{};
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
  // By blocks first: most of a long text is the same after a key.
  constexpr std::size_t kBlock = 256;
  std::size_t prefix = 0;
  while (prefix + kBlock <= limit && std::memcmp(old.data() + prefix, text.data() + prefix, kBlock) == 0)
    prefix += kBlock;
  while (prefix < limit && old[prefix] == text[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix + kBlock <= limit - prefix &&
         std::memcmp(old.data() + old.size() - suffix - kBlock, text.data() + text.size() - suffix - kBlock,
                     kBlock) == 0)
    suffix += kBlock;
  while (suffix < limit - prefix && old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix]) ++suffix;

  // Paragraphs before the change, with their line break, and after it, stay as they are.
  std::size_t front = 0;
  while (front < paragraphs_.size()) {
    const Paragraph& p = paragraphs_[front];
    const std::size_t end = p.byte + p.length + p.separator;
    if ((p.separator == 0 && !p.continues) || end > prefix) break;
    // A lone carriage return may become half of a pair with a line feed typed after it, and a mark typed
    // at a piece's end may join its last character.
    if (end == prefix && (p.continues || old[end - 1] == '\r')) break;
    ++front;
  }
  // A change in a piece's first line may let that line's first word up onto the line before, the last of
  // the piece before, which is laid out again with it.
  if (front > 0 && front < paragraphs_.size() && paragraphs_[front - 1].continues &&
      prefix <= paragraphs_[front].byte + firstLineLength(paragraphs_[front]))
    --front;
  const auto delta = static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(old.size());
  const auto shifted = [delta](std::size_t byte) {
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(byte) + delta);
  };
  std::size_t back = paragraphs_.size();
  while (back > front && paragraphs_[back - 1].byte >= old.size() - suffix) --back;
  // The first kept after the change must still start a paragraph in the new text, or, a piece, still
  // start between two characters: a change before it may have joined them (a flag's halves paired anew).
  while (back < paragraphs_.size()) {
    const std::size_t at = shifted(paragraphs_[back].byte);
    const bool piece = back > 0 && paragraphs_[back - 1].continues;
    if (piece ? isClusterBoundary(text, at) : startsParagraph(text, at)) break;
    ++back;
  }

  const std::size_t from = front == 0 ? 0
                                      : paragraphs_[front - 1].byte + paragraphs_[front - 1].length +
                                            paragraphs_[front - 1].separator;
  text_ = text;
  relay(front, back, from, delta, kSettlingPieces);
}

void TextLayout::relay(std::size_t front, std::size_t back, std::size_t start, std::ptrdiff_t delta,
                       std::size_t settlingPieces) const {
  const auto shifted = [delta](std::size_t byte) {
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(byte) + delta);
  };
  // Laid out again from `start` up to a kept piece, and on through the kept pieces after it while its
  // start is no longer where a line of the whole paragraph starts (a line's break moved by the key): once
  // a join falls on a wrap of the run laid out again, the lines after it are the whole paragraph's, as
  // greedy wrapping goes on from a line's start alone. A run that has not settled after a bound of pieces
  // ends at a loose join, mended before anything past it is asked for.
  std::vector<Paragraph> middle;
  for (std::size_t settling = 0;; ++settling) {
    const bool toEnd = back == paragraphs_.size();
    const std::size_t to = toEnd ? text_.size() : shifted(paragraphs_[back].byte);
    const bool joins = !toEnd && back > 0 && paragraphs_[back - 1].continues;
    // A loose join left by an earlier key just past the bound is reached, so that keys moving back over
    // a join leave one loose join, not one more each.
    const auto looseAhead = [&] {
      for (std::size_t i = back; i < std::min(back + 2, paragraphs_.size()) && paragraphs_[i].continues; ++i)
        if (endsLoose(paragraphs_[i])) return true;
      return false;
    };
    const bool mayStayLoose =
        settling >= settlingPieces && (settling >= settlingPieces + 2 || joins == false || !looseAhead());
    Join join = Join::settled;
    std::vector<Paragraph> part =
        split(start, to, toEnd, joins ? firstLineLength(paragraphs_[back]) : 0, mayStayLoose, &join);
    if (join == Join::apart) {
      // The last piece, not laid out, starts where a line does: it is laid out again with the kept one.
      start = part.back().byte;
      part.pop_back();
    } else if (join == Join::moved) {
      // It ends at the wrap before the join: the kept piece is laid out again from there.
      start = part.back().byte + part.back().length;
    }
    for (auto& p : part) middle.push_back(std::move(p));
    if (join == Join::settled || join == Join::loose) break;
    ++back;
  }
  std::vector<Paragraph> next;
  next.reserve(front + middle.size() + (paragraphs_.size() - back));
  for (std::size_t i = 0; i < front; ++i) next.push_back(std::move(paragraphs_[i]));
  for (auto& p : middle) next.push_back(std::move(p));
  for (std::size_t i = back; i < paragraphs_.size(); ++i) {
    paragraphs_[i].byte = shifted(paragraphs_[i].byte);
    next.push_back(std::move(paragraphs_[i]));
  }
  paragraphs_ = std::move(next);
  place();
}

std::vector<TextLayout::Paragraph> TextLayout::split(std::size_t from, std::size_t to, bool toEnd,
                                                     std::size_t runOn, bool mayStayLoose, Join* join) const {
  std::vector<Paragraph> out;
  std::size_t start = from;
  std::size_t unit = 0;
  for (std::size_t at = from; at < to;) {
    const std::size_t breaks = lineBreakAt(text_, at);
    if (breaks == 0) {
      at += utf8CharacterLength(text_, at);
      continue;
    }
    appendCut(out, start, at, breaks, false, 0, true, unit);
    at += breaks;
    start = at;
  }
  // Short of the end, the text goes on in a piece that is kept.
  if (toEnd || start < to) {
    const Join joined =
        appendCut(out, start, std::min(to, text_.size()), 0, !toEnd, runOn, mayStayLoose, unit);
    if (join) *join = joined;
  }
  return out;
}

bool TextLayout::cutsIntoPieces() const {
  // Unwrapped, a paragraph is one line; truncated, its last line is not where the whole one's would be.
  // Attributes (attachments drawn apart) are for short texts.
  return !hasRuns_ && style_.width >= 0 && std::isfinite(style_.width) &&
         (style_.lineBreakMode == LineBreakMode::wordWrapping ||
          style_.lineBreakMode == LineBreakMode::charWrapping);
}

TextLayout::Join TextLayout::appendCut(std::vector<Paragraph>& out, std::size_t start, std::size_t end,
                                       std::size_t separator, bool continues, std::size_t runOn,
                                       bool mayStayLoose, std::size_t& unit) const {
  const auto append = [&](std::size_t to, std::size_t breaks, bool more) -> Paragraph& {
    Paragraph& p = out.emplace_back();
    p.byte = start;
    p.length = to - start;
    p.separator = breaks;
    p.continues = more;
    p.unit = unit;
    p.units = utf16Length(paragraphText(p));
    unit += p.units + (breaks ? lineBreakUnits(text_, to) : 0);
    start = to;
    return p;
  };
  // A piece that ends at a kept join may grow by half the bound before it is cut, so that a wrap moved
  // back by keys lays it out once.
  const std::size_t bound = pieceBytes_ + (runOn > 0 ? pieceBytes_ / 2 : 0);
  while (cutsIntoPieces() && end - start > bound) {
    // Pango wraps a bound's worth; its last line, cut short by the bound, starts the next piece, which so
    // starts where a line of the whole paragraph does, and ends this one's layout unseen, so that its own
    // last line ends as that line of the whole does. A line longer than the bound (one cluster, or blanks
    // that hang) takes more.
    std::size_t cut = start;
    PangoLayoutPtr wrapped;
    int lines = 0;
    for (std::size_t chunk = pieceBytes_; cut == start && start + chunk < end; chunk *= 2) {
      std::size_t chunkEnd = start + chunk;
      while (chunkEnd > start && isContinuationByte(text_[chunkEnd])) --chunkEnd;
      const std::string_view trial = std::string_view(text_).substr(start, chunkEnd - start);
      wrapped = layOutBytes(start, trial.size(), unit, utf16Length(trial));
      lines = pango_layout_get_line_count(wrapped.get()) - 1;
      if (lines < 1) continue;
      const int last = pango_layout_get_line_readonly(wrapped.get(), lines)->start_index;
      cut = start + static_cast<std::size_t>(std::clamp(last, 0, static_cast<int>(trial.size())));
    }
    if (cut == start) break;
    take(append(cut, 0, true), std::move(wrapped), lines);
  }
  Paragraph& p = append(end, separator, continues);
  if (runOn > 0) {
    // Run on into the kept piece's first line: where the join is still where Pango wraps, the last line
    // ends as a wrapped one.
    PangoLayoutPtr wrapped = layOutBytes(p.byte, p.length, p.unit, p.units, runOn);
    PangoLayoutIter* it = pango_layout_get_iter(wrapped.get());
    int lines = 0;
    int lastStart = 0;  // of the last line before the join
    bool wraps = false;
    do {
      const int at = pango_layout_iter_get_index(it);
      if (lines > 0 && at >= static_cast<int>(p.length)) {
        wraps = at == static_cast<int>(p.length);
        break;
      }
      lastStart = at;
      ++lines;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    if (wraps) {
      take(p, std::move(wrapped), lines);
      return Join::settled;
    }
    if (!mayStayLoose && lastStart > 0) {
      // The piece ends at the last wrap before the join, its last line run on into the rest.
      const std::size_t units = utf16Length(paragraphText(p).substr(0, static_cast<std::size_t>(lastStart)));
      unit -= p.units - units;
      p.length = static_cast<std::size_t>(lastStart);
      p.units = units;
      take(p, std::move(wrapped), lines - 1);
      return Join::moved;
    }
    if (!mayStayLoose) return Join::apart;
  }
  layOut(p);
  return runOn == 0 ? Join::settled : Join::loose;
}

PangoLayoutPtr TextLayout::layOutBytes(std::size_t byte, std::size_t length, std::size_t unit,
                                       std::size_t units, std::size_t runOn) const {
  TextStyle style;
  style.text = AttributedString(text_.substr(byte, length + runOn));
  for (const auto& run : runs_) {
    const std::size_t begin = std::max(run.range.location, unit);
    const std::size_t end = std::min(run.range.end(), unit + units);
    if (begin < end && run.attributes != TextAttributes{})
      style.text.addAttributes(run.attributes, Range{begin - unit, end - begin});
  }
  style.font = style_.font;
  style.color = style_.color;
  style.alignment = style_.alignment;
  style.lineBreakMode = style_.lineBreakMode;
  style.numberOfLines = 0;
  style.width = style_.width;
  return TextMeasure::createLayout(context_.get(), style);
}

void TextLayout::take(Paragraph& paragraph, PangoLayoutPtr layout, int lines) {
  paragraph.layout = std::move(layout);
  paragraph.glyphs = {};
  paragraph.lines = lines;
  const Size extent = TextMeasure::extentOf(paragraph.layout.get(), lines);
  paragraph.width = extent.width;
  paragraph.height = extent.height;
}

void TextLayout::layOut(Paragraph& paragraph) const {
  PangoLayoutPtr layout = layOutBytes(paragraph.byte, paragraph.length, paragraph.unit, paragraph.units);
  const int lines = pango_layout_get_line_count(layout.get());
  take(paragraph, std::move(layout), lines);
}

void TextLayout::place() const {
  std::size_t unit = 0;
  double y = 0;
  width_ = 0;
  firstLoose_ = kNone;
  counted_.clear();
  for (std::size_t i = 0; i < paragraphs_.size(); ++i) {
    Paragraph& p = paragraphs_[i];
    p.unit = unit;
    p.y = y;
    unit += p.units + (p.separator ? lineBreakUnits(text_, p.byte + p.length) : 0);
    y += p.height + spacing_;
    width_ = std::max(width_, p.width);
    if (firstLoose_ == kNone && endsLoose(p)) firstLoose_ = i;
  }
}

void TextLayout::mendStep() const {
  const std::size_t loose = firstLoose_;
  relay(loose, loose + 1, paragraphs_[loose].byte, 0, kMendingPieces);
}

void TextLayout::mendPast(std::size_t unit) const {
  while (firstLoose_ != kNone && firstLoose_ <= paragraphAtUnit(unit) + 1) mendStep();
}

void TextLayout::mendAll() const {
  while (firstLoose_ != kNone) mendStep();
}

}  // namespace ui
