#include "platform/ui/text/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/base/value.h"
#include "platform/ui/text/TextLineBreaks.h"

namespace ui {

namespace {

// Whether a paragraph starts at byte `at` of `text`: after a whole line break, or at the start.
bool startsParagraph(std::string_view text, std::size_t at) {
  return at == 0 || lineBreakEndingAt(text, at) > 0;
}

double points(int pangoUnits) {
  return static_cast<double>(pangoUnits) / PANGO_SCALE;
}

bool isContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// What Pango tells of byte `at` of `text` (a character's start), asked of the text around it only: no
// cluster is that long. Nothing at the ends or in text that is not UTF-8.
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

// Whether byte `at` of `text` is between two characters as a reader sees them (no flag, joined emoji or
// letter with its marks split there).
bool isClusterBoundary(std::string_view text, std::size_t at) {
  const std::optional<PangoLogAttr> attr = logAttrAt(text, at);
  return !attr || attr->is_cursor_position;
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// How a line may break before a character, for counting lines: not at all, between words, between
// characters only (Pango's fallback where a word does not fit), between characters with a hyphen added;
// or in a way not counted (a blank that hangs, a break that takes the character before).
constexpr char kBreakNone = 0;
constexpr char kBreakWords = 1;
constexpr char kBreakCharacters = 2;
constexpr char kBreakHyphened = 3;
constexpr char kBreakUncounted = 4;

char breakKind(const PangoLogAttr& attr) {
  if (attr.is_white || attr.break_removes_preceding) return kBreakUncounted;
  if (attr.is_line_break) return attr.break_inserts_hyphen ? kBreakUncounted : kBreakWords;
  if (!attr.is_char_break) return kBreakNone;
  return attr.break_inserts_hyphen ? kBreakHyphened : kBreakCharacters;
}

// Bytes of the first line of a laid-out paragraph or piece.
std::size_t firstLineLength(const TextLayout::Paragraph& paragraph) {
  PangoLayoutLine* line = pango_layout_get_line_readonly(paragraph.layout.get(), 0);
  return line ? static_cast<std::size_t>(std::max(line->length, 0)) : 0;
}

// Whether a piece ends at a loose join: laid out alone, with no line past its own.
bool endsLoose(const TextLayout::Paragraph& paragraph) {
  return paragraph.continues && pango_layout_get_line_count(paragraph.layout.get()) == paragraph.lines;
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

const TextLayout::Paragraph::Glyphs& TextLayout::glyphsOf(const Paragraph& paragraph) const {
  Paragraph::Glyphs& glyphs = paragraph.glyphs;
  if (glyphs.checked) return glyphs;
  glyphs.checked = true;
  PangoLayout* layout = paragraph.layout.get();
  const std::string_view text = paragraphText(paragraph);
  const auto characters =
      static_cast<std::size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
  int attrCount = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &attrCount);
  if (characters == 0 || static_cast<std::size_t>(attrCount) < characters + 1) return glyphs;
  Paragraph::Glyphs found;
  found.breaks.resize(characters);
  for (std::size_t c = 0; c < characters; ++c) {
    const char kind = breakKind(attrs[c]);
    if (kind == kBreakUncounted) return glyphs;
    found.breaks[c] = kind;
  }
  found.advances.reserve(characters);
  for (int number = 0; number < paragraph.lines; ++number) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, number);
    if (!line) return glyphs;
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    if (number == 0) found.lineHeight = logical.height;
    if (logical.height != found.lineHeight) return glyphs;
    std::size_t inLine = 0;
    for (GSList* r = line->runs; r != nullptr; r = r->next) {
      const auto* run = static_cast<const PangoLayoutRun*>(r->data);
      if (!run->item || !run->glyphs || (run->item->analysis.level & 1) != 0) return glyphs;
      // A line cut inside a word ends with a hyphen Pango adds: a glyph more in its last run.
      const bool hyphened = r->next == nullptr && run->glyphs->num_glyphs == run->item->num_chars + 1;
      if (run->glyphs->num_glyphs != run->item->num_chars && !hyphened) return glyphs;
      if (found.font == nullptr) found.font = run->item->analysis.font;
      if (found.font != run->item->analysis.font) return glyphs;
      for (int g = 0; g < run->item->num_chars; ++g) {
        // One glyph a character, in order.
        if (g > 0 && run->glyphs->log_clusters[g] <= run->glyphs->log_clusters[g - 1]) return glyphs;
        found.advances.push_back(run->glyphs->glyphs[g].geometry.width);
      }
      if (hyphened) found.hyphen = run->glyphs->glyphs[run->item->num_chars].geometry.width;
      inLine += static_cast<std::size_t>(run->item->num_chars);
    }
    found.lineLengths.push_back(inLine);
  }
  if (found.advances.size() != characters) return glyphs;
  found.checked = true;
  found.usable = true;
  glyphs = std::move(found);
  return glyphs;
}

std::optional<std::pair<long long, int>> TextLayout::countedTail(std::size_t first, std::size_t last) const {
  for (const Counted& c : counted_) {
    if (c.first == first && c.last == last) return c.tail;
  }
  const std::optional<std::pair<long long, int>> tail = countTail(first, last);
  counted_.push_back({first, last, tail});
  return tail;
}

int TextLayout::breaksAtStart(const Paragraph& paragraph) const {
  Paragraph::Glyphs& glyphs = paragraph.glyphs;
  const std::string_view text = text_;
  const char* at = text.data() + paragraph.byte;
  const char* one = g_utf8_find_prev_char(text.data(), at);
  const char* two = one ? g_utf8_find_prev_char(text.data(), one) : nullptr;
  const std::pair<std::uint32_t, std::uint32_t> before{one ? g_utf8_get_char(one) : 0,
                                                       two ? g_utf8_get_char(two) : 0};
  if (glyphs.startBreaks >= 0 && glyphs.before == before) return glyphs.startBreaks;
  const std::optional<PangoLogAttr> join = logAttrAt(text_, paragraph.byte);
  glyphs.before = before;
  glyphs.startBreaks = join ? breakKind(*join) : kBreakUncounted;
  return glyphs.startBreaks;
}

std::optional<std::pair<long long, int>> TextLayout::countTail(std::size_t first, std::size_t last) const {
  // The rest of the paragraph as one run of characters, each with its advance and whether a line may
  // break before it.
  const Paragraph::Glyphs& head = glyphsOf(paragraphs_[first]);
  const int width = pango_layout_get_width(paragraphs_[first].layout.get());
  if (!head.usable || width <= 0) return std::nullopt;
  std::vector<int> advances;
  std::vector<char> breaks;
  int hyphen = 0;
  // The lines the kept layouts hold, each from a line's start, as characters from the run's start: what
  // Pango did, which the count must do too.
  std::vector<std::pair<std::size_t, std::size_t>> known;
  for (std::size_t i = first; i <= last; ++i) {
    const Paragraph& p = paragraphs_[i];
    const Paragraph::Glyphs& glyphs = glyphsOf(p);
    if (!glyphs.usable || glyphs.font != head.font || glyphs.lineHeight != head.lineHeight ||
        pango_layout_get_width(p.layout.get()) != width)
      return std::nullopt;
    if (glyphs.hyphen != 0) hyphen = glyphs.hyphen;
    std::size_t at = advances.size();
    advances.insert(advances.end(), glyphs.advances.begin(), glyphs.advances.end());
    breaks.insert(breaks.end(), glyphs.breaks.begin(), glyphs.breaks.end());
    if (i > first) {
      const int startBreaks = breaksAtStart(p);
      if (startBreaks == kBreakUncounted) return std::nullopt;
      breaks[at] = static_cast<char>(startBreaks);
    }
    // A loose piece's last line is cut short at its join, not where Pango wraps.
    const std::size_t lines = glyphs.lineLengths.size() - (endsLoose(p) ? 1 : 0);
    for (std::size_t line = 0; line < lines; ++line) {
      known.emplace_back(at, glyphs.lineLengths[line]);
      at += glyphs.lineLengths[line];
    }
  }
  const std::size_t count = advances.size();
  // Greedy, as Pango wraps words: the last break between words before the width is passed, or the end;
  // where none fits, the last break between characters, with the hyphen it adds. The line's end and its
  // width.
  const auto lineEnd = [&](std::size_t start) -> std::optional<std::pair<std::size_t, long long>> {
    for (const bool words : {true, false}) {
      long long taken = 0;
      std::optional<std::pair<std::size_t, long long>> end;
      for (std::size_t c = start; c < count; ++c) {
        taken += advances[c];
        if (taken > width) break;
        if (c + 1 == count) return std::pair{count, taken};
        const char kind = breaks[c + 1];
        if (kind == kBreakWords || (!words && kind == kBreakCharacters)) end = std::pair{c + 1, taken};
        if (!words && kind == kBreakHyphened && hyphen != 0 && taken + hyphen <= width)
          end = std::pair{c + 1, taken + hyphen};
        if (!words && kind == kBreakHyphened && hyphen == 0) return std::nullopt;
      }
      if (end) return end;
    }
    return std::nullopt;
  };
  for (const auto& [start, length] : known) {
    const auto end = lineEnd(start);
    if (!end || end->first != start + length) return std::nullopt;
  }
  long long lines = 0;
  long long widest = 0;
  for (std::size_t start = 0; start < count;) {
    const auto end = lineEnd(start);
    if (!end || end->first <= start) return std::nullopt;
    widest = std::max(widest, end->second);
    ++lines;
    start = end->first;
  }
  return std::pair{lines * head.lineHeight, static_cast<int>(widest)};
}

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
      std::size_t last = i;
      while (last + 1 < paragraphs_.size() && paragraphs_[last].continues) ++last;
      const auto tail = countedTail(i, last);
      if (!tail) {
        while (firstLoose_ != kNone && firstLoose_ <= last) mendStep();
        counted = false;
        break;
      }
      height += static_cast<double>(tail->first) / PANGO_SCALE + spacing_;
      width = std::max(width, points(tail->second));
      i = last + 1;
    }
    if (counted) return {width, height - spacing_};
  }
}

std::pair<std::size_t, std::size_t> TextLayout::paragraphsBetween(double top, double bottom) const {
  while (firstLoose_ != kNone && paragraphs_[firstLoose_].y < bottom) mendStep();
  auto first = std::partition_point(paragraphs_.begin(), paragraphs_.end(),
                                    [&](const Paragraph& p) { return p.y + p.height <= top; });
  auto last =
      std::partition_point(first, paragraphs_.end(), [&](const Paragraph& p) { return p.y < bottom; });
  return {static_cast<std::size_t>(first - paragraphs_.begin()),
          static_cast<std::size_t>(last - paragraphs_.begin())};
}

std::size_t TextLayout::paragraphAtUnit(std::size_t unit) const {
  auto after = std::partition_point(paragraphs_.begin(), paragraphs_.end(),
                                    [&](const Paragraph& p) { return p.unit <= unit; });
  return after == paragraphs_.begin() ? 0 : static_cast<std::size_t>(after - paragraphs_.begin()) - 1;
}

std::pair<std::size_t, std::size_t> TextLayout::placeOf(std::size_t unit, bool trailing) const {
  std::size_t index = paragraphAtUnit(unit);
  const Paragraph& p = paragraphs_[index];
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
  mendPast(unit);
  const auto [index, byte] = placeOf(unit, false);
  const Paragraph& p = paragraphs_[index];
  PangoRectangle strong;
  pango_layout_get_cursor_pos(p.layout.get(), static_cast<int>(byte), &strong, nullptr);
  return Rect(points(strong.x), p.y + points(strong.y), 0, points(strong.height));
}

namespace {

// The start of the character before byte `byte` of a paragraph.
std::size_t characterBefore(std::string_view text, std::size_t byte) {
  std::size_t at = byte - 1;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

}  // namespace

std::pair<std::size_t, bool> TextLayout::caretPositionAtPoint(Point point) const {
  if (text_.empty() || paragraphs_.empty()) return {0, false};
  while (firstLoose_ != kNone && paragraphs_[firstLoose_].y <= point.y) mendStep();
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
  if (trailing && byte > 0) byte = characterBefore(text, byte);
  int number = 0;
  pango_layout_index_to_line_x(p.layout.get(), static_cast<int>(byte), FALSE, &number, nullptr);
  PangoLayoutLine* line = pango_layout_get_line_readonly(p.layout.get(), number);
  if (!line) return Range{p.unit, 0};
  const auto start = std::min(text.size(), static_cast<std::size_t>(std::max(line->start_index, 0)));
  const auto end = std::min(text.size(), start + static_cast<std::size_t>(std::max(line->length, 0)));
  const std::size_t from = utf16Length(text.substr(0, start));
  return Range{p.unit + from, utf16Length(text.substr(0, end)) - from};
}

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
