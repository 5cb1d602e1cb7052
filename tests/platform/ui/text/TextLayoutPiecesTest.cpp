#include <gtest/gtest.h>
#include <pango/pango.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/ui/text/TextLayout.h"
#include "platform/ui/text/TextMeasure.h"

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
  // Long enough that the pieces laid out again after a key are a few of many.
  const std::string letters = repeated("QmFzZTY0IHRva2VuIGZyb20gYSBwYXN0ZQ", 60);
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
      // Every later wrap of a run with no break opportunity moves a character: the pieces after it are
      // laid out again from their new wraps, a bounded number of them.
      {"a letter deleted before a join", &letters,
       [](const TextLayout& l) {
         std::string t = l.text();
         return t.erase(joinAfter(l, 3) - 1, 1);
       },
       4 + TextLayout::kSettlingPieces, 0},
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

// A key lays out its piece and, while the wraps after it move (in Chinese, a character typed moves every
// later wrap), a bounded number of the pieces after; the pieces past those are laid out again only when
// asked for, and then answer as the whole paragraph does.
TEST(TextLayoutPieces, AKeyLeavesThePiecesPastABoundUntilTheyAreAskedFor) {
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
  // Each piece laid out run on into the next one's first line, of 8 characters at this width.
  EXPECT_LE(now.bytes - was.bytes, (TextLayout::kSettlingPieces + 3) * (kSmallPieces + 3 + 8 * 3));
  expectWellCut(layout);
  EXPECT_EQ(layout.caretRect(5), firstCaret);
  // One character more before it: a piece after the key is where the whole layout puts it, on the line
  // it was on or the next one.
  TextLayout whole(kWhole);
  whole.update(wrappedAt(kWidth), typed);
  const Rect moved = layout.caretRect(lastUnit + 2);
  EXPECT_EQ(moved, whole.caretRect(lastUnit + 2));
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

// Where each laid-out line starts, in UTF-16 units, and its top: the lines a reader sees.
std::vector<std::pair<std::size_t, double>> linesOf(const TextLayout& layout) {
  std::vector<std::pair<std::size_t, double>> out;
  for (const auto& p : layout.paragraphs()) {
    const std::string_view text = std::string_view(layout.text()).substr(p.byte, p.length);
    PangoLayoutIter* it = pango_layout_get_iter(p.layout.get());
    // Counted on from the line before: a paragraph laid out whole has many lines.
    std::size_t byte = 0, unit = p.unit;
    for (int line = 0; line < p.lines; ++line) {
      const auto start = std::min(static_cast<std::size_t>(pango_layout_iter_get_index(it)), text.size());
      int top = 0, bottom = 0;
      pango_layout_iter_get_line_yrange(it, &top, &bottom);
      unit += utf16Length(text.substr(byte, start - byte));
      byte = start;
      out.emplace_back(unit, p.y + static_cast<double>(top) / PANGO_SCALE);
      pango_layout_iter_next_line(it);
    }
    pango_layout_iter_free(it);
  }
  return out;
}

// Where pieces end at a loose join: laid out alone, the last line cut short at the join.
std::vector<std::size_t> looseJoins(const TextLayout& layout) {
  std::vector<std::size_t> out;
  for (const auto& p : layout.paragraphs()) {
    if (p.continues && pango_layout_get_line_count(p.layout.get()) == p.lines)
      out.push_back(p.byte + p.length);
  }
  return out;
}

// The first difference between what the pieces answer and what the whole layout does, or nothing: the
// size first (asked before anything else lays out again what a loose join left), then every line, then
// the carets at every `stride`-th unit. `near`: how far apart in points carets may be.
std::string firstDifference(const TextLayout& pieces, const TextLayout& whole, double near,
                            std::size_t stride = 1) {
  const Size a = pieces.size(), b = whole.size();
  if (std::abs(a.height - b.height) > 0.01 || std::abs(a.width - b.width) > 0.01)
    return "size " + std::to_string(a.width) + "x" + std::to_string(a.height) + " in pieces, " +
           std::to_string(b.width) + "x" + std::to_string(b.height) + " whole";
  pieces.mendAll();
  const auto x = linesOf(pieces), y = linesOf(whole);
  for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
    if (i >= x.size() || i >= y.size() || x[i].first != y[i].first ||
        std::abs(x[i].second - y[i].second) > 0.01) {
      return "line " + std::to_string(i) + " of " + std::to_string(y.size()) + " starts at " +
             (i < x.size() ? std::to_string(x[i].first) : "-") + " in pieces, " +
             (i < y.size() ? std::to_string(y[i].first) : "-") + " whole";
    }
  }
  const std::size_t units = utf16Length(whole.text());
  for (std::size_t unit = 0; unit <= units; unit += stride) {
    for (bool trailing : {false, true}) {
      const Rect p = pieces.caretRect(unit, trailing), w = whole.caretRect(unit, trailing);
      if (std::abs(p.x() - w.x()) > near || std::abs(p.y() - w.y()) > near)
        return "caret at unit " + std::to_string(unit) + (trailing ? " trailing" : "") + ": " +
               std::to_string(p.x()) + "," + std::to_string(p.y()) + " in pieces, " + std::to_string(w.x()) +
               "," + std::to_string(w.y()) + " whole";
    }
  }
  return {};
}

// A small generator of our own: the same cases on every machine and library.
class Draws {
 public:
  explicit Draws(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
  std::size_t below(std::size_t n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return n == 0 ? 0 : state_ % n;
  }

 private:
  std::uint32_t state_;
};

struct TextKind {
  const char* name;
  std::vector<std::string> words;  // drawn at random, one after another
  // Whether the wraps an edit moves come back to the whole paragraph's within a few lines: not where
  // every character is a break opportunity of the same width, or where there is none.
  bool settles;
  // Where an emoji's font and a text font share a line, Pango may place a caret a fraction of a point
  // apart in a piece, even freshly cut: on its line and by its character still (a line is some 17 points
  // high, a character 4 or more wide).
  bool emoji = false;
};

const std::vector<TextKind>& textKinds() {
  static const std::vector<TextKind> kinds = {
      {"chinese",
       {"借款", "人的", "还款", "计划", "每月", "按时", "到账", "，", "请问", "为什么", "没有", "收到", "。"},
       false},
      {"latin words",
       {"the ", "borrower ", "repays ", "an ", "escrow ", "account ", "monthly, ", "why. "},
       true},
      {"no breaks at all", {"QmFz", "ZTY0", "IHRv", "a2Vu", "Ig==", "WW", "il", "9"}, false},
      {"mixed with emoji",
       {"借款", "repays ", "\xF0\x9F\x98\x80", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD ",
        "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", "还款", "ok "},
       false,
       true},
      {"spaces at wrap points", {"word ", "a  ", "longer     ", "x      ", "sentence. ", "   "}, true},
  };
  return kinds;
}

std::string drawText(Draws& draws, const TextKind& kind, std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += kind.words[draws.below(kind.words.size())];
  return out;
}

// A place in `text` between two characters.
std::size_t characterStart(const std::string& text, std::size_t byte) {
  byte = std::min(byte, text.size());
  while (byte > 0 && byte < text.size() && (static_cast<unsigned char>(text[byte]) & 0xC0) == 0x80) --byte;
  return byte;
}

// Where an edit falls: anywhere, or in the first or the last line of a piece, or at a join.
std::size_t drawPlace(Draws& draws, const TextLayout& layout) {
  const auto& paragraphs = layout.paragraphs();
  const auto& p = paragraphs[draws.below(paragraphs.size())];
  PangoLayoutLine* first = pango_layout_get_line_readonly(p.layout.get(), 0);
  PangoLayoutLine* last = pango_layout_get_line_readonly(p.layout.get(), std::max(p.lines - 1, 0));
  const auto within = [&](PangoLayoutLine* line) {
    const auto length = static_cast<std::size_t>(std::max(line ? line->length : 0, 0));
    const auto start = static_cast<std::size_t>(std::max(line ? line->start_index : 0, 0));
    return p.byte + std::min(start + draws.below(length + 1), p.length);
  };
  switch (draws.below(4)) {
    case 0:
      return characterStart(layout.text(), draws.below(layout.text().size() + 1));
    case 1:
      return characterStart(layout.text(), within(first));
    case 2:
      return characterStart(layout.text(), within(last));
    default:
      return p.byte + p.length;
  }
}

// One edit as a person makes it: a key, Backspace, a selection deleted, a run pasted (now and then with a
// line break in it).
std::string drawEdit(Draws& draws, const TextKind& kind, const TextLayout& layout, std::string* what) {
  std::string text = layout.text();
  const std::size_t at = drawPlace(draws, layout);
  switch (draws.below(5)) {
    case 0: {
      const std::string& word = kind.words[draws.below(kind.words.size())];
      *what = "key at " + std::to_string(at);
      return text.insert(at, word.substr(0, utf8CharacterLength(word, 0)));
    }
    case 1: {
      if (at == 0) return text;
      const std::size_t before = characterStart(text, at - 1);
      *what = "backspace at " + std::to_string(at);
      return text.erase(before, at - before);
    }
    case 2: {
      const std::size_t end = characterStart(text, at + 1 + draws.below(60));
      *what = "delete " + std::to_string(at) + "-" + std::to_string(end);
      return text.erase(at, end - at);
    }
    default: {
      std::string run = drawText(draws, kind, 1 + draws.below(80));
      if (draws.below(6) == 0) run.insert(characterStart(run, draws.below(run.size())), "\n");
      *what = "paste of " + std::to_string(run.size()) + " bytes at " + std::to_string(at);
      return text.insert(at, run);
    }
  }
}

// After any sequence of edits, the pieces give the lines, the height and the caret positions of the same
// text laid out whole: kinds of text that wrap in different ways, edits anywhere, in a piece's first and
// last line and at its joins. Where the wraps an edit moved have not come back to the whole paragraph's
// a bound of pieces after it, the loose join left there shows nowhere.
TEST(TextLayoutPieces, AfterEditsTheLongParagraphAnswersAsTheWholeOne) {
  constexpr int kSeeds = 4;
  constexpr int kEdits = 16;
  for (const TextKind& kind : textKinds()) {
    for (int seed = 1; seed <= kSeeds; ++seed) {
      SCOPED_TRACE(::testing::Message() << kind.name << ", seed " << seed);
      Draws draws(static_cast<std::uint32_t>(seed));
      const double near = kind.emoji ? 0.5 : 0.01;
      TextLayout pieces(kSmallPieces);
      pieces.update(wrappedAt(kWidth), drawText(draws, kind, 700));
      ASSERT_GE(piecesOf(pieces), 4u);
      {
        TextLayout whole(kWhole);
        whole.update(wrappedAt(kWidth), pieces.text());
        ASSERT_EQ(firstDifference(pieces, whole, near), "") << "fresh";
      }
      std::string history;
      for (int edit = 0; edit < kEdits; ++edit) {
        std::string what;
        const std::string text = drawEdit(draws, kind, pieces, &what);
        history += what + "; ";
        pieces.update(wrappedAt(kWidth), text);
        TextLayout whole(kWhole);
        whole.update(wrappedAt(kWidth), text);
        expectWellCut(pieces);
        if (kind.settles) {
          ASSERT_EQ(looseJoins(pieces).size(), 0u) << "after " << history;
        }
        ASSERT_EQ(firstDifference(pieces, whole, near), "") << "after " << history;
        expectWellCut(pieces);
      }
      TextLayout whole(kWhole);
      whole.update(wrappedAt(kWidth), pieces.text());
      if (!kind.emoji) expectSameAnswers(pieces, whole);
    }
  }
}

// Keys at one place near the start of a long Chinese paragraph, where a character moves every later wrap,
// leave the rest of the paragraph to be laid out again when asked for (one loose join after them, never
// more), and none shows: the size, the lines and the carets are the whole layout's after every key, and
// after the keys are taken back.
TEST(TextLayoutPieces, KeysAtOnePlaceShowNoLooseJoin) {
  const std::string text = repeated("借款人的还款计划每月按时到账请问为什么没有收到", 40);
  TextLayout pieces(kSmallPieces);
  pieces.update(wrappedAt(kWidth), text);
  ASSERT_GE(piecesOf(pieces), 2 * TextLayout::kSettlingPieces + 4);
  const std::size_t at = pieces.paragraphs()[1].byte + 9;
  std::string typed = text;
  std::size_t leftToMend = 0;
  for (int key = 0; key < 12; ++key) {
    typed.insert(at + 3 * static_cast<std::size_t>(key), "好");
    pieces.update(wrappedAt(kWidth), typed);
    TextLayout whole(kWhole);
    whole.update(wrappedAt(kWidth), typed);
    SCOPED_TRACE(::testing::Message() << "key " << key);
    EXPECT_LE(looseJoins(pieces).size(), 1u);
    leftToMend += looseJoins(pieces).size();
    ASSERT_EQ(firstDifference(pieces, whole, 0.01), "");
    EXPECT_TRUE(looseJoins(pieces).empty());
  }
  // The keys' runs stopped short of the paragraph's end: what is compared above was laid out when asked.
  EXPECT_GE(leftToMend, 6u);
  for (int key = 12; key-- > 0;) {
    typed.erase(at + 3 * static_cast<std::size_t>(key), 3);
    pieces.update(wrappedAt(kWidth), typed);
  }
  ASSERT_EQ(pieces.text(), text);
  TextLayout whole(kWhole);
  whole.update(wrappedAt(kWidth), text);
  EXPECT_EQ(firstDifference(pieces, whole, 0.01), "");
}

// The lines that show between two heights, as the painter draws them: of the paragraphs it is given.
std::vector<std::pair<std::size_t, double>> linesBetween(const TextLayout& layout, double top,
                                                         double bottom) {
  const auto [first, last] = layout.paragraphsBetween(top, bottom);
  std::vector<std::pair<std::size_t, double>> out;
  const auto all = linesOf(layout);
  const TextLayout::Paragraph* from = first < last ? &layout.paragraphs()[first] : nullptr;
  const TextLayout::Paragraph* to = last > first ? &layout.paragraphs()[last - 1] : nullptr;
  for (const auto& [unit, y] : all) {
    if (!from || unit < from->unit || unit > to->unit + to->units) continue;
    if (y >= top && y < bottom) out.emplace_back(unit, y);
  }
  return out;
}

// Keys, Backspace and a paste at the start, in the middle and at the end of long paragraphs: after each,
// the size, the lines a frame around the caret draws and the carets there are the whole layout's, asked
// in that order (each may lay out what a loose join left), and so is every line and caret after. In
// Chinese without punctuation and in a run with no break opportunity the rest of the paragraph is
// counted, not laid out, so the key and its frame lay out a bounded part of the paragraph.
TEST(TextLayoutPieces, EditsAnywhereShowWhatTheWholeLayoutShows) {
  const std::string chinese = repeated("借款人的还款计划每月按时到账请问为什么没有收到", 870);  // 20,010
  struct Case {
    const char* name;
    std::string text;
    std::size_t pieceBytes;
    std::string key;  // typed, and pasted seven times
    std::size_t stride;
    bool cheap;  // the rest of the paragraph counted: a key lays out a bounded part of it
    // What the edits are compared with: the paragraph laid out whole, or, where Pango takes too long over
    // that (a long run with no break), cut into pieces afresh, which answers as the whole one does.
    std::size_t reference = kWhole;
  };
  const Case cases[] = {
      {"chinese without punctuation", chinese, TextLayout::kPieceBytes, "好", 997, true},
      {"chinese without punctuation, small pieces",
       repeated("借款人的还款计划每月按时到账请问为什么没有收到", 40), kSmallPieces, "好", 1, false},
      {"a long run with no break opportunity", repeated("QmFzZTY0IHRva2VuIGZyb20gYSBwYXN0ZQ", 600),
       TextLayout::kPieceBytes, "e", 997, true, TextLayout::kPieceBytes},
      {"a run with no break opportunity", repeated("QmFzZTY0IHRva2VuIGZyb20gYSBwYXN0ZQ", 40), kSmallPieces,
       "e", 1, false},
      {"latin words", repeated("the borrower repays the escrow account monthly, ", 30), kSmallPieces, "e", 1,
       false},
  };
  enum class Edit { key, backspace, paste };
  const Edit edits[] = {Edit::key, Edit::key, Edit::key, Edit::backspace, Edit::backspace, Edit::paste};
  for (const Case& c : cases) {
    for (double share : {0.0, 0.5, 1.0}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", at " << share);
      TextLayout pieces(c.pieceBytes);
      pieces.update(wrappedAt(kWidth), c.text);
      ASSERT_GE(piecesOf(pieces), 8u);
      std::string text = c.text;
      // After the first character: a key there moves every later wrap of the paragraph.
      std::size_t at = std::max(characterStart(text, static_cast<std::size_t>(share * text.size())),
                                utf8CharacterLength(text, 0));
      for (Edit edit : edits) {
        if (edit == Edit::key) {
          text.insert(at, c.key);
          at += c.key.size();
        } else if (edit == Edit::backspace) {
          const std::size_t before = characterStart(text, at - 1);
          text.erase(before, at - before);
          at = before;
        } else {
          text.insert(at, repeated(c.key, 7));
          at += 7 * c.key.size();
        }
        SCOPED_TRACE(::testing::Message() << "edit " << static_cast<int>(edit) << " at byte " << at);
        TextLayout whole(c.reference);
        whole.update(wrappedAt(kWidth), text);
        const TextMeasure::LayoutCount was = TextMeasure::layoutCount();
        pieces.update(wrappedAt(kWidth), text);
        const Size size = pieces.size();
        EXPECT_NEAR(size.height, whole.size().height, 0.01);
        EXPECT_NEAR(size.width, whole.size().width, 0.01);
        // The frame that shows the key: the caret, and what a view of 300 points around it draws.
        const std::size_t unit = utf16Length(std::string_view(text).substr(0, at));
        const Rect caret = pieces.caretRect(unit);
        EXPECT_EQ(caret, whole.caretRect(unit));
        EXPECT_EQ(linesBetween(pieces, caret.y() - 150, caret.y() + 150),
                  linesBetween(whole, caret.y() - 150, caret.y() + 150));
        const TextMeasure::LayoutCount now = TextMeasure::layoutCount();
        if (c.cheap) {
          EXPECT_LE(now.bytes - was.bytes, 16 * c.pieceBytes);
        }
        for (std::size_t near : {unit, unit + 1, unit + 40}) {
          for (bool trailing : {false, true}) {
            EXPECT_EQ(pieces.caretRect(near, trailing), whole.caretRect(near, trailing)) << near;
          }
        }
        ASSERT_EQ(firstDifference(pieces, whole, 0.01, c.stride), "");
      }
      expectWellCut(pieces);
    }
  }
}

}  // namespace
}  // namespace pieces_test
}  // namespace ui
