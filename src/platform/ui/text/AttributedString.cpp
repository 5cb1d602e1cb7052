#include "platform/ui/text/AttributedString.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ui {

namespace {

// Length in bytes of the UTF-8 sequence led by `c`; stray continuation bytes count as one.
constexpr std::size_t sequenceLength(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

std::size_t unitsOf(std::size_t bytes) {
  return bytes == 4 ? 2 : 1;
}

// The same by table: the scans below run over whole texts at each key.
constexpr std::array<unsigned char, 256> kSequenceLength = [] {
  std::array<unsigned char, 256> lengths{};
  for (std::size_t c = 0; c < lengths.size(); ++c)
    lengths[c] = static_cast<unsigned char>(sequenceLength(static_cast<unsigned char>(c)));
  return lengths;
}();

bool eightAscii(const unsigned char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return (word & 0x8080808080808080ull) == 0;
}

// Sixteen bytes from a character's start, all whole sequences (the last may run on
// past them, and takes its bytes as the walk does, whatever they are): how far they and the rest of that
// last sequence reach, and their UTF-16 units. False where the bytes are not that (a stray or missing
// continuation byte, a byte no sequence starts with), which the walk by characters then takes one at a
// time. Chinese text walks a block at a time so.
#if defined(__SSE2__)
constexpr std::size_t kBlock = 16;

constexpr std::array<unsigned char, 256> kBitsSet = [] {
  std::array<unsigned char, 256> bits{};
  for (std::size_t b = 0; b < bits.size(); ++b)
    for (std::size_t v = b; v; v >>= 1) bits[b] = static_cast<unsigned char>(bits[b] + (v & 1));
  return bits;
}();

std::size_t bitsSet(std::uint32_t mask) {
  return kBitsSet[mask & 0xFF] + kBitsSet[(mask >> 8) & 0xFF] + kBitsSet[(mask >> 16) & 0xFF];
}

bool wholeSequences(const unsigned char* at, std::size_t left, std::size_t& bytes, std::size_t& units) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  // A bit for each byte whose bits under `mask` are `pattern`.
  const auto bytesLike = [&](unsigned char mask, unsigned char pattern) {
    const __m128i masked = _mm_and_si128(block, _mm_set1_epi8(static_cast<char>(mask)));
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(masked, _mm_set1_epi8(static_cast<char>(pattern)))));
  };
  if (bytesLike(0xF8, 0xF8)) return false;
  const std::uint32_t continuation = bytesLike(0xC0, 0x80);
  const std::uint32_t lead2 = bytesLike(0xE0, 0xC0);
  const std::uint32_t lead3 = bytesLike(0xF0, 0xE0);
  const std::uint32_t lead4 = bytesLike(0xF8, 0xF0);
  const std::uint32_t expected = ((lead2 | lead3 | lead4) << 1) | ((lead3 | lead4) << 2) | (lead4 << 3);
  if (continuation != (expected & 0xFFFF)) return false;
  // The last sequence's bytes past the block.
  const std::size_t more = bitsSet(expected >> 16);
  if (kBlock + more > left) return false;
  bytes = kBlock + more;
  units = kBlock - bitsSet(continuation) + bitsSet(lead4);
  return true;
}
#else
// Elsewhere the walk goes by characters only.
constexpr std::size_t kBlock = 16;

bool wholeSequences(const unsigned char*, std::size_t, std::size_t&, std::size_t&) {
  return false;
}
#endif

// From byte `i`, the characters up to `position` UTF-16 units (or the end); the units reached. `cut`
// tells whether the last character walked was cut short by the end of the text.
std::size_t scan(std::string_view text, std::size_t& i, std::size_t position, bool* cut = nullptr) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t units = 0;
  // Away from the end no sequence runs past it.
  while (i + 8 <= size && units < position) {
    if (position - units >= 8 && eightAscii(bytes + i)) {
      i += 8;
      units += 8;
      continue;
    }
    std::size_t blockBytes = 0, blockUnits = 0;
    if (position - units >= kBlock && i + kBlock <= size &&
        wholeSequences(bytes + i, size - i, blockBytes, blockUnits)) {
      i += blockBytes;
      units += blockUnits;
      continue;
    }
    const std::size_t n = kSequenceLength[bytes[i]];
    units += unitsOf(n);
    i += n;
  }
  while (i < size && units < position) {
    const std::size_t whole = kSequenceLength[bytes[i]];
    const std::size_t n = std::min<std::size_t>(whole, size - i);
    if (cut) *cut = n < whole;
    units += unitsOf(n);
    i += n;
  }
  return units;
}

// Where a UTF-16 range lies: its bytes, and the units walked to each of its ends.
struct Span {
  std::size_t begin = 0, end = 0;
  std::size_t unitsToBegin = 0, unitsToEnd = 0;
  bool cut = false;  // the walk to the end met a character cut short by the text's end
};

Span spanOf(std::string_view text, Range range) {
  Span span;
  std::size_t i = 0;
  span.unitsToBegin = scan(text, i, range.location, &span.cut);
  span.begin = i;
  const std::size_t target = range.location + range.length;
  span.unitsToEnd = span.unitsToBegin;
  if (span.unitsToBegin < target) span.unitsToEnd += scan(text, i, target - span.unitsToBegin, &span.cut);
  span.end = i;
  return span;
}

void merge(TextAttributes& into, const TextAttributes& from) {
  if (from.font) into.font = from.font;
  if (from.color) into.color = from.color;
  if (from.lineSpacing) into.lineSpacing = from.lineSpacing;
  if (from.attachment) into.attachment = from.attachment;
}

std::string spliced(std::string_view text, const Span& span, std::string_view replacement) {
  std::string out;
  out.reserve(span.begin + replacement.size() + (text.size() - span.end));
  out.append(text.substr(0, span.begin));
  out += replacement;
  out.append(text.substr(span.end));
  return out;
}

}  // namespace

std::size_t utf8CharacterLength(std::string_view text, std::size_t at) {
  return at < text.size() ? std::min(sequenceLength(static_cast<unsigned char>(text[at])), text.size() - at)
                          : 0;
}

char32_t utf8CodePointAt(std::string_view text, std::size_t at) {
  const std::size_t n = utf8CharacterLength(text, at);
  if (n == 0) return 0;
  const auto lead = static_cast<unsigned char>(text[at]);
  if (n == 1) return lead;
  char32_t cp = lead & (0xFF >> (n + 1));
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
  return cp;
}

std::size_t utf16Length(std::string_view text) {
  std::size_t i = 0;
  return scan(text, i, std::numeric_limits<std::size_t>::max());
}

std::size_t utf16ToByteOffset(std::string_view text, std::size_t position) {
  std::size_t i = 0;
  scan(text, i, position);
  return i;
}

std::string utf16Substring(std::string_view text, Range range) {
  const Span span = spanOf(text, range);
  return std::string(text.substr(span.begin, span.end - span.begin));
}

std::string utf16Replace(std::string_view text, Range range, std::string_view replacement) {
  return spliced(text, spanOf(text, range), replacement);
}

std::string utf16Replace(std::string_view text, Range range, std::string_view replacement,
                         std::size_t& length) {
  const Span span = spanOf(text, range);
  std::string out = spliced(text, span, replacement);
  // The walk from the range's end goes on as before; only a character cut short at the end of the
  // part before or of the replacement would run into what follows it now, and is walked again.
  std::size_t i = 0;
  bool replacementCut = false;
  const std::size_t added = scan(replacement, i, std::numeric_limits<std::size_t>::max(), &replacementCut);
  const bool beforeCut = span.cut && span.begin == text.size();
  if (replacementCut || beforeCut || span.unitsToEnd > length) {
    length = utf16Length(out);
  } else {
    length = length - (span.unitsToEnd - span.unitsToBegin) + added;
  }
  return out;
}

bool isUtf16Replacement(std::string_view result, std::string_view text, Range range,
                        std::string_view replacement) {
  const Span span = spanOf(text, range);
  const std::size_t tail = text.size() - span.end;
  return result.size() == span.begin + replacement.size() + tail &&
         result.substr(0, span.begin) == text.substr(0, span.begin) &&
         result.substr(span.begin, replacement.size()) == replacement &&
         result.substr(span.begin + replacement.size()) == text.substr(span.end);
}

AttributedString::AttributedString(std::string text, TextAttributes attributes)
    : text_(std::move(text)), length_(utf16Length(text_)) {
  if (attributes != TextAttributes{}) spans_.push_back({Range{0, length_}, attributes});
}

AttributedString AttributedString::attributedStringWithAttachment(std::shared_ptr<Image> image, Size bounds) {
  if (image && bounds.width <= 0 && bounds.height <= 0) bounds = image->size();
  TextAttributes attributes;
  attributes.attachment = TextAttachment{std::move(image), bounds};
  return AttributedString(kAttachmentCharacter, attributes);
}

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
    if (!out.empty() && out.back().attributes == a)
      out.back().range.length += r.length;
    else
      out.push_back({r, a});
  }
  return out;
}

}  // namespace ui
