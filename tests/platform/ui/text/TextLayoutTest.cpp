/*
 * Checks a layout that works paragraph by paragraph against two references: the same text measured
 * whole, and a layout built from nothing. Sizes, caret places and hits are compared with the
 * first, paragraph positions after an edit with the second. The cost of an update is the
 * difference between two readings of TextMeasure's counters. Those belong to no single layout, so
 * nothing else may be laid out between the readings.
 */
#include "platform/ui/text/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/text/TextMeasure.h"

namespace ui {
namespace {

TextLayout::Style wrappedAt(double width) {
  TextLayout::Style style;
  style.font = Font::systemFontOfSize(14);
  style.width = width;
  return style;
}

// Font and width must match wrappedAt, or the two layouts would differ for reasons of style. Zero
// lines means no limit, so the whole text is measured.
TextStyle wholeStyle(const std::string& text, double width) {
  TextStyle style;
  style.text = AttributedString(text);
  style.font = Font::systemFontOfSize(14);
  style.lineBreakMode = LineBreakMode::wordWrapping;
  style.numberOfLines = 0;
  style.width = width;
  return style;
}

// Covers the empty text, a wrapping paragraph, an empty paragraph, a trailing break, each form of
// carriage return, the three-byte separators and an emoji that takes two UTF-16 units.
const std::vector<std::string> kTexts = {
    "",
    "one line",
    "first paragraph wraps over more than one line of this narrow width\nsecond\n\nafter an empty one",
    "ends with a break\n",
    "carriage\r\nreturns\rand a lone one",
    "line\xE2\x80\xA8separator and paragraph\xE2\x80\xA9separator",
    "借款人的还款计划每月按时到账，请问为什么没有收到。\n第二段还有一个表情😀在这里",
};

// Laid out paragraph by paragraph, the text has the lines, caret places and size it has laid out whole.
TEST(TextLayout, PositionsAreThoseOfTheWholeTextLaidOutAtOnce) {
  const double width = 120;
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(text);
    TextLayout layout;
    layout.update(wrappedAt(width), text);
    const TextStyle whole = wholeStyle(text, width);
    const Size measured = TextMeasure::measure(whole);
    EXPECT_NEAR(layout.size().height, measured.height, 0.01);
    EXPECT_NEAR(layout.size().width, measured.width, 0.01);
    const std::size_t units = utf16Length(text);
    // The end counts as a caret place too, so n units give n + 1 places.
    for (std::size_t unit = 0; unit <= units; ++unit) {
      const Rect a = layout.caretRect(unit), b = TextMeasure::caretRect(whole, unit);
      EXPECT_NEAR(a.x(), b.x(), 0.01) << unit;
      EXPECT_NEAR(a.y(), b.y(), 0.01) << unit;
      EXPECT_NEAR(a.height(), b.height(), 0.01) << unit;
    }
    // Points above, below, left and right of the text are included, since a hit outside must also
    // land on the same index.
    for (double y = -5; y < measured.height + 10; y += 7) {
      for (double x : {-3.0, 1.0, 33.0, 70.0, 200.0}) {
        EXPECT_EQ(layout.caretIndexAtPoint({x, y}), TextMeasure::caretIndexAtPoint(whole, {x, y}))
            << x << "," << y;
      }
    }
  }
}

struct Paragraphs {
  std::vector<std::size_t> bytes, lengths, separators, units;
  std::vector<double> ys;
  // Compares the y values exactly, without a tolerance, so positions moved by an update must equal
  // freshly computed ones to the last bit.
  bool operator==(const Paragraphs&) const = default;
};

Paragraphs paragraphsOf(const TextLayout& layout) {
  Paragraphs out;
  for (const auto& p : layout.paragraphs()) {
    out.bytes.push_back(p.byte);
    out.lengths.push_back(p.length);
    out.separators.push_back(p.separator);
    out.units.push_back(p.unit);
    out.ys.push_back(p.y);
  }
  return out;
}

// A change lays out the paragraphs it touched, and leaves the layout a fresh one would be.
TEST(TextLayout, AChangeLaysOutOnlyTheParagraphsItTouched) {
  const std::string before = "alpha\nbravo charlie\n\ndelta\r\necho\rfoxtrot";
  struct Case {
    const char* name;
    std::string after;
    std::size_t layouts;  // paragraphs laid out again
  };
  // A split gives two new paragraphs and a join gives one. Removing the empty paragraph costs
  // nothing, as the others only move. A break at the end costs two: "foxtrot" gains a separator
  // and an empty paragraph follows. Empty text still has one paragraph, hence 1 for "everything
  // goes".
  const Case cases[] = {
      {"a letter in the middle", "alpha\nbravo xcharlie\n\ndelta\r\necho\rfoxtrot", 1},
      {"a letter at a paragraph's start", "alpha\nxbravo charlie\n\ndelta\r\necho\rfoxtrot", 1},
      {"a letter at the end", "alpha\nbravo charlie\n\ndelta\r\necho\rfoxtrotx", 1},
      {"a letter at the start", "xalpha\nbravo charlie\n\ndelta\r\necho\rfoxtrot", 1},
      {"a break splits one", "alpha\nbravo\n charlie\n\ndelta\r\necho\rfoxtrot", 2},
      {"a deleted break joins two", "alphabravo charlie\n\ndelta\r\necho\rfoxtrot", 1},
      {"the empty paragraph goes", "alpha\nbravo charlie\ndelta\r\necho\rfoxtrot", 0},
      {"a line feed after a lone carriage return", "alpha\nbravo charlie\n\ndelta\r\necho\r\nfoxtrot", 1},
      {"a break at the end", "alpha\nbravo charlie\n\ndelta\r\necho\rfoxtrot\n", 2},
      {"everything goes", "", 1},
      {"nothing changes", before, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextLayout layout;
    layout.update(wrappedAt(300), before);
    const TextMeasure::LayoutCount was = TextMeasure::layoutCount();
    layout.update(wrappedAt(300), c.after);
    const TextMeasure::LayoutCount now = TextMeasure::layoutCount();
    EXPECT_EQ(now.layouts - was.layouts, c.layouts);

    // Built only after the second reading, or its own layouts would be counted.
    TextLayout fresh;
    fresh.update(wrappedAt(300), c.after);
    EXPECT_EQ(paragraphsOf(layout), paragraphsOf(fresh));
    EXPECT_EQ(layout.size(), fresh.size());
  }
}

TEST(TextLayout, AKeyInALongTextLaysOutItsParagraphAloneAndAChangeOfWidthAllOfIt) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "paragraph " + std::to_string(i) + " of a long piece of feedback\n";
  TextLayout layout;
  layout.update(wrappedAt(200), text);
  ASSERT_EQ(layout.paragraphs().size(), 201u);
  // Refers into the layout's own list, so its byte and length are used before the next update and
  // not after it.
  const TextLayout::Paragraph& hundredth = layout.paragraphs()[100];
  std::string typed = text;
  typed.insert(hundredth.byte + 4, "好");
  // The inserted character takes three bytes in UTF-8 but one UTF-16 unit.
  const std::size_t paragraphBytes = hundredth.length + 3;

  TextMeasure::LayoutCount was = TextMeasure::layoutCount();
  layout.update(wrappedAt(200), typed);
  TextMeasure::LayoutCount now = TextMeasure::layoutCount();
  EXPECT_EQ(now.layouts - was.layouts, 1u);
  EXPECT_EQ(now.bytes - was.bytes, paragraphBytes);
  // Positions after the paragraph moved by the one unit typed.
  EXPECT_EQ(layout.paragraphs()[150].unit,
            utf16Length(std::string_view(typed).substr(0, layout.paragraphs()[150].byte)));

  // The same text at a new width can reuse no line breaks. The 201 are the 200 written lines and
  // the empty paragraph after the last break.
  was = TextMeasure::layoutCount();
  layout.update(wrappedAt(150), typed);
  now = TextMeasure::layoutCount();
  EXPECT_EQ(now.layouts - was.layouts, 201u);
}

}  // namespace
}  // namespace ui
