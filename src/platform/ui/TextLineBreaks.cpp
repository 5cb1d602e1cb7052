/*
 * Finds line breaks in UTF-8 by looking only at the bytes around an offset, forwards or backwards,
 * so a caller need not scan from the start.
 */
#include "platform/ui/TextLineBreaks.h"

namespace ui {

namespace {
constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";
// Both separators share their first two bytes; the last one tells them apart.
constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";
}  // namespace

std::size_t lineBreakAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  const char c = text[at];
  if (c == '\n') return 1;
  if (c == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
  if (c != '\xE2') return 0;
  const std::string_view three = text.substr(at, 3);
  return three == kLineSeparator || three == kParagraphSeparator ? 3 : 0;
}

std::size_t lineBreakEndingAt(std::string_view text, std::size_t end) {
  if (end == 0 || end > text.size()) return 0;
  const char before = text[end - 1];
  if (before == '\n') return end >= 2 && text[end - 2] == '\r' ? 2 : 1;
  // Between the halves of a pair nothing ends: in "a\r\nb", end 2 gives 0 and end 3 gives 2.
  if (before == '\r') return end < text.size() && text[end] == '\n' ? 0 : 1;
  if (end < 3 || (before != '\xA8' && before != '\xA9')) return 0;
  const std::string_view three = text.substr(end - 3, 3);
  return three == kLineSeparator || three == kParagraphSeparator ? 3 : 0;
}

std::string withLineBreaksAsBlanks(std::string text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n' || text[at] == '\r') {
      text[at] = ' ';
    } else if (const std::size_t n = lineBreakAt(text, at); n == 3) {
      // Changing the last byte alone makes E2 80 A8 into E2 80 85, U+2005, with the length
      // unchanged.
      text[at + 2] = '\x85';
      at += 2;
    }
  }
  return text;
}

}  // namespace ui
