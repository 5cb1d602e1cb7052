#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

// The line breaks of a text, one classifier for every piece that splits a text into lines or paragraphs
// and for every input that takes a text as one line: a line feed, a carriage return with or without its
// line feed (the two are one break), a vertical tab, a next line (U+0085), a line separator and a
// paragraph separator.

// Bytes of the line break that starts at byte `at`; 0 when none does.
std::size_t lineBreakAt(std::string_view text, std::size_t at);
// Bytes of the line break that ends at byte `end`; 0 when none does. A carriage return before its line
// feed ends nothing.
std::size_t lineBreakEndingAt(std::string_view text, std::size_t end);
// UTF-16 units of the line break that starts at byte `at`: two for a carriage return with its line feed,
// one for any other, 0 when none starts there.
std::size_t lineBreakUnits(std::string_view text, std::size_t at);
// The breaks as blanks of as many bytes and UTF-16 units, so every position of the text is one of a
// single line: a space for a one-byte break, a no-break space for a next line, a four-per-em space for a
// separator.
std::string withLineBreaksAsBlanks(std::string text);
// A text for an input of one line, as the person who copied a line with its break meant it: the breaks
// at its ends go, each break inside becomes one space, and so does a tab.
std::string asOneLine(std::string_view text);

}  // namespace ui
