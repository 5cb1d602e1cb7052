/*
 * Checks text whose positions are counted in UTF-16 units while the strings themselves are UTF-8
 * literals. The first test covers the plain length, substring and replace helpers; the others add
 * attributes to ranges and read back the runs that result. Fonts, colours and attachments all come
 * out through the same list of runs.
 */
#include "platform/ui/AttributedString.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(AttributedString, RangesCountUtf16UnitsAsThePlatformDoes) {
  struct Case {
    const char* text;
    std::size_t length;
  };
  // A Chinese character here counts as one unit and the emoji as two, a surrogate pair, so "a😀b"
  // is 1 + 2 + 1 = 4.
  const Case cases[] = {{"", 0}, {"abc", 3}, {"元", 1}, {"收益 12 元", 7}, {"a😀b", 4}};
  for (const auto& c : cases) EXPECT_EQ(utf16Length(c.text), c.length) << c.text;
  EXPECT_EQ(utf16Substring("累计收益100元", Range{4, 3}), "100");
  EXPECT_EQ(utf16Substring("a😀b", Range{1, 2}), "😀");
  // Only two units remain from position 3, so the length of 10 is cut to 2.
  EXPECT_EQ(utf16Substring("short", Range{3, 10}), "rt");
  // A zero-length range at the end is an insertion, as when a digit is typed after the last one.
  EXPECT_EQ(utf16Replace("138001", Range{6, 0}, "3"), "1380013");
  EXPECT_EQ(utf16Replace("密码1", Range{2, 1}, ""), "密码");
}

TEST(AttributedString, RunsCoverTheTextWithLaterAttributesWinning) {
  AttributedString s("预期年化 12.5%");  // 10 units
  s.addFont(Font::systemFontOfSize(12), Range{0, 10});
  s.addColor(Color::redColor(), Range{5, 5});
  s.addFont(Font::boldSystemFontOfSize(20), Range{5, 4});
  auto runs = s.runs();
  // The boundaries fall at 5, where colour and bold begin, and at 9, where bold ends. The "%" at 9
  // therefore goes back to the 12-point font, though the colour still reaches it.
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
  // The range {1, 50} shrinks to the one unit left in "ab", and the tail's {0, 1} moves along by
  // the 2 units before it.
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
  // Units 0-1, 2, 3 and 4-5 make the four runs: the two attachments stay separate although they
  // are neighbours with the same image.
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
