// Lines of a paragraph past a loose join counted without Pango, from what its laid-out lines tell of its
// characters: their advances and where a line may break.
#include "platform/ui/text/TextLayout.h"

#include <pango/pangocairo.h>
#include <algorithm>
#include <optional>

#include "platform/ui/text/TextLayoutInternal.h"

namespace ui {

using text_layout_internal::endsLoose;
using text_layout_internal::kNone;
using text_layout_internal::logAttrAt;

namespace {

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

}  // namespace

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

}  // namespace ui
