#pragma once

#include <optional>
#include <utility>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMeasure.h"

namespace ui {

// A text of many lines laid out as a text view shows it, wrapped at one width, with each paragraph (the
// text between two line breaks) a Pango layout of its own, kept while its text stays, as GTK's text view
// keeps one per line of its buffer. A change lays out again only the paragraphs it touched, and a
// position is asked of the one paragraph that holds it, so a key in a long text costs what its paragraph
// costs. A wrapped paragraph longer than a bound is laid out in pieces, each a layout of its own, cut
// where a line of the whole paragraph starts (so at a line-break opportunity, or between two characters
// as a reader sees them where a run has none), so a key in one very long paragraph costs what a key in
// one of a bounded length costs. Positions are in UTF-16 units of the text; points from the top left of
// the text.
class TextLayout {
 public:
  // How every paragraph is laid out; a change of any of it lays the whole text out again.
  struct Style {
    Font font;
    Color color = Color::blackColor();
    TextAlignment alignment = TextAlignment::left;
    LineBreakMode lineBreakMode = LineBreakMode::wordWrapping;
    double width = -1;  // negative: no wrapping
    bool operator==(const Style&) const = default;
  };
  // A paragraph, or a piece of one: a piece that `continues` is followed by the rest of its paragraph,
  // with no line break between. Its last line ends where a line of the whole paragraph does, freshly cut
  // and after keys, which lay out again the pieces whose wraps they moved; only where a key's moved wraps
  // have not come back to the old ones `kSettlingPieces` pieces after it (in Chinese or a run with no
  // break opportunity they may never), the join there is loose for a while: the piece is laid out alone,
  // its last line cut short. Nothing at or past a loose join is answered as it stands: each question
  // (what shows between two heights, a caret, a point, the size) first lays out again, from the loose
  // join on, as far as it reaches, so every answer is the whole paragraph's.
  struct Paragraph {
    std::size_t byte = 0;       // where it starts in the text
    std::size_t length = 0;     // bytes of its own, without the line break after it
    std::size_t separator = 0;  // bytes of that line break; none after the last paragraph or a piece
    bool continues = false;     // a piece, the next one the rest of its paragraph
    // Lines of `layout` that are its own: a piece's layout may run on into the next piece's first line,
    // so that its own last line ends as a wrapped line does (trailing blanks hung, a hyphen where a word
    // is cut); those further lines are not drawn.
    int lines = 0;
    std::size_t unit = 0;   // where it starts in UTF-16 units
    std::size_t units = 0;  // its own UTF-16 units
    double y = 0;
    double height = 0;
    double width = 0;
    PangoLayoutPtr layout;
    // What its own lines tell of its characters, for counting lines without Pango (see `countedTail`):
    // worked out once, when first asked.
    struct Glyphs {
      bool checked = false;
      bool usable = false;  // one font, a glyph a character, no blank, no break that takes a character
      const void* font = nullptr;
      int lineHeight = 0;         // of each line, in Pango units
      std::vector<int> advances;  // of each character, in Pango units
      std::vector<char> breaks;   // how a line may break before each character (the first: asked apart)
      int hyphen = 0;             // the advance of a hyphen ending one of its lines; 0: none does
      std::vector<std::size_t> lineLengths;  // characters of each of its lines
      // Whether a line may break where it starts, asked of the text around it: kept with the two
      // characters before it, which decide it here.
      std::pair<std::uint32_t, std::uint32_t> before{0, 0};
      int startBreaks = -1;  // -1: not asked; else as `breaks`
    };
    mutable Glyphs glyphs;
  };

  // A wrapped paragraph of more bytes than this is laid out in pieces of about this many (less the line
  // each piece's layout runs on into): a key costs a layout of a piece or two. Pango wraps a run with no
  // break opportunity in time that grows faster than its length, so the pieces are small.
  static constexpr std::size_t kPieceBytes = 512;
  // After a change, the kept pieces after it laid out again, at most, while their joins are not where Pango
  // wraps the run laid out again; past them, a join stays loose until something past it is asked for.
  static constexpr std::size_t kSettlingPieces = 4;
  // Pieces laid out again at a time when a question reaches a loose join.
  static constexpr std::size_t kMendingPieces = 8;

  explicit TextLayout(std::size_t pieceBytes = kPieceBytes);
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  // Brings the layout to `text` in `style`; `runs`, when given, are the text's attributes (a text with
  // attributes is laid out again whole whenever they change). Nothing is laid out when nothing changed.
  void update(const Style& style, const std::string& text,
              const std::vector<AttributedString::Run>* runs = nullptr);

  const std::string& text() const { return text_; }
  // In order, a long paragraph as its pieces, as laid out so far: the ones `paragraphsBetween` returns
  // are mended, so are all of them after `mendAll`.
  const std::vector<Paragraph>& paragraphs() const { return paragraphs_; }
  // The widest line and the height of all the lines; (0, 0) for no text. Past a loose join in a run of one
  // font without blanks (Chinese, a pasted token), the lines of the rest of its paragraph are counted
  // from its characters' advances, not laid out.
  Size size() const;
  // The paragraphs that show between `top` and `bottom`, as indexes [first, last), mended.
  std::pair<std::size_t, std::size_t> paragraphsBetween(double top, double bottom) const;
  // Mends every loose join: what a whole picture of the text needs.
  void mendAll() const;

  // As TextMeasure's functions of the same names answer for the whole text laid out at once.
  Rect caretRect(std::size_t unit) const;
  std::size_t caretIndexAtPoint(Point point) const { return caretPositionAtPoint(point).first; }
  // The caret's place nearest a point, and whether it stands at the end of a line a wrap ends (a click
  // right of such a line, or on its last character's right half, puts it after that character on that
  // line, as End does; Pango's own answer there is before the character, or the next line's start).
  std::pair<std::size_t, bool> caretPositionAtPoint(Point point) const;
  // For the caret, which at a wrap may stand on either line: `trailing` puts it at the end of the line the
  // wrap ends rather than at the start of the next.
  Rect caretRect(std::size_t unit, bool trailing) const;
  // The laid-out line the caret is on, to its true end (a wrapped line's end is the next line's start).
  Range lineAt(std::size_t unit, bool trailing) const;
  // The caret's place on the line below or above, as near `across` (points; NaN: the caret's own place,
  // written back) as that line has, and whether it is at the end of a wrapped line; none past the first
  // or the last line.
  std::optional<std::pair<std::size_t, bool>> positionOnNextLine(std::size_t unit, bool trailing, bool down,
                                                                 double& across) const;

 private:
  std::size_t paragraphAtUnit(std::size_t unit) const;
  // Lays out again from the first loose join on, a bound of pieces, and places the paragraphs again.
  void mendStep() const;
  // Mends until no loose join is in, or next to, the piece that holds `unit`.
  void mendPast(std::size_t unit) const;
  // Lays out again from byte `start` (where a line of the whole paragraph starts) to the kept paragraph
  // `back`, the paragraphs before `front` kept, and on through kept pieces whose joins its wraps moved,
  // at most `settlingPieces` of them before a join may stay loose. Kept paragraphs from `back` on are at
  // their old bytes less `delta`.
  void relay(std::size_t front, std::size_t back, std::size_t start, std::ptrdiff_t delta,
             std::size_t settlingPieces) const;
  // The lines' height and widest line, in Pango units, of the paragraph from the loose piece `first` to
  // the piece `last` that ends it, counted from the characters' advances where that can be trusted;
  // nothing where it cannot.
  std::optional<std::pair<long long, int>> countedTail(std::size_t first, std::size_t last) const;
  std::optional<std::pair<long long, int>> countTail(std::size_t first, std::size_t last) const;
  const Paragraph::Glyphs& glyphsOf(const Paragraph& paragraph) const;
  // How a line may break where a piece starts, as `Glyphs::breaks`.
  int breaksAtStart(const Paragraph& paragraph) const;
  std::string_view paragraphText(const Paragraph& paragraph) const;
  // The paragraph or piece that holds `unit`, the piece before when the caret trails at a join: the
  // index and the byte in it.
  std::pair<std::size_t, std::size_t> placeOf(std::size_t unit, bool trailing) const;
  // Splits text_ from byte `from` to `to` into paragraphs, laid out; `toEnd`: `to` is the text's end, and
  // the last paragraph, maybe empty, ends there without a line break; otherwise, where `to` starts no
  // paragraph,
  // the last piece continues there, and `runOn` bytes after it are the kept piece's first line.
  // How the last piece of a split ends at the kept piece after it, laid out run on into that one's first
  // line: where Pango wraps (`settled`); at a wrap before, the rest of its text left to the kept piece
  // (`moved`); not laid out, its only line running past the join (`apart`); or cut short there, as only
  // `mayStayLoose` allows (`loose`).
  enum class Join { settled, moved, apart, loose };
  std::vector<Paragraph> split(std::size_t from, std::size_t to, bool toEnd, std::size_t runOn = 0,
                               bool mayStayLoose = true, Join* join = nullptr) const;
  // Appends the paragraph from `start` to `end`, in pieces when it is long and wrapped, and tells how its
  // last piece ends, as `split` does.
  Join appendCut(std::vector<Paragraph>& out, std::size_t start, std::size_t end, std::size_t separator,
                 bool continues, std::size_t runOn, bool mayStayLoose, std::size_t& unit) const;
  bool cutsIntoPieces() const;
  // Lays out `length` bytes from `byte`, with `runOn` more after them that show no ink.
  PangoLayoutPtr layOutBytes(std::size_t byte, std::size_t length, std::size_t unit, std::size_t units,
                             std::size_t runOn = 0) const;
  // Takes `layout` for the paragraph, of which the first `lines` lines are its own.
  static void take(Paragraph& paragraph, PangoLayoutPtr layout, int lines);
  void layOut(Paragraph& paragraph) const;
  // The units, places and the widest width after paragraphs changed.
  void place() const;

  PangoContextPtr context_;
  std::size_t pieceBytes_;
  Style style_;
  bool laidOut_ = false;
  std::string text_;
  std::vector<AttributedString::Run> runs_;
  bool hasRuns_ = false;
  double spacing_ = 0;
  // Questions are const; mending lays out again under them.
  mutable std::vector<Paragraph> paragraphs_;
  mutable double width_ = 0;
  // The first piece that ends at a loose join; none: npos.
  mutable std::size_t firstLoose_ = static_cast<std::size_t>(-1);
  // Tails counted since the paragraphs were last placed: a frame asks the size more than once.
  struct Counted {
    std::size_t first = 0;
    std::size_t last = 0;
    std::optional<std::pair<long long, int>> tail;
  };
  mutable std::vector<Counted> counted_;
};

}  // namespace ui
