/*
 * Checks the text helpers: GB18030 and percent encoding in both directions, counting and cutting
 * UTF-8 strings in UTF-16 units, and masking control characters. Most tests walk a table of inputs
 * and expected results and print the failing input. Malformed input is part of the contract: the
 * converters and percentDecode return no value for it, while the counting functions take a stray
 * byte as one unit.
 */
#include "platform/base/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

// The loop variable is unsigned because bytes from 0x80 up could otherwise be negative and index
// outside the digits. Example: 0xd6 gives digits 13 and 6, written "d6".
std::string hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 0x0F];
  }
  return out;
}

TEST(Text, GB18030ConvertsBothWaysIncludingFourByteCharacters) {
  struct Case {
    const char* utf8;
    const char* gbHex;
  } cases[] = {
      {"", ""},
      {"abc 123", "61626320313233"},
      {"中文", "d6d0cec4"},
      {"借款100元", "bde8bfee313030d4aa"},
      {"€", "a2e3"},
      {"é", "a8a6"},
      {"😀", "9439fc36"},  // beyond U+FFFF: four bytes
  };
  for (const auto& c : cases) {
    auto gb = toGB18030(c.utf8);
    // Stops the test here on a failed conversion, since the next line dereferences the result.
    ASSERT_TRUE(gb.has_value()) << c.utf8;
    EXPECT_EQ(hex(*gb), c.gbHex) << c.utf8;
    auto back = fromGB18030(*gb);
    ASSERT_TRUE(back.has_value()) << c.utf8;
    EXPECT_EQ(*back, c.utf8);
  }
}

TEST(Text, GB18030ConvertsLongTexts) {
  std::string utf8;
  for (int i = 0; i < 500; ++i) utf8 += "借款ß😀";
  auto gb = toGB18030(utf8);
  ASSERT_TRUE(gb.has_value());
  // Each repeat takes 2 bytes for each of the two Chinese characters and 4 each for ß and the
  // emoji: 12 bytes, 6000 in all.
  EXPECT_EQ(gb->size(), 500u * (2 + 2 + 4 + 4));
  EXPECT_EQ(fromGB18030(*gb), std::optional<std::string>(utf8));
}

TEST(Text, GB18030RefusesInvalidInput) {
  // In turn: a byte that can't occur in UTF-8, a three-byte character cut after two bytes, and an
  // encoded surrogate.
  for (const char* badUtf8 : {"\xff", "ab\xe4\xb8", "\xed\xa0\x80" /* a surrogate */}) {
    EXPECT_FALSE(toGB18030(badUtf8).has_value()) << hex(badUtf8);
  }
  // A lead byte without its second byte, a four-byte character cut after three, and a pair outside
  // the encoding.
  for (const char* badGb : {"\xd6", "ab\x94\x39\xfc", "\xff\xff"}) {
    EXPECT_FALSE(fromGB18030(badGb).has_value()) << hex(badGb);
  }
}

TEST(Text, PercentEncodeKeepsOnlyUnreservedCharacters) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"+&=/?#%", "%2B%26%3D%2F%3F%23%25"},
      {"中", "%E4%B8%AD"},
      {"😀", "%F0%9F%98%80"},
      {"!*'()", "%21%2A%27%28%29"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percentEncode(c.in), c.want) << c.in;
    // Decoding must give back the exact input, for the reserved characters as well as for
    // multi-byte text.
    EXPECT_EQ(percentDecode(c.want), std::optional<std::string>(c.in)) << c.want;
  }
}

TEST(Text, PercentDecodeAcceptsEitherCaseAndRefusesMalformedEscapes) {
  EXPECT_EQ(percentDecode("%e4%b8%AD"), std::optional<std::string>("中"));
  // A plus stays a plus: this is percent decoding, not form decoding, where it would mean a space.
  EXPECT_EQ(percentDecode("a+b"), std::optional<std::string>("a+b"));
  // Escapes cut short, and a non-digit in either place. In "%%41" the first percent is malformed,
  // so the valid escape after it does not rescue the string.
  for (const char* bad : {"%", "%4", "abc%2", "%G1", "%1G", "%%41"}) {
    EXPECT_EQ(percentDecode(bad), std::nullopt) << bad;
  }
}

TEST(Text, EscapeRFC2396LeavesAddressCharactersAlone) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"http://h.example:80/a/b?x=1&y=2;z=$,+@#frag", "http://h.example:80/a/b?x=1&y=2;z=$,+@#frag"},
      {"-_.!~*'()", "-_.!~*'()"},
      {"a b", "a%20b"},
      {"100%", "100%25"},
      {"/news?title=借 款", "/news?title=%E5%80%9F%20%E6%AC%BE"},
      {"[]{}|\\^`\"<>", "%5B%5D%7B%7D%7C%5C%5E%60%22%3C%3E"},
      {"\n\t", "%0A%09"},
  };
  // Unlike percentEncode, this keeps delimiters such as : / ? & = and #, so a whole address can be
  // passed; spaces, square brackets and non-ASCII text are still escaped.
  for (const auto& c : cases) EXPECT_EQ(escapeRFC2396(c.in), c.want) << c.in;
}

TEST(Text, NsLengthCountsUtf16Units) {
  struct Case {
    const char* in;
    std::size_t want;
  } cases[] = {
      {"", 0}, {"abc", 3}, {"中文", 2}, {"😀", 2}, {"a😀中 ", 5}, {"\xff", 1}, {"a\xe4\xb8", 3},
  };
  // "a😀中 " counts 1 + 2 + 1 + 1 = 5, the emoji being a surrogate pair. The character cut after two
  // bytes counts one for each byte, so with its "a" it gives 3.
  for (const auto& c : cases) EXPECT_EQ(nsLength(c.in), c.want) << c.in;
}

TEST(Text, NsSubstringTakesWhatIsThere) {
  struct Case {
    const char* text;
    // Signed, because callers may compute a start or a length that falls below zero.
    std::ptrdiff_t from;
    std::ptrdiff_t length;
    const char* want;
  } cases[] = {
      {"13800138000", 0, 3, "138"},
      {"13800138000", 7, 4, "8000"},
      {"138", 0, 11, "138"},  // the first 11 characters of a short text
      {"138", 5, 2, ""},      // from past the end
      {"ab", 0, 2 - 3, ""},   // without its last three characters
      {"abcdef", 0, 6 - 3, "abc"},
      {"abc", -1, 3, "ab"},  // a range starting before the text keeps its end
      {"中文字符", 1, 2, "文字"},
      {"中文 字符", 2, 100, " 字符"},
      {"a😀b", 0, 2, "a"},  // the pair cut by the end is left out
      {"a😀b", 1, 2, "😀"},
      {"a😀b", 2, 2, "b"},  // the pair cut by the start is left out
      {"a😀b", 0, 4, "a😀b"},
      {"abc", 1, 0, ""},
      {"abc", 1, -2, ""},
      {"abc", 1, PTRDIFF_MAX, "bc"},
  };
  // From -1 with length 3 the range ends at unit 2, so "abc" gives "ab". In "a😀b" the emoji fills
  // units 1 and 2; a range ending at 2 would halve it and gives just "a". The PTRDIFF_MAX row
  // would overflow if start and length were simply added.
  for (const auto& c : cases) {
    EXPECT_EQ(nsSubstring(c.text, c.from, c.length), c.want)
        << c.text << " from " << c.from << " length " << c.length;
  }
}

TEST(Text, NsSubstringFromRunsToTheEnd) {
  EXPECT_EQ(nsSubstring("中文字符", 2), "字符");
  EXPECT_EQ(nsSubstring("abc", -5), "abc");
  EXPECT_EQ(nsSubstring("abc", 3), "");
  EXPECT_EQ(nsSubstring("abc", 9), "");
  // Unit 1 is the second half of the emoji, so the result begins after the pair.
  EXPECT_EQ(nsSubstring("😀x", 1), "x");
}

TEST(Text, PrintableTurnsEveryControlCharacterIntoAQuestionMarkAndKeepsTheRest) {
  struct Case {
    // A std::string and not a char pointer, because one row contains a zero byte that would end a
    // C string early.
    std::string text;
    std::string want;
  };
  // A control character gives one question mark however many bytes it takes: the two bytes of
  // U+009B become a single "?". An incomplete sequence is kept as it is. The split literal stops
  // the hex escape from swallowing the digits of "31m".
  const Case cases[] = {
      {"servce_hotline", "servce_hotline"},
      {"青岚 key", "青岚 key"},
      {"\x1b[2J\x1b]0;title\x07", "?[2J?]0;title?"},
      {std::string("a\0b", 3), "a?b"},
      {"line\nbreak\r\t", "line?break??"},
      {"del\x7f", "del?"},
      {"c1 \xc2\x9b"
       "31m \xc2\x80",
       "c1 ?31m ?"},
      {"\xc2\xa0nbsp \xc3\xa9", "\xc2\xa0nbsp \xc3\xa9"},  // U+00A0 and é are no controls
      {"cut \xc2", "cut \xc2"},
      // Bidirectional controls and separators: "key\u202Egnp.exe" must not show as "keyexe.png".
      {"key\u202egnp.exe", "key?gnp.exe"},
      {"\u202a\u202b\u202c\u202d \u2066\u2067\u2068\u2069 \u200e\u200f\u061c", "???? ???? ???"},
      {"line\u2028sep\u2029", "line?sep?"},
      // Their neighbours are ordinary text: U+2027, U+202F, U+2065 (unassigned), U+206A, U+2010, U+061B.
      {"\u2027\u202f\u2065\u206a\u2010\u061b", "\u2027\u202f\u2065\u206a\u2010\u061b"},
      {"cut \xe2\x80", "cut \xe2\x80"},
  };
  // PrintToString escapes the text, so a failing row does not send raw control characters to the
  // terminal.
  for (const auto& c : cases) EXPECT_EQ(printable(c.text), c.want) << testing::PrintToString(c.text);
}

TEST(Text, CharacterAndUtf16OffsetsMapOneIntoTheOtherAcrossWideCharactersAndStrayBytes) {
  struct Case {
    std::string text;
    std::size_t characters;  // an offset in characters
    std::size_t units;       // the same offset in UTF-16 units
  };
  // "a青😀b": 1 + 1 + 2 + 1 units; a stray byte counts one of each.
  const std::string mixed = "a\u9752\U0001F600b";
  // After "a", "青" and the emoji, character offset 3 is unit 1 + 1 + 2 = 4. Unit 3 has no row
  // because it lies inside the pair and matches no character offset.
  const Case cases[] = {
      {mixed, 0, 0}, {mixed, 1, 1}, {mixed, 2, 2}, {mixed, 3, 4}, {mixed, 4, 5}, {"x\xffy", 2, 2}, {"", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nsOffsetOfCharacter(c.text, c.characters), c.units) << testing::PrintToString(c.text);
    EXPECT_EQ(characterOffsetOfNs(c.text, c.units), c.characters) << testing::PrintToString(c.text);
  }
  // Four characters, although the same text has five UTF-16 units.
  EXPECT_EQ(characterCount(mixed), 4u);
  EXPECT_EQ(characterCount("x\xffy"), 3u);
  // Past the end: the end.
  EXPECT_EQ(nsOffsetOfCharacter(mixed, 99), 5u);
  EXPECT_EQ(characterOffsetOfNs(mixed, 99), 4u);
}

}  // namespace
}  // namespace base
