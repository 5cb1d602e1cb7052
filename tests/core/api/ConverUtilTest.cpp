/*
 * Pins down the conversions between bytes and hex text and the Base64 form with its extra blanks.
 * The two hex readers differ in strictness: hexStrToNSData takes what it can, while
 * parseHexToByteArray gives no value for bad input. The hex writers differ too, in letter case and
 * in how they find the end of the data.
 */
#include "core/api/ConverUtil.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

std::string repeat(std::string_view part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

TEST(ConverUtil, NSDataToHexStringWritesUpperCasePairs) {
  EXPECT_EQ(ConverUtil::NSDataToHexString(std::nullopt), std::nullopt);
  EXPECT_EQ(ConverUtil::NSDataToHexString(""), "");
  // The length is passed because the leading zero byte would otherwise end the string at once.
  EXPECT_EQ(ConverUtil::NSDataToHexString(std::string("\x00\x0f\xab\xff", 4)), "000FABFF");
}

TEST(ConverUtil, HexStrToNSDataReadsPairsFromTheStart) {
  struct Case {
    const char* text;
    std::string want;
  } cases[] = {
      {"", ""},
      {"A", ""},
      {"0aFF", "\x0a\xff"},
      {"0aF", "\x0a"},               // a trailing single character is ignored
      {"1G", "\x01"},                // leading hex digits of the pair
      {"G1", std::string("\0", 1)},  // no leading hex digit reads as 0
  };
  for (const auto& c : cases) EXPECT_EQ(ConverUtil::hexStrToNSData(c.text), c.want) << c.text;
}

// Fifteen groups are 45 bytes, or 60 characters, and then comes the blank. Only whole groups
// count: 44 bytes end in a padded fifteenth group and get none, while 90 bytes get two, the second
// at the very end.
TEST(ConverUtil, Base64EncodingPutsABlankAfterEveryFifteenthWholeGroup) {
  struct Case {
    std::string data;
    std::string want;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xfb\xff\xbf", 3), "+/+/"},
      {repeat("abc", 14) + "ab", repeat("YWJj", 14) + "YWI="},
      // The blank follows the fifteenth group also when it is the last whole one.
      {repeat("abc", 15), repeat("YWJj", 15) + " "},
      {repeat("abc", 15) + "d", repeat("YWJj", 15) + " ZA=="},
      {repeat("abc", 16), repeat("YWJj", 15) + " YWJj"},
      {repeat("abc", 30), repeat(repeat("YWJj", 15) + " ", 2)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ConverUtil::base64Encoding(c.data), c.want) << c.data.size() << " bytes";
}

TEST(ConverUtil, ByteHexStringsStopAtTheFirstZeroByte) {
  // Both functions get a bare pointer without a length, so the FF behind the zero byte is never
  // reached.
  const char bytes[] = "\x01\xab\x7f\0\xff";
  EXPECT_EQ(ConverUtil::parseByte2HexString(bytes), "01ab7f");
  EXPECT_EQ(ConverUtil::parseByteArray2HexString(bytes), "01AB7F");
  EXPECT_EQ(ConverUtil::parseByte2HexString(""), "");
  EXPECT_EQ(ConverUtil::parseByte2HexString(nullptr), "");
  EXPECT_EQ(ConverUtil::parseByteArray2HexString(nullptr), "");
}

// An odd length or a character that is no hex digit, in either place of a pair, voids the whole
// result instead of cutting it short.
TEST(ConverUtil, ParseHexToByteArrayReadsEachDigitInEitherCase) {
  struct Case {
    const char* text;
    std::optional<std::string> want;
  } cases[] = {
      {"", ""},       {"0aFf", "\x0a\xff"},  {"aB", "\xab"},       {"Ab", "\xab"},
      {"09", "\x09"}, {"abc", std::nullopt}, {"0g", std::nullopt}, {"G0", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ConverUtil::parseHexToByteArray(c.text), c.want) << c.text;
}

}  // namespace
