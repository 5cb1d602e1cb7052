/*
 * Measures labels and compares the results with fixed numbers: fitted sizes, the drawing rect, the
 * shrunk font, run colours and hit testing. A typical test creates a label, sets its text and
 * font, then calls sizeToFit or asks a measuring method, because the answer depends on what was
 * set before. Colours are not read from pixels: paintedColorAt rebuilds a Pango layout from the
 * label's text style and looks up the foreground attribute at a byte. Exact sizes rest on the
 * fonts the test run resolves, so a change of fonts shifts them.
 */
#include "platform/ui/views/Label.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include "platform/ui/UiTestSupport.h"

namespace ui {
namespace {

class LabelTest : public testing::UiTest {};

// The colour Pango paints the byte at `index` of the label's layout with.
Color paintedColorAt(const Label& label, int index) {
  auto context = TextMeasure::createContext();
  auto layout = TextMeasure::createLayout(context.get(), label.textStyle());
  // The attribute list stays the layout's own, but the iterator belongs to this function and has
  // to be destroyed after the walk.
  PangoAttrIterator* it = pango_attr_list_get_iterator(pango_layout_get_attributes(layout.get()));
  Color found = Color::clearColor();
  // A new iterator already stands on the first range, so the body runs before the first step. If
  // no range with a foreground covers the index, the clear colour is returned.
  do {
    int start, end;
    pango_attr_iterator_range(it, &start, &end);
    // Ranges are half open, in bytes. In a do-while loop, continue jumps to the condition, so the
    // iterator still advances.
    if (index < start || index >= end) continue;
    // The lookup gives null where the range sets no foreground. Pango channels are 16 bit, hence
    // the division by 65535.
    if (auto* a = reinterpret_cast<PangoAttrColor*>(pango_attr_iterator_get(it, PANGO_ATTR_FOREGROUND)))
      found = Color::colorWithRedGreenBlueAlpha(a->color.red / 65535.0, a->color.green / 65535.0,
                                                a->color.blue / 65535.0, 1);
  } while (pango_attr_iterator_next(it));
  pango_attr_iterator_destroy(it);
  return found;
}

TEST_F(LabelTest, SizeToFitGivesTheSameWholePointSizesEveryRun) {
  struct Case {
    const char* text;
    Font font;
    Size size;
  };
  const Case cases[] = {
      {"Hello", Font::systemFontOfSize(17), {39, 19}},
      {"你好世界", Font::systemFontOfSize(17), {68, 20}},
      {"登录", Font::fontWithNameSize("Arial-BoldMT", 18), {36, 22}},
      {"Verdana", Font::fontWithNameSize("Verdana-Bold", 14), {66, 17}},
      {"", Font::systemFontOfSize(17), {0, 0}},
  };
  for (const auto& c : cases) {
    // The 10 by 10 frame is wrong for all the cases, and the odd origin shows that fitting changes
    // the size but leaves the origin at 5, 6.
    auto label = Label::create(Rect(5, 6, 10, 10));
    label->setText(c.text);
    label->setFont(c.font);
    label->sizeToFit();
    EXPECT_EQ(label->frame(), Rect(Point{5, 6}, c.size)) << c.text;
  }
}

TEST_F(LabelTest, OneLineLabelTakesItsNaturalWidthWhateverItsFrame) {
  auto label = Label::create(Rect(0, 0, 20, 10));
  label->setText("为客户累计赚取的收益 0 元");
  label->setFont(Font::systemFontOfSize(14));
  label->sizeToFit();
  EXPECT_GT(label->frame().size.width, 150);
  EXPECT_EQ(label->frame().size.height, 17);
}

TEST_F(LabelTest, MultiLineLabelWrapsWithinItsWidthAndHonoursTheLineLimit) {
  auto label = Label::create(Rect(0, 0, 100, 0));
  label->setText("为客户累计赚取的收益 1234.5 元");
  label->setFont(Font::systemFontOfSize(14));
  label->setNumberOfLines(0);
  label->sizeToFit();
  EXPECT_EQ(label->frame().size, (Size{98, 50}));  // three lines

  auto limited = Label::create(Rect(0, 0, 120, 0));
  limited->setText("The quick brown fox jumps over the lazy dog");
  limited->setFont(Font::systemFontOfSize(15));
  limited->setNumberOfLines(2);
  limited->sizeToFit();
  EXPECT_LE(limited->frame().size.width, 120);
  EXPECT_EQ(limited->frame().size.height, 34);
  // With the limit lifted the same text needs a third line: 51 is 3 x 17, while the limited label
  // stopped at 34, or 2 x 17.
  limited->setNumberOfLines(0);
  EXPECT_EQ(limited->sizeThatFits({120, 0}).height, 51);
}

TEST_F(LabelTest, TextSitsVerticallyCentredInTheBounds) {
  auto label = Label::create(Rect(0, 0, 200, 40));
  label->setText("Hello");
  Rect r = label->textDrawingRect();
  EXPECT_NEAR(r.midY(), 20, 0.01);
  // The drawing rect keeps the unrounded text height, so it runs from about 10.5 to 29.5 in the 40
  // point bounds.
  EXPECT_NEAR(r.size.height, 18.99, 0.01);
}

TEST_F(LabelTest, ShrinkToFitScalesTheFontDownToTheMinimumButNoFurther) {
  auto label = Label::create(Rect(0, 0, 100, 20));
  label->setText("累计交易成功投资金额 880000 元");
  label->setFont(Font::systemFontOfSize(17));
  EXPECT_EQ(label->effectiveFont().pointSize(), 17);  // shrinking is off
  label->setAdjustsFontSizeToFitWidth(true);
  label->setMinimumScaleFactor(0.3);
  Font shrunk = label->effectiveFont();
  EXPECT_LT(shrunk.pointSize(), 17);
  EXPECT_LE(TextMeasure::sizeOfText(label->text(), shrunk).width, 100);
  label->setMinimumScaleFactor(0.8);
  // The text still does not fit at 17 x 0.8 = 13.6, so the floor wins over the width.
  EXPECT_DOUBLE_EQ(label->effectiveFont().pointSize(), 17 * 0.8);
  label->setText("short");
  // The size is worked out from the font that was set, not from the last shrunk one, so short text
  // returns to 17.
  EXPECT_EQ(label->effectiveFont().pointSize(), 17);
}

TEST_F(LabelTest, AttributedRunsWithoutAColourKeepTheLabelsColour) {
  auto label = Label::create(Rect(0, 0, 200, 20));
  label->setTextColor(Color::rgb255(191, 46, 46));
  AttributedString text("年化12%");  // "年化" is bytes 0-5, "12%" bytes 6-8
  // This range counts characters, so it starts at 2, whereas paintedColorAt counts UTF-8 bytes and
  // finds the same "1" at 6.
  text.addColor(Color::blackColor(), Range{2, 3});
  // The first two characters get a font but no colour, which is the case where the label's own
  // colour must fill in.
  text.addFont(Font::boldSystemFontOfSize(20), Range{0, 2});
  label->setAttributedText(text);
  EXPECT_EQ(label->text(), "年化12%");
  Color head = paintedColorAt(*label, 0);
  EXPECT_NEAR(head.red, 191 / 255.0, 0.001);
  EXPECT_NEAR(head.green, 46 / 255.0, 0.001);
  EXPECT_EQ(paintedColorAt(*label, 6), Color::blackColor());
  // Plain text replaces the attributed text.
  label->setText("plain");
  EXPECT_FALSE(label->attributedText().has_value());
}

TEST_F(LabelTest, LabelsTakeNoTouchesByDefault) {
  auto label = Label::create(Rect(0, 0, 100, 20));
  root_->addSubview(label);
  EXPECT_EQ(root_->hitTest({10, 10}), root_);
  label->setUserInteractionEnabled(true);
  EXPECT_EQ(root_->hitTest({10, 10}), label);
}

}  // namespace
}  // namespace ui
