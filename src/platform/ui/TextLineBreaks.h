#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

// The line breaks of a text, one classifier for every piece that splits a text into lines or paragraphs:
// a line feed, a carriage return with or without its line feed (the two are one break), a line separator
// and a paragraph separator.

// Bytes of the line break that starts at byte `at`; 0 when none does.
std::size_t lineBreakAt(std::string_view text, std::size_t at);
// Bytes of the line break that ends at byte `end`; 0 when none does. A carriage return before its line
// feed ends nothing.
std::size_t lineBreakEndingAt(std::string_view text, std::size_t end);
// UTF-16 units of a line break of `bytes` bytes.
inline std::size_t lineBreakUnits(std::size_t bytes) {
  return bytes == 2 ? 2 : bytes == 0 ? 0 : 1;
}
// The breaks as blanks of as many bytes and UTF-16 units, so every position of the text is one of a
// single line: a space for a line feed or a carriage return, a four-per-em space for a separator.
std::string withLineBreaksAsBlanks(std::string text);

}  // namespace ui
