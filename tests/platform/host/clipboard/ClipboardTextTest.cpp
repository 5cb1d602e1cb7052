#include "platform/host/clipboard/ClipboardText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

std::size_t charactersOf(const std::string& utf8) {
  std::size_t count = 0;
  for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
  return count;
}

// The text as it arrives in parts of `part` bytes.
ClipboardText::Text read(const std::string& bytes, std::size_t part = 1000) {
  ClipboardText text;
  for (std::size_t at = 0; at < bytes.size(); at += part) {
    if (!text.append(bytes.data() + at, std::min(part, bytes.size() - at))) break;
  }
  return text.finish();
}

TEST(ClipboardText, BytesThatAreNoUtf8StandAsTheReplacementCharacter) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"valid", "青岚 café 😀", "青岚 café 😀"},
      {"a stray byte",
       "a\xFF"
       "b",
       "a\uFFFDb"},
      {"an overlong slash", "\xC0\xAF", "\uFFFD\uFFFD"},
      {"a surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"a character cut short", "a\xE4\xBD", "a\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::size_t part : {std::size_t{1}, c.bytes.size()}) {
      const auto got = read(c.bytes, part);
      EXPECT_EQ(got.text, c.want);
      EXPECT_EQ(got.leftOut, 0u);
    }
  }
}

// 65,536 characters are kept, whatever their bytes; the rest is counted, in characters.
TEST(ClipboardText, ALongTextKeepsItsFirstCharactersAndCountsTheRest) {
  struct Case {
    const char* what;
    std::string character;
    std::size_t count;
    std::size_t keptCharacters;
  };
  const std::vector<Case> cases = {
      {"ASCII", "a", 70000, ClipboardText::kMaxKept},
      {"Chinese", "你", 70000, ClipboardText::kMaxKept},
      {"Chinese, just the bound", "你", ClipboardText::kMaxKept, ClipboardText::kMaxKept},
      {"four-byte", "\xF0\x9F\x98\x80", 66000, ClipboardText::kMaxKept},
      {"stray bytes, each a character", "\x80", 70000, ClipboardText::kMaxKept},
      {"short", "你", 100, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes;
    for (std::size_t i = 0; i < c.count; ++i) bytes += c.character;
    for (std::size_t part : {std::size_t{1000}, std::size_t{4093}, bytes.size()}) {
      const auto got = read(bytes, part);
      EXPECT_EQ(charactersOf(got.text), c.keptCharacters) << part;
      EXPECT_EQ(got.leftOut, c.count - c.keptCharacters) << part;
      EXPECT_EQ(got.text.find("\uFFFD") == std::string::npos, c.character != "\x80")
          << "no character is cut in two; part " << part;
    }
  }
}

// A NUL is no character an input holds: it is taken out and counted, and the text goes on after it.
TEST(ClipboardText, NulsAreTakenOutAndCounted) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* want;
    std::size_t nuls;
  };
  const std::vector<Case> cases = {
      {"one inside", std::string("ab\0cd", 5), "abcd", 1},
      {"at the start and the end", std::string("\0青岚\0", 8), "青岚", 2},
      {"nothing but", std::string(3, '\0'), "", 3},
      {"none", "abc", "abc", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::size_t part : {std::size_t{1}, c.bytes.size()}) {
      const auto got = read(c.bytes, part);
      EXPECT_EQ(got.text, c.want);
      EXPECT_EQ(got.nuls, c.nuls);
      EXPECT_EQ(got.leftOut, 0u);
    }
  }
}

// Whatever the owner sends, what is held stays near the characters kept; past the counting bound no more
// is wanted.
TEST(ClipboardText, WhatIsHeldAndCountedIsBounded) {
  ClipboardText text;
  const std::string part(1024 * 1024, 'a');
  std::size_t parts = 0;
  while (text.append(part.data(), part.size()) && parts < 1000) ++parts;
  EXPECT_EQ(parts, ClipboardText::kMaxCounted / part.size())
      << "the part that reached the bound wanted no more";
  EXPECT_TRUE(text.isFull());
  const auto got = text.finish(false);
  EXPECT_EQ(got.text.size(), ClipboardText::kMaxKept);
  EXPECT_EQ(got.leftOut, ClipboardText::kMaxCounted);
  EXPECT_TRUE(got.moreLeftOut);
  // A text handed over whole is counted as far as the bound too.
  ClipboardText whole;
  const std::string huge(ClipboardText::kMaxCounted + 1000 * 1000, 'b');
  EXPECT_FALSE(whole.append(huge.data(), huge.size()));
  EXPECT_EQ(whole.finish().leftOut, ClipboardText::kMaxCounted);
}

}  // namespace
}  // namespace host
