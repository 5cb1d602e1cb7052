/*
 * Pins down the text checks and the MD5 digest with tables of inputs. The checks take the text as
 * it stands: nothing is trimmed before matching, and text outside ASCII or not valid UTF-8 gets a
 * plain answer too.
 */
#include "core/api/NSStringTarvo.h"

#include <gtest/gtest.h>

namespace {

// Empty text counts as blank, and so do the ideographic space, the no-break space and the line
// separator. A stray byte that is not UTF-8 counts as content.
TEST(NSStringTarvo, IsBlankForOnlySpacesAndLineBreaks) {
  struct Case {
    const char* text;
    bool want;
  } cases[] = {
      {"", true},     {" ", true},  {" \t\r\n", true}, {"\u3000\u00a0", true}, {"\u2028", true},
      {" a ", false}, {"0", false}, {"\xff", false},   {"\u3000中", false},
  };
  for (const auto& c : cases) EXPECT_EQ(NSStringTarvo::isBlank(c.text), c.want) << c.text;
}

TEST(NSStringTarvo, IsEmptyOnlyForNoCharacters) {
  EXPECT_TRUE(NSStringTarvo::isEmpty(""));
  EXPECT_FALSE(NSStringTarvo::isEmpty(" "));
}

// 中 goes in as its three UTF-8 bytes; a digest over its GB 18030 bytes would differ. Empty text
// has a digest as well.
TEST(NSStringTarvo, Md5IsLowerCaseHexOfTheUtf8Bytes) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"中", "aed1dfbc31703955e64806b799b67645"},
  };
  for (const auto& c : cases) EXPECT_EQ(NSStringTarvo::md5(c.text), c.want) << c.text;
}

// The part after the last dot must be two to four letters, so cn and info pass while c, abcde and
// c1 fail. A space at either end fails the match.
TEST(NSStringTarvo, IsEmailMatchesTheWholeText) {
  struct Case {
    const char* text;
    bool want;
  } cases[] = {
      {"a@b.cn", true},
      {"first.last+tag%x_y-z@mail.example.info", true},
      {"A1@sub-domain.EXAMPLE.Com", true},
      {"a@b.c", false},      // one-letter top-level part
      {"a@b.abcde", false},  // five letters
      {"a@.cn", false},      // nothing before the last dot
      {"a@b.c1", false},
      {"@b.cn", false},
      {"a@b@c.cn", false},
      {"a b@c.cn", false},
      {" a@b.cn", false},
      {"a@b.cn ", false},
      {"用户@b.cn", false},
      {"a@b..cn", true},  // the domain part allows any run of dots before the last one
      {"a@b", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(NSStringTarvo::isEmail(c.text), c.want) << c.text;
}

// Eleven characters in all: ten or twelve digits fail, as does a first digit other than 1.
TEST(NSStringTarvo, IsPhoneWantsOneAndTenDigits) {
  struct Case {
    const char* text;
    bool want;
  } cases[] = {
      {"13800000000", true},   {"19912345678", true},  {"23800000000", false},  {"1380000000", false},
      {"138000000000", false}, {"1380000000a", false}, {" 13800000000", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(NSStringTarvo::isPhone(c.text), c.want) << c.text;
}

}  // namespace
