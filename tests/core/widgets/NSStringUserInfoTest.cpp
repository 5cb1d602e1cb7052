/*
 * Checks text helpers for personal details through tables of input and wanted result: identity
 * numbers, region codes, phone and mail formats, masking and substrings. The 18-character cases
 * with a wrong region or date carry a check character that fits, so the refusal comes from the
 * rule under test.
 */
#include "core/widgets/NSStringUserInfo.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/Clock.h"

#include "support/ManualClockTest.h"

namespace {

using namespace NSStringUserInfo;

// Invented numbers: a real region and birth date, a made-up sequence, and the computed check character.
constexpr const char* kValid18 = "110105199003071239";
// The check is the weighted sum of the first 17 digits modulo 11, looked up in 10X98765432: here
// 233 leaves 2, which is X, and kValid18's 190 leaves 3, which is 9.
constexpr const char* kValid18WithX = "44030419851231002X";

using NSStringUserInfoTest = support::ManualClockTest;

// A 15-digit number is widened by putting 19 before its two-digit year and appending the check:
// 110105900307123 becomes 110105 19900307 123 and then 9, which is kValid18.
TEST_F(NSStringUserInfoTest, ValidateIdCardChecksLengthRegionDateAndCheckCharacter) {
  struct Case {
    const char* number;
    bool want;
  } cases[] = {
      {kValid18, true},
      {kValid18WithX, true},
      {"110105199003071238", false},  // last character changed
      {"44030419851231002x", false},  // lower-case x where the check is X
      {"110105200002294567", true},   // 29 February of a leap year
      {"110105190002294560", false},  // 1900 was no leap year
      {"110105199002301231", false},  // 30 February, check character right
      {"100105199003071237", false},  // region 10 does not exist, check character right
      {"110105900307123", true},      // first generation: widened to 18 with a computed check
      {"100105900307123", false},
      {"110105900230123", false},
      {"11010519900307123", false},    // 17 characters
      {"1101051990030712", false},     // 16 characters
      {"1101051990030712391", false},  // 19 characters
      {"11010519900307A239", false},
      {"11010590030712A", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(validateIdCard(c.number), c.want) << c.number;
}

TEST(NSStringUserInfo, AreaCodeKnowsTheThirtyFiveRegions) {
  int known = 0;
  // Padding to two digits, 7 as 07, walks through all hundred codes, so the count catches a
  // wrongly added region that the lists below do not name.
  for (int code = 0; code < 100; ++code) {
    char text[3] = {static_cast<char>('0' + code / 10), static_cast<char>('0' + code % 10), 0};
    known += areaCode(text) ? 1 : 0;
  }
  EXPECT_EQ(known, 35);
  for (const char* code : {"11", "15", "46", "54", "65", "71", "81", "82", "91"})
    EXPECT_TRUE(areaCode(code)) << code;
  for (const char* code : {"10", "16", "24", "38", "47", "55", "66", "72", "83", "90", "1", "110", ""}) {
    EXPECT_FALSE(areaCode(code)) << code;
  }
}

// The phone mask keeps characters 0 to 2 and those from 7 on, the card mask 0 to 3 and those from
// 14 on. The run of stars has a fixed length, so 13812 gets four stars though just two characters
// are hidden.
TEST(NSStringUserInfo, MasksTheMiddleAndLeavesShortTextsAlone) {
  struct Case {
    std::string (*mask)(std::string_view);
    const char* text;
    const char* want;
  } cases[] = {
      {phoneNumToAsterisk, "13812345678", "138****5678"},
      {phoneNumToAsterisk, "13812", "138****"},
      {phoneNumToAsterisk, "138", "138"},
      {phoneNumToAsterisk, "", ""},
      {idCardToAsterisk, kValid18, "1101**********1239"},
      {idCardToAsterisk, "11010519", "1101**********"},
      {idCardToAsterisk, "1101", "1101"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.mask(c.text), c.want) << c.text;
}

TEST(NSStringUserInfo, ValidateMobileAcceptsThe13And15And18Ranges) {
  struct Case {
    const char* text;
    bool want;
  } cases[] = {
      {"13012345678", true},  {"13912345678", true},  {"15012345678", true}, {"15312345678", true},
      {"15412345678", false}, {"15912345678", true},  {"18012345678", true}, {"18912345678", true},
      {"17012345678", false}, {"14712345678", false}, {"1391234567", false}, {"139123456789", false},
      {"1391234567a", false}, {"23912345678", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(validateMobile(c.text), c.want) << c.text;
}

TEST(NSStringUserInfo, ValidateEmailUsesTheAddressPattern) {
  EXPECT_TRUE(validateEmail("name@example.com"));
  EXPECT_FALSE(validateEmail("name@example"));
}

// Positions count characters, not UTF-8 bytes, and the range is cut to the text: location -1 with
// length 2 covers -1 and 0, so only the first character of 138 comes back.
TEST(NSStringUserInfo, RangeTakesWhatIsThere) {
  struct Case {
    const char* text;
    std::ptrdiff_t location;
    std::ptrdiff_t length;
    const char* want;
  } cases[] = {
      {"13812345678", 3, 4, "1234"},
      {"13812345678", 0, 11, "13812345678"},
      {"13812345678", 8, 10, "678"},
      {"138", 5, 2, ""},
      {"138", -1, 2, "1"},
      {"中文姓名", 1, 2, "文姓"},
      {"abc", 1, -1, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(getStringWithRangeValue1Value2(c.text, c.location, c.length), c.want)
        << c.text << " " << c.location;
  }
}

}  // namespace
