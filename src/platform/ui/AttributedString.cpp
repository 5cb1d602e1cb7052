/*
 * Holds text as UTF-8 while counting positions in UTF-16 units, and lays attributes over ranges of
 * it. The free functions translate between the two measures by walking the text from its start.
 * Attribute changes are only appended as spans, never merged when added; attributesAt() replays
 * them in order, so a later span overrides an earlier one. runs() turns the overlapping spans into
 * consecutive, non-overlapping pieces.
 */
#include "platform/ui/AttributedString.h"

#include <algorithm>

namespace ui {

namespace {

// Length in bytes of the UTF-8 sequence led by `c`; stray continuation bytes count as one.
std::size_t sequenceLength(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

// A four-byte sequence encodes a code point above U+FFFF, which takes a surrogate pair in UTF-16;
// shorter ones take one unit.
std::size_t unitsOf(std::size_t bytes) {
  return bytes == 4 ? 2 : 1;
}

// Copies only the attributes that are set, so a colour laid over a font leaves the font in place.
void merge(TextAttributes& into, const TextAttributes& from) {
  if (from.font) into.font = from.font;
  if (from.color) into.color = from.color;
  if (from.lineSpacing) into.lineSpacing = from.lineSpacing;
  if (from.attachment) into.attachment = from.attachment;
}

}  // namespace

// Cut to the bytes left, so a truncated sequence at the end never reads past the text. It is zero
// only at or past the end, which keeps the loops that step by it moving.
std::size_t utf8CharacterLength(std::string_view text, std::size_t at) {
  return at < text.size() ? std::min(sequenceLength(static_cast<unsigned char>(text[at])), text.size() - at)
                          : 0;
}

char32_t utf8CodePointAt(std::string_view text, std::size_t at) {
  const std::size_t n = utf8CharacterLength(text, at);
  if (n == 0) return 0;
  const auto lead = static_cast<unsigned char>(text[at]);
  if (n == 1) return lead;
  // The mask strips the length bits from the lead byte. For 元 (E5 85 83) n is 3, the mask 0x0F
  // leaves 5, and six bits from each following byte give 0x145 and then 0x5143.
  char32_t cp = lead & (0xFF >> (n + 1));
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
  return cp;
}

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = utf8CharacterLength(text, i);
    units += unitsOf(n);
    i += n;
  }
  return units;
}

// A position past the end gives the text's size, and one inside a surrogate pair gives the offset
// after the whole character, so a character is never split.
std::size_t utf16ToByteOffset(std::string_view text, std::size_t position) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < text.size() && units < position) {
    std::size_t n = utf8CharacterLength(text, i);
    units += unitsOf(n);
    i += n;
  }
  return i;
}

std::string utf16Substring(std::string_view text, Range range) {
  std::size_t begin = utf16ToByteOffset(text, range.location);
  std::size_t end = utf16ToByteOffset(text, range.location + range.length);
  return std::string(text.substr(begin, end - begin));
}

std::string utf16Replace(std::string_view text, Range range, std::string_view replacement) {
  std::size_t begin = utf16ToByteOffset(text, range.location);
  std::size_t end = utf16ToByteOffset(text, range.location + range.length);
  std::string out(text.substr(0, begin));
  out += replacement;
  out += text.substr(end);
  return out;
}

AttributedString::AttributedString(std::string text, TextAttributes attributes)
    : text_(std::move(text)), length_(utf16Length(text_)) {
  if (attributes != TextAttributes{}) spans_.push_back({Range{0, length_}, attributes});
}

AttributedString AttributedString::attributedStringWithAttachment(std::shared_ptr<Image> image, Size bounds) {
  // Must read the image before it is moved from below. Bounds with either side positive are kept
  // as given.
  if (image && bounds.width <= 0 && bounds.height <= 0) bounds = image->size();
  TextAttributes attributes;
  attributes.attachment = TextAttachment{std::move(image), bounds};
  return AttributedString(kAttachmentCharacter, attributes);
}

// Clips the range to the text and drops it if nothing is left: on a text of length 5, {3, 10}
// becomes {3, 2}.
void AttributedString::addAttributes(const TextAttributes& attributes, Range range) {
  std::size_t begin = std::min(range.location, length_);
  std::size_t end = std::min(range.end(), length_);
  if (end <= begin) return;
  spans_.push_back({Range{begin, end - begin}, attributes});
}

void AttributedString::addFont(const Font& font, Range range) {
  TextAttributes a;
  a.font = font;
  addAttributes(a, range);
}
void AttributedString::addColor(const Color& color, Range range) {
  TextAttributes a;
  a.color = color;
  addAttributes(a, range);
}
void AttributedString::addLineSpacing(double spacing, Range range) {
  TextAttributes a;
  a.lineSpacing = spacing;
  addAttributes(a, range);
}

void AttributedString::append(const AttributedString& other) {
  // The old length, taken before it grows, is where the other string's spans begin.
  std::size_t shift = length_;
  text_ += other.text_;
  length_ += other.length_;
  for (const auto& s : other.spans_)
    spans_.push_back({Range{s.range.location + shift, s.range.length}, s.attributes});
}

TextAttributes AttributedString::attributesAt(std::size_t position) const {
  TextAttributes a;
  for (const auto& s : spans_)
    if (position >= s.range.location && position < s.range.end()) merge(a, s.attributes);
  return a;
}

// Cuts the text at both ends of every span; attributes cannot change between two cuts, so sampling
// the first position is enough. With length 10 and spans 2..6 and 4..8 the cuts are 0, 2, 4, 6, 8
// and 10, giving five pieces.
std::vector<AttributedString::Run> AttributedString::runs() const {
  std::vector<std::size_t> cuts{0, length_};
  for (const auto& s : spans_) {
    cuts.push_back(s.range.location);
    cuts.push_back(s.range.end());
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<Run> out;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    Range r{cuts[i], cuts[i + 1] - cuts[i]};
    if (r.length == 0) continue;
    TextAttributes a = attributesAt(r.location);
    // Neighbours that come out equal are joined, so a span that changes nothing does not split a
    // run.
    if (!out.empty() && out.back().attributes == a)
      out.back().range.length += r.length;
    else
      out.push_back({r, a});
  }
  return out;
}

}  // namespace ui
