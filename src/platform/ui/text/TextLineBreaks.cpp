/*
 * Recognises line breaks in UTF-8 text, forward from a byte or backward from one, and rewrites
 * texts so that no break is left. Both directions must accept the same sequences, since asOneLine
 * trims the front with one and the end with the other. A length of 0 means no break and is what
 * stops those trimming loops, also once the text is used up.
 */
#include "platform/ui/text/TextLineBreaks.h"

namespace ui {

namespace {
constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";
constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";
constexpr std::string_view kNextLine = "\xC2\x85";
}  // namespace

std::size_t lineBreakAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  const char c = text[at];
  if (c == '\n' || c == '\v') return 1;
  if (c == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
  if (c == '\xC2') return text.substr(at, 2) == kNextLine ? 2 : 0;
  if (c != '\xE2') return 0;
  // Near the end substr gives fewer bytes, so a sequence cut short compares unequal and is no
  // break.
  const std::string_view three = text.substr(at, 3);
  return three == kLineSeparator || three == kParagraphSeparator ? 3 : 0;
}

std::size_t lineBreakEndingAt(std::string_view text, std::size_t end) {
  if (end == 0 || end > text.size()) return 0;
  const char before = text[end - 1];
  if (before == '\n') return end >= 2 && text[end - 2] == '\r' ? 2 : 1;
  if (before == '\r') return end < text.size() && text[end] == '\n' ? 0 : 1;
  if (before == '\v') return 1;
  if (before == '\x85' && end >= 2 && text.substr(end - 2, 2) == kNextLine) return 2;
  if (end < 3 || (before != '\xA8' && before != '\xA9')) return 0;
  const std::string_view three = text.substr(end - 3, 3);
  return three == kLineSeparator || three == kParagraphSeparator ? 3 : 0;
}

std::size_t lineBreakUnits(std::string_view text, std::size_t at) {
  const std::size_t bytes = lineBreakAt(text, at);
  // Two bytes alone do not mean two units: a next line also has two but is one unit, hence the
  // look at the first byte.
  return bytes == 0 ? 0 : text[at] == '\r' && bytes == 2 ? 2 : 1;
}

std::string withLineBreaksAsBlanks(std::string text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n' || text[at] == '\r' || text[at] == '\v') {
      text[at] = ' ';
    } else if (const std::size_t n = lineBreakAt(text, at); n == 3) {
      // Only the last byte changes, E2 80 A8 to E2 80 85, so length and units stay.
      text[at + 2] = '\x85';
      at += 2;
    } else if (n == 2) {
      text[at + 1] = '\xA0';
      at += 1;
    }
  }
  return text;
}

std::string asOneLine(std::string_view text) {
  std::size_t from = 0;
  while (const std::size_t n = lineBreakAt(text, from)) from += n;
  std::size_t to = text.size();
  while (const std::size_t n = lineBreakEndingAt(text, to)) to -= n;
  std::string line;
  // A text of breaks alone crosses over: "\n\n" gives from 2 and to 0, and the subtraction below
  // would wrap.
  if (to <= from) return line;
  line.reserve(to - from);
  for (std::size_t at = from; at < to;) {
    if (const std::size_t n = lineBreakAt(text, at)) {
      line += ' ';
      at += n;
    } else {
      line += text[at] == '\t' ? ' ' : text[at];
      ++at;
    }
  }
  return line;
}

}  // namespace ui
