#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Text encodings and positions. Texts are UTF-8 in the program; the server's older forms want GB18030,
// and positions in a text count as the phone platform counts them, in UTF-16 units.
namespace base {

// Nothing when the input is not valid in its encoding.
std::optional<std::string> toGB18030(std::string_view utf8);
std::optional<std::string> fromGB18030(std::string_view bytes);

// Every byte but letters, digits and "-._~" as %XX (upper-case hex): a value inside a query.
std::string percentEncode(std::string_view utf8);
// The same, appended to `out`.
void appendPercentEncoded(std::string& out, std::string_view utf8);
// Nothing when a "%" is not followed by two hex digits. "+" stays "+".
std::optional<std::string> percentDecode(std::string_view text);
// Leaves the characters an address may hold as they are (letters, digits, "-_.!~*'()" and
// ";/?:@&=+$,#") and writes every other byte as %XX, "%" itself included: a whole address from text.
std::string escapeRFC2396(std::string_view text);

// Length in UTF-16 units: a character beyond U+FFFF counts 2. A byte that is not valid UTF-8 counts 1.
std::size_t nsLength(std::string_view utf8);
// The units from `from` on, at most `length` of them, of the part of that range that lies inside the
// text: a range reaching past either end takes what is there, possibly nothing. A character of two
// units cut by either end of the range is left out, as half of it cannot be written in UTF-8.
std::string nsSubstring(std::string_view utf8, std::ptrdiff_t from, std::ptrdiff_t length);
// From `from` to the end.
std::string nsSubstring(std::string_view utf8, std::ptrdiff_t from);
// Characters (code points; a byte that is not valid UTF-8 counts 1), and offsets counted in characters
// and in UTF-16 units one into the other, as the desktop's accessibility bus counts the first. An offset
// past the end gives the end.
std::size_t characterCount(std::string_view utf8);
std::size_t nsOffsetOfCharacter(std::string_view utf8, std::size_t characters);
std::size_t characterOffsetOfNs(std::string_view utf8, std::size_t units);

// The text fit for one line of a terminal or the log: control characters (C0, DEL and the C1 range,
// NUL included), the bidirectional controls and the line and paragraph separators become "?", so a name
// from a file or a folder can neither break the line, steer the terminal nor show its text reordered.
std::string printable(std::string_view text);

}  // namespace base
