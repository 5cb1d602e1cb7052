/*
 * Checks how clipboard bytes that arrive in parts are turned into UTF-8 under two bounds, one on
 * what is kept and a larger one on what is counted. A reader is made for a format, fed through
 * append() until the bytes end or it wants no more, and closed with finish(), which gives the text
 * and the number of characters left out. The time limit is tested apart, on plain numbers.
 */
#include "platform/host/ClipboardText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

// Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 continue a character: "你" is
// three bytes and counts once.
std::size_t charactersOf(const std::string& utf8) {
  std::size_t count = 0;
  for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
  return count;
}

// The text as it arrives in parts of `part` bytes.
ClipboardText::Text read(const std::string& format, const std::string& bytes, std::size_t part = 1000) {
  ClipboardText text(format);
  for (std::size_t at = 0; at < bytes.size(); at += part) {
    if (!text.append(bytes.data() + at, std::min(part, bytes.size() - at))) break;
  }
  return text.finish();
}

TEST(ClipboardText, EachFormatAnOwnerOffersBecomesUtf8) {
  struct Case {
    const char* format;
    std::string bytes;
    const char* want;
  };
  // Plain text without a charset is read as UTF-8 when it is valid and as Latin-1 otherwise: a
  // lone E9 gives é. The UTF-16 bytes need an explicit length, as a C string would end at the
  // first zero.
  const std::vector<Case> cases = {
      {"text/plain;charset=utf-8", "青岚 café", "青岚 café"},
      {"UTF8_STRING", "青岚", "青岚"},
      {"STRING", "caf\xE9", "café"},
      {"text/plain;charset=ISO-8859-1", "caf\xE9", "café"},
      {"text/plain", "青岚", "青岚"},
      {"text/plain", "caf\xE9", "café"},
      {"COMPOUND_TEXT", "caf\xE9", "café"},
      {"TEXT", "plain", "plain"},
      {"text/plain;charset=GBK", "\xC4\xE3\xBA\xC3", "你好"},
      {"text/plain;charset=\"gb18030\"", "\xC4\xE3\xBA\xC3", "你好"},
      {"text/plain;charset=utf-16le", std::string("h\0i\0", 4), "hi"},
      // Bytes that are no character of the charset stand as the replacement character.
      {"text/plain;charset=utf-8",
       "a\xFF"
       "b\xC0\xAF",
       "a\uFFFDb\uFFFD\uFFFD"},
      {"text/plain;charset=utf-8", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    // Parts of one byte split every character of several bytes, so the reader has to carry an
    // unfinished one over to the next append().
    const auto got = read(c.format, c.bytes, 1);
    EXPECT_EQ(got.text, c.want);
    EXPECT_EQ(got.leftOut, 0u);
  }
}

// 64 KiB are kept, cut between characters; the rest is counted, in characters.
TEST(ClipboardText, ALongTextKeepsItsStartAndCountsTheRest) {
  struct Case {
    const char* what;
    const char* format;
    std::string character;  // as the format sends it
    std::size_t count;
    std::size_t keptCharacters;
  };
  // With 65536 bytes kept, 21845 three-byte characters fit whole and one byte stays unused; of
  // 30000, 8155 are left out.
  const std::vector<Case> cases = {
      {"ASCII", "text/plain;charset=utf-8", "a", 70000, ClipboardText::kMaxKept},
      {"Chinese", "text/plain;charset=utf-8", "你", 30000, ClipboardText::kMaxKept / 3},
      {"four-byte", "UTF8_STRING", "\xF0\x9F\x98\x80", 20000, ClipboardText::kMaxKept / 4},
      {"Latin-1", "STRING", "\xE9", 70000, ClipboardText::kMaxKept},
      {"short", "text/plain;charset=utf-8", "你", 100, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes;
    for (std::size_t i = 0; i < c.count; ++i) bytes += c.character;
    for (std::size_t part : {std::size_t{1000}, std::size_t{4096}, bytes.size()}) {
      const auto got = read(c.format, bytes, part);
      EXPECT_EQ(charactersOf(got.text), c.keptCharacters) << part;
      // The bound applies to the bytes as sent. A Latin-1 é grows from one byte to two in UTF-8,
      // so the result can be twice as long.
      EXPECT_LE(got.text.size(), 2 * ClipboardText::kMaxKept);
      EXPECT_EQ(got.leftOut, c.count - c.keptCharacters) << part;
    }
  }
}

TEST(ClipboardText, ReadingStopsAtTheCountingBound) {
  ClipboardText text("text/plain;charset=utf-8");
  const std::string part(1024 * 1024, 'a');
  // The count only keeps the loop below from running on if append() never refuses.
  std::size_t parts = 0;
  while (text.append(part.data(), part.size()) && parts < 1000) ++parts;
  EXPECT_EQ(text.bytesRead(), ClipboardText::kMaxCounted);
  EXPECT_FALSE(text.wantsMore());
  const auto got = text.finish();
  EXPECT_EQ(got.text.size(), ClipboardText::kMaxKept);
  // Characters past the counting bound are not in the number, so for a longer text it is a
  // minimum.
  EXPECT_EQ(got.leftOut, ClipboardText::kMaxCounted - ClipboardText::kMaxKept);
}

// Both times are passed in, so nothing has to wait; exactly five seconds, 100 to 105, is already
// overdue.
TEST(ClipboardText, AReadIsOverdueAfterFiveSeconds) {
  EXPECT_FALSE(ClipboardText::isOverdue(100, 100));
  EXPECT_FALSE(ClipboardText::isOverdue(100, 104.99));
  EXPECT_TRUE(ClipboardText::isOverdue(100, 105));
  EXPECT_TRUE(ClipboardText::isOverdue(100, 1000));
}

}  // namespace
}  // namespace host
