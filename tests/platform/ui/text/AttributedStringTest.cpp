#include "platform/ui/text/AttributedString.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace ui {
namespace {

TEST(AttributedString, RangesCountUtf16UnitsAsThePlatformDoes) {
  struct Case {
    const char* text;
    std::size_t length;
  };
  const Case cases[] = {{"", 0}, {"abc", 3}, {"元", 1}, {"收益 12 元", 7}, {"a😀b", 4}};
  for (const auto& c : cases) EXPECT_EQ(utf16Length(c.text), c.length) << c.text;
  EXPECT_EQ(utf16Substring("累计收益100元", Range{4, 3}), "100");
  EXPECT_EQ(utf16Substring("a😀b", Range{1, 2}), "😀");
  EXPECT_EQ(utf16Substring("short", Range{3, 10}), "rt");
  EXPECT_EQ(utf16Replace("138001", Range{6, 0}, "3"), "1380013");
  EXPECT_EQ(utf16Replace("密码1", Range{2, 1}, ""), "密码");
}

// The UTF-16 positions of long texts are counted in blocks; every position must still land where a walk
// character by character lands, stray and cut sequences included.
TEST(AttributedString, PositionsInLongAndBrokenTextsMatchACharacterByCharacterWalk) {
  const auto walk = [](std::string_view text, std::size_t position) {
    std::size_t units = 0, i = 0;
    while (i < text.size() && units < position) {
      const std::size_t n = utf8CharacterLength(text, i);
      units += n == 4 ? 2 : 1;
      i += n;
    }
    return std::pair{i, units};
  };
  const std::string cases[] = {
      "abcdefghijklmnopqrstuvwxyz0123456789",
      "abcdefg元hijklmnop😀qrstuvwxyz",
      "\x80\x80"
      "abcdefgh\xbf"
      "ijklmnop",  // stray continuation bytes
      "abcdefgh\xe4"
      "abcdefgh",                          // a lead whose sequence is not there
      "abcdefghijklmnopqrst\xf0\x9f\x98",  // a four-byte sequence cut at the end
      "abcdefghijklmnopqrs\xf0\x9f",       // cut shorter
      "借款人的还款计划借款人的还款计划借款人的还款计划",
      // Chinese is walked by blocks of whole sequences; among it, what a block must leave to the walk
      // by characters.
      "借款人😀的还款计划借款人的还款计划借款😀😀人的还款计划",
      "借款人的\x80还款计划借款人的还款计划",
      "借款人的\xe4还款计划借款人的还款计划",
      "借款人的\xff还款计划借款人的还款计划",
      "借款人的还款计划借款人\xe4\xb8",
      "借款人的还款计划借款人的还\xf0\x9f",
  };
  for (const std::string& text : cases) {
    const std::size_t length = walk(text, text.size() * 2).second;
    EXPECT_EQ(utf16Length(text), length) << text;
    for (std::size_t position = 0; position <= length + 2; ++position)
      EXPECT_EQ(utf16ToByteOffset(text, position), walk(text, position).first) << text << " at " << position;
    EXPECT_EQ(utf16ToByteOffset(text, text.size() * 2), text.size()) << text << " at its end";
  }
}

// A replacement in a long text counts the result's length from the parts it walked: it must be the
// length a walk of the whole result gives, cut sequences on either side included.
TEST(AttributedString, AReplacementKnowsTheLengthOfItsResult) {
  struct Case {
    std::string text;
    Range range;
    std::string replacement;
  };
  const Case cases[] = {
      {"借款人的还款计划", {3, 0}, "好"},
      {"借款人的还款计划", {2, 3}, ""},
      {"abcdefghijklmnopqrstuvwxyz", {10, 5}, "😀元"},
      {"a😀bcdefghijk", {2, 0}, "x"},  // inside the pair: the walk stops after it
      {"abc", {1, 99}, "yz"},
      {"abc", {9, 0}, "d"},
      {"abcdefgh\xe4", {9, 0}, "ab"},  // the text ends in a cut sequence that would take the new bytes
      {"abcdefghij", {4, 0}, "\xe4"},  // the replacement is cut and takes what follows it
      {"\x80\x80"
       "abcdefghijkl",
       {1, 2},
       "元"},
      {"", {0, 0}, ""},
  };
  for (const Case& c : cases) {
    std::size_t length = utf16Length(c.text);
    const std::string result = utf16Replace(c.text, c.range, c.replacement, length);
    EXPECT_EQ(result, utf16Replace(c.text, c.range, c.replacement)) << c.text;
    EXPECT_EQ(length, utf16Length(result)) << c.text << " with " << c.replacement;
    EXPECT_TRUE(isUtf16Replacement(result, c.text, c.range, c.replacement)) << c.text;
  }
}

TEST(AttributedString, AReplacementIsRecognisedOnlyWhereItWasMade) {
  const std::string text = "借款人的还款计划";
  EXPECT_TRUE(isUtf16Replacement("借款人好的还款计划", text, {3, 0}, "好"));
  // Elsewhere, cut short by a bound, refused, or with the text around it changed.
  EXPECT_FALSE(isUtf16Replacement("借款人的好还款计划", text, {3, 0}, "好"));
  EXPECT_FALSE(isUtf16Replacement("借款人好还款计划", text, {3, 0}, "好的"));
  EXPECT_FALSE(isUtf16Replacement(text, text, {3, 0}, "好"));
  EXPECT_FALSE(isUtf16Replacement("借款人好的还款计", text, {3, 0}, "好"));
  EXPECT_FALSE(isUtf16Replacement("还款人好的还款计划", text, {3, 0}, "好"));
}

TEST(AttributedString, RunsCoverTheTextWithLaterAttributesWinning) {
  AttributedString s("预期年化 12.5%");  // 10 units
  s.addFont(Font::systemFontOfSize(12), Range{0, 10});
  s.addColor(Color::redColor(), Range{5, 5});
  s.addFont(Font::boldSystemFontOfSize(20), Range{5, 4});
  auto runs = s.runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].range, (Range{0, 5}));
  EXPECT_EQ(runs[0].attributes.font, Font::systemFontOfSize(12));
  EXPECT_FALSE(runs[0].attributes.color.has_value());
  EXPECT_EQ(runs[1].range, (Range{5, 4}));
  EXPECT_EQ(runs[1].attributes.font, Font::boldSystemFontOfSize(20));
  EXPECT_EQ(runs[1].attributes.color, Color::redColor());
  EXPECT_EQ(runs[2].range, (Range{9, 1}));
  EXPECT_EQ(runs[2].attributes.font, Font::systemFontOfSize(12));
}

TEST(AttributedString, RangesPastTheEndAreClampedAndAppendShiftsRuns) {
  AttributedString s("ab");
  s.addColor(Color::blueColor(), Range{1, 50});
  AttributedString tail("元");
  tail.addColor(Color::redColor(), Range{0, 1});
  s.append(tail);
  auto runs = s.runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].range, (Range{1, 1}));
  EXPECT_EQ(runs[2].range, (Range{2, 1}));
  EXPECT_EQ(runs[2].attributes.color, Color::redColor());
  EXPECT_EQ(s.string(), "ab元");
}

TEST(AttributedString, AttachmentIsOneCharacterRunBetweenTheTextsAroundIt) {
  auto image = Image::filled(Color::redColor(), {12, 8});
  AttributedString notes("取现");
  notes.append(AttributedString::attributedStringWithAttachment(image));
  notes.append(AttributedString::attributedStringWithAttachment(image, {24, 16}));
  notes.append(AttributedString("规则"));
  EXPECT_EQ(notes.length(), 6u);
  const auto runs = notes.runs();
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_FALSE(runs[0].attributes.attachment);
  ASSERT_TRUE(runs[1].attributes.attachment);
  EXPECT_EQ(runs[1].range, (Range{2, 1}));
  EXPECT_EQ(runs[1].attributes.attachment->bounds, (Size{12, 8})) << "its own size by default";
  EXPECT_EQ(runs[2].attributes.attachment->bounds, (Size{24, 16}));
  EXPECT_EQ(runs[2].attributes.attachment->image, image);
  EXPECT_EQ(utf16Substring(notes.string(), runs[1].range), AttributedString::kAttachmentCharacter);
  EXPECT_FALSE(runs[3].attributes.attachment);
}

}  // namespace
}  // namespace ui
