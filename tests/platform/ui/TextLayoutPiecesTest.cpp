#include <gtest/gtest.h>
#include <pango/pango.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/ui/TextLayout.h"
#include "platform/ui/TextMeasure.h"

namespace ui {
// Its own namespace: the test sources are compiled together.
namespace pieces_test {
namespace {

// Small enough that a paragraph of a few hundred characters is cut into many pieces.
constexpr std::size_t kSmallPieces = 96;
// Large enough that nothing here is cut.
constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();
constexpr double kWidth = 120;

TextLayout::Style wrappedAt(double width, TextAlignment alignment = TextAlignment::left) {
  TextLayout::Style style;
  style.font = Font::systemFontOfSize(14);
  style.width = width;
  style.alignment = alignment;
  return style;
}

std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Between two characters as a reader sees them, asked of the whole text.
bool isClusterBoundary(const std::string& text, std::size_t byte) {
  std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(g_utf8_strlen(text.data(), -1)) + 1);
  pango_get_log_attrs(text.data(), static_cast<int>(text.size()), -1, pango_language_get_default(),
                      attrs.data(), static_cast<int>(attrs.size()));
  return attrs[static_cast<std::size_t>(g_utf8_pointer_to_offset(text.data(), text.data() + byte))]
      .is_cursor_position;
}

std::size_t piecesOf(const TextLayout& layout) {
  std::size_t n = 0;
  for (const auto& p : layout.paragraphs()) n += p.continues ? 1 : 0;
  return n;
}

// The entries cover the text in order, each laid out with its own text, and every join of two pieces
// falls between two characters as a reader sees them.
void expectWellCut(const TextLayout& layout) {
  const std::string& text = layout.text();
  std::size_t byte = 0, unit = 0;
  double y = 0;
  for (const auto& p : layout.paragraphs()) {
    EXPECT_EQ(p.byte, byte);
    EXPECT_EQ(p.unit, unit);
    EXPECT_DOUBLE_EQ(p.y, y);
    // Its own text, maybe run on into the next piece's.
    EXPECT_EQ(std::string(pango_layout_get_text(p.layout.get())).substr(0, p.length),
              text.substr(p.byte, p.length));
    if (!p.continues) {
      EXPECT_EQ(std::string(pango_layout_get_text(p.layout.get())).size(), p.length);
    }
    if (p.continues) {
      EXPECT_EQ(p.separator, 0u);
      EXPECT_GT(p.length, 0u);
      EXPECT_TRUE(isClusterBoundary(text, p.byte + p.length)) << "cut at byte " << p.byte + p.length;
    }
    byte += p.length + p.separator;
    unit = utf16Length(std::string_view(text).substr(0, byte));
    y += p.height;
  }
  EXPECT_EQ(byte, text.size());
}

// Every question the text view asks, answered alike by the two layouts.
void expectSameAnswers(const TextLayout& pieces, const TextLayout& whole) {
  ASSERT_EQ(pieces.text(), whole.text());
  EXPECT_NEAR(pieces.size().width, whole.size().width, 0.01);
  EXPECT_NEAR(pieces.size().height, whole.size().height, 0.01);
  const std::size_t units = utf16Length(whole.text());
  for (std::size_t unit = 0; unit <= units; ++unit) {
    for (bool trailing : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "unit " << unit << (trailing ? " trailing" : ""));
      const Rect a = pieces.caretRect(unit, trailing), b = whole.caretRect(unit, trailing);
      EXPECT_NEAR(a.x(), b.x(), 0.01);
      EXPECT_NEAR(a.y(), b.y(), 0.01);
      EXPECT_NEAR(a.height(), b.height(), 0.01);
      EXPECT_EQ(pieces.lineAt(unit, trailing), whole.lineAt(unit, trailing));
      for (bool down : {false, true}) {
        for (double across : {std::numeric_limits<double>::quiet_NaN(), 3.0, 200.0}) {
          double acrossPieces = across, acrossWhole = across;
          EXPECT_EQ(pieces.positionOnNextLine(unit, trailing, down, acrossPieces),
                    whole.positionOnNextLine(unit, trailing, down, acrossWhole))
              << (down ? "down" : "up") << " from " << across;
        }
      }
    }
  }
  for (double y = -5; y < whole.size().height + 10; y += 5) {
    for (double x : {-3.0, 1.0, 33.0, 70.0, 118.0, 200.0})
      EXPECT_EQ(pieces.caretIndexAtPoint({x, y}), whole.caretIndexAtPoint({x, y})) << x << "," << y;
  }
}

struct Case {
  const char* name;
  std::string text;
};

const std::vector<Case>& longParagraphs() {
  static const std::vector<Case> cases = {
      {"words", repeated("the borrower repays the escrow account monthly, ", 9)},
      {"chinese", repeated("借款人的还款计划每月按时到账，请问为什么没有收到。", 12)},
      {"a run with no break opportunity", repeated("QmFzZTY0IHRva2VuIGZyb20gYSBwYXN0ZQ", 12)},
      {"letters with combining marks and no break", repeated("e\xCC\x81\xCC\xA3o\xCC\x88", 90)},
      {"flags and no space", repeated("\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3", 50)},
      {"joined emoji",
       repeated("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 40)},
      {"paragraphs around a long one",
       "short\n" + repeated("a piece of feedback without end ", 12) + "\n\nafter\n"},
  };
  return cases;
}

// Cut where the whole paragraph's lines start, the pieces answer every position as one layout of the
// whole paragraph does: carets either side of a wrap, lines, Up and Down, clicks.
TEST(TextLayoutPieces, AFreshLongParagraphAnswersAsTheWholeOneLaidOutAtOnce) {
  for (TextAlignment alignment : {TextAlignment::left, TextAlignment::center}) {
    for (const Case& c : longParagraphs()) {
      SCOPED_TRACE(c.name);
      TextLayout pieces(kSmallPieces), whole(kWhole);
      pieces.update(wrappedAt(kWidth, alignment), c.text);
      whole.update(wrappedAt(kWidth, alignment), c.text);
      EXPECT_GE(piecesOf(pieces), 3u);
      EXPECT_EQ(piecesOf(whole), 0u);
      expectWellCut(pieces);
      expectSameAnswers(pieces, whole);
    }
  }
}

// Unwrapped or truncated, a paragraph is not cut: its lines would not be the whole one's.
TEST(TextLayoutPieces, AParagraphThatDoesNotWrapIsLaidOutWhole) {
  const std::string text = repeated("the borrower repays the escrow account monthly, ", 9);
  struct Mode {
    double width;
    LineBreakMode mode;
    std::size_t pieces;
  };
  const Mode modes[] = {{-1, LineBreakMode::wordWrapping, 0},
                        {kWidth, LineBreakMode::truncatingTail, 0},
                        {kWidth, LineBreakMode::charWrapping, 1},
                        {kWidth, LineBreakMode::wordWrapping, 1}};
  for (const Mode& m : modes) {
    TextLayout::Style style = wrappedAt(m.width);
    style.lineBreakMode = m.mode;
    TextLayout layout(kSmallPieces);
    layout.update(style, text);
    EXPECT_EQ(piecesOf(layout) > 0, m.pieces > 0) << m.width << " " << static_cast<int>(m.mode);
    expectWellCut(layout);
  }
}

std::vector<PangoLayout*> layoutsOf(const TextLayout& layout) {
  std::vector<PangoLayout*> out;
  for (const auto& p : layout.paragraphs()) out.push_back(p.layout.get());
  return out;
}

// How many of the layouts before and after are the same objects, so were not laid out again.
std::size_t keptLayouts(const std::vector<PangoLayout*>& before, const std::vector<PangoLayout*>& after) {
  std::size_t kept = 0;
  for (PangoLayout* l : after) kept += std::find(before.begin(), before.end(), l) != before.end() ? 1 : 0;
  return kept;
}

std::size_t joinAfter(const TextLayout& layout, std::size_t piece) {
  const auto& p = layout.paragraphs()[piece];
  return p.byte + p.length;
}

// A key lays out again the one piece it falls in, or, where it falls at a join or makes a join fall
// inside a character, the pieces either side; every other piece keeps its layout, and every join still
// falls between characters.
TEST(TextLayoutPieces, AKeyLaysOutItsPieceAndTheNeighbourWhoseCutMoves) {
  const std::string letters = repeated("QmFzZTY0IHRva2VuIGZyb20gYSBwYXN0ZQ", 20);
  const std::string flags = repeated("\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3", 80);
  struct Key {
    const char* name;
    const std::string* text;
    // From the layout of the text, the text after the key.
    std::function<std::string(const TextLayout&)> typed;
    std::size_t atMostLaidOut;  // layouts of pieces made again, cuts tried included
    std::size_t atLeastKept;    // layouts kept
  };
  const std::string acute = "\xCC\x81";
  const Key keys[] = {
      {"a letter inside a piece", &letters,
       [](const TextLayout& l) {
         std::string t = l.text();
         return t.insert(l.paragraphs()[3].byte + 5, "x");
       },
       3, 0},
      {"a mark typed at a join joins the letter before it", &letters,
       [&](const TextLayout& l) {
         std::string t = l.text();
         return t.insert(joinAfter(l, 3), acute);
       },
       6, 0},
      {"a letter deleted before a join", &letters,
       [](const TextLayout& l) {
         std::string t = l.text();
         return t.erase(joinAfter(l, 3) - 1, 1);
       },
       4, 0},
      {"a line break typed at a join", &letters,
       [](const TextLayout& l) {
         std::string t = l.text();
         return t.insert(joinAfter(l, 3), "\n");
       },
       6, 0},
      {"half a flag deleted pairs the halves after it anew", &flags,
       [](const TextLayout& l) {
         std::string t = l.text();
         // Deleting the first half of the paragraph's last flag but one leaves one unpaired half before
         // the last join; the joins before stay between flags.
         const auto& last = l.paragraphs().back();
         return t.erase(last.byte - 8, 4);
       },
       6, 0},
  };
  for (const Key& key : keys) {
    SCOPED_TRACE(key.name);
    TextLayout layout(kSmallPieces);
    layout.update(wrappedAt(kWidth), *key.text);
    ASSERT_GE(layout.paragraphs().size(), 6u);
    const std::vector<PangoLayout*> before = layoutsOf(layout);
    const std::string after = key.typed(layout);
    const TextMeasure::LayoutCount was = TextMeasure::layoutCount();
    layout.update(wrappedAt(kWidth), after);
    const TextMeasure::LayoutCount now = TextMeasure::layoutCount();
    EXPECT_LE(now.layouts - was.layouts, key.atMostLaidOut);
    EXPECT_GE(keptLayouts(before, layoutsOf(layout)) + key.atMostLaidOut, before.size());
    ASSERT_EQ(layout.text(), after);
    expectWellCut(layout);
  }
}

// A key in one piece moves nothing in another: its text, its place below and the carets in it.
TEST(TextLayoutPieces, AKeyInOnePieceLeavesTheOthersWhereTheyWere) {
  const std::string text = repeated("借款人的还款计划每月按时到账，请问为什么没有收到。", 20);
  TextLayout layout(kSmallPieces);
  layout.update(wrappedAt(kWidth), text);
  const std::size_t count = layout.paragraphs().size();
  ASSERT_GE(count, 8u);
  const TextLayout::Paragraph& fourth = layout.paragraphs()[4];
  const std::size_t lastUnit = layout.paragraphs()[count - 2].unit;
  const Rect lastCaret = layout.caretRect(lastUnit + 1);
  const Rect firstCaret = layout.caretRect(5);
  std::string typed = text;
  typed.insert(fourth.byte + 6, "好");

  const TextMeasure::LayoutCount was = TextMeasure::layoutCount();
  layout.update(wrappedAt(kWidth), typed);
  const TextMeasure::LayoutCount now = TextMeasure::layoutCount();
  EXPECT_LE(now.bytes - was.bytes, 3 * (kSmallPieces + 3));
  expectWellCut(layout);
  EXPECT_EQ(layout.caretRect(5), firstCaret);
  // One character more before it: a piece after the key is where it was, unless the key took a line.
  const Rect moved = layout.caretRect(lastUnit + 2);
  EXPECT_NEAR(moved.x(), lastCaret.x(), 0.01);
  EXPECT_TRUE(std::abs(moved.y() - lastCaret.y()) < 0.01 ||
              std::abs(moved.y() - lastCaret.y() - lastCaret.height()) < 0.5)
      << moved.y() << " vs " << lastCaret.y();
}

// The text laid out again whole (a new width) is cut afresh where the whole paragraph's lines start.
TEST(TextLayoutPieces, ANewWidthCutsAfresh) {
  const std::string text = repeated("the borrower repays the escrow account monthly, ", 9);
  TextLayout layout(kSmallPieces), whole(kWhole);
  layout.update(wrappedAt(kWidth), text);
  std::string typed = text;
  typed.insert(layout.paragraphs()[2].byte + 3, "extra words typed ");
  layout.update(wrappedAt(kWidth), typed);
  layout.update(wrappedAt(kWidth + 40), typed);
  whole.update(wrappedAt(kWidth + 40), typed);
  expectWellCut(layout);
  expectSameAnswers(layout, whole);
}

}  // namespace
}  // namespace pieces_test
}  // namespace ui
