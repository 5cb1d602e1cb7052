#include "platform/ui/text/TextLineBreaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/text/AttributedString.h"

namespace ui {
namespace {

// Every kind of break the classifier knows, and what looks like one and is not.
TEST(TextLineBreaks, EachBreakIsOneBreakOfItsBytesAndUnits) {
  struct Case {
    const char* what;
    std::string text;  // the break, or not, at byte 1 of "a" + it + "b"
    std::size_t bytes;
    std::size_t units;
  };
  const std::vector<Case> cases = {
      {"line feed", "\n", 1, 1},
      {"carriage return", "\r", 1, 1},
      {"carriage return and line feed, one break", "\r\n", 2, 2},
      {"vertical tab", "\v", 1, 1},
      {"next line", "\xC2\x85", 2, 1},
      {"line separator", "\xE2\x80\xA8", 3, 1},
      {"paragraph separator", "\xE2\x80\xA9", 3, 1},
      {"tab: a blank, no break", "\t", 0, 0},
      {"form feed: no break", "\f", 0, 0},
      {"no-break space: no break", "\xC2\xA0", 0, 0},
      {"en space: no break", "\xE2\x80\x82", 0, 0},
      {"Chinese: no break", "岚", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = "a" + c.text + "b";
    EXPECT_EQ(lineBreakAt(text, 1), c.bytes);
    EXPECT_EQ(lineBreakUnits(text, 1), c.units);
    EXPECT_EQ(lineBreakEndingAt(text, 1 + c.text.size()), c.bytes);
    if (c.bytes == 0) continue;
    // The blanks keep every position where it was, in bytes and in UTF-16 units.
    const std::string blanked = withLineBreaksAsBlanks(text);
    EXPECT_EQ(blanked.size(), text.size());
    EXPECT_EQ(utf16Length(blanked), utf16Length(text));
    EXPECT_EQ(lineBreakAt(blanked, 1), 0u) << blanked;
  }
  EXPECT_EQ(lineBreakEndingAt("a\r\nb", 2), 0u) << "a carriage return before its line feed ends nothing";
}

// What an input of one line takes from a text copied with its breaks.
TEST(TextLineBreaks, AOneLineInputTakesTheLineWithoutItsEndsAndEachBreakInsideAsOneBlank) {
  struct Case {
    const char* what;
    std::string text;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"a phone number copied with its line feed", "13912345678\n", "13912345678"},
      {"with its carriage return and line feed", "13912345678\r\n", "13912345678"},
      {"breaks of every kind at both ends", "\r\n\v\xC2\x85 139 \xE2\x80\xA8\xE2\x80\xA9\n\r", " 139 "},
      {"a break inside", "139\n1234", "139 1234"},
      {"carriage return and line feed inside: one blank", "139\r\n1234", "139 1234"},
      {"a lone carriage return inside", "139\r1234", "139 1234"},
      {"two breaks inside: two blanks", "a\n\nb", "a  b"},
      {"separators and next line inside",
       "a\xE2\x80\xA8"
       "b\xE2\x80\xA9"
       "c\xC2\x85"
       "d\ve",
       "a b c d e"},
      {"a tab is a blank wherever it is", "\ta\tb\t", " a b "},
      {"only breaks", "\n\r\n\xE2\x80\xA9", ""},
      {"no breaks", "青岚 贷", "青岚 贷"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(asOneLine(c.text), c.want);
  }
}

}  // namespace
}  // namespace ui
