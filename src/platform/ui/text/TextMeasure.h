#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/graphics/GraphicsTypes.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/Font.h"

namespace ui {

enum class TextAlignment { left, center, right, justified, natural };
enum class LineBreakMode {
  wordWrapping,
  charWrapping,
  clipping,
  truncatingHead,
  truncatingTail,
  truncatingMiddle
};

// Everything that decides how a piece of text is laid out. Measuring and painting both build their
// Pango layout from this, so what is painted is exactly what was measured.
struct TextStyle {
  AttributedString text;              // plain text is one run without attributes
  Font font;                          // for runs without a font of their own
  Color color = Color::blackColor();  // for runs without a colour of their own
  TextAlignment alignment = TextAlignment::left;
  LineBreakMode lineBreakMode = LineBreakMode::truncatingTail;
  int numberOfLines = 1;  // 0: as many as the text needs
  double width = -1;      // wrapping width in points; negative: one line per paragraph, no wrapping
  // Height in points of the box the text shows in: lines below it never show, so they are not laid out.
  double height = std::numeric_limits<double>::infinity();
  // One line whatever the text holds: line breaks show as blanks of the same length, so every position of
  // the text is one of the layout (a field's line).
  bool singleLine = false;
  // Set while the desktop asks for high contrast: what the text is drawn over. Every run's colour is then
  // taken far enough from it to be read (Color.h: kTextContrast).
  std::optional<Color> readableOn;
};

struct GObjectUnref {
  void operator()(void* object) const;
};
using PangoLayoutPtr = std::unique_ptr<PangoLayout, GObjectUnref>;
using PangoContextPtr = std::unique_ptr<PangoContext, GObjectUnref>;

// Text measurement with Pango and the fonts of the project's fontconfig file (resources/fonts), never
// the user's fonts, with hinting off: the same numbers in every run and at every scale.
class TextMeasure {
 public:
  // No glyph of the project's fonts advances less than this share of its size (a hair space, 0.08), and
  // no line of them is lower than this share of the size of its smallest font (they take 1.13 and more).
  static constexpr double kNarrowestAdvance = 0.075;
  static constexpr double kLowestLine = 1.0;

  // The part of the style's text that can show in `box` (an infinite side: no limit) at the style's
  // lines and line-break mode, wrapped at the box's width when the style wraps: laid out, it gives the
  // lines the whole text gives there, truncated where the whole is truncated, while holding no more
  // characters than the box could at the narrowest advance and lowest line. Nothing when that is the
  // whole text. Every layout is built from this part, so a text of any length costs what its box shows.
  static std::optional<AttributedString> visiblePart(const TextStyle& style, Size box);

  // Points fontconfig's default configuration at the project's small file (where nothing chose another):
  // Pango loads the default on a thread of its own before the first measurement, and the system's whole
  // configuration takes long to read. Called in main, before any thread; later, only while the process
  // still has one thread, since the environment cannot change safely beside another.
  static void chooseFontConfigFile();
  // The process's font map, built once from the project's fontconfig file; main thread only.
  static PangoFontMap* fontMap();
  // A context with the font options used for measuring. To paint at any scale, call
  // pango_cairo_update_context(cr, context) and then lay out with createLayout.
  static PangoContextPtr createContext();
  static PangoLayoutPtr createLayout(PangoContext* context, const TextStyle& style);
  // The attachment a shape of such a layout stands for; null for a shape that is not one.
  static const TextAttachment* attachmentOfShape(const PangoAttrShape* shape);

  // Size in points of the text as laid out, limited to its number of lines; (0, 0) for empty text.
  static Size measure(const TextStyle& style);
  // The widest of a layout's first `numberOfLines` lines (all of them for 0) and their height.
  static Size extentOf(PangoLayout* layout, int numberOfLines = 0);
  // Size of one line of plain text in a font.
  static Size sizeOfText(const std::string& text, const Font& font);
  // The text's own drawing additions (boundingRectWithSize:options:attributes:context: with line
  // fragments): wrapped at the width (infinite: no wrapping), as many lines as it takes, in fractional
  // points at the origin. `font` serves runs without a font.
  static Rect boundingRectWithSize(const AttributedString& text, const Font& font, Size size);
  static Rect boundingRectWithSize(const std::string& text, const Font& font, Size size) {
    return boundingRectWithSize(AttributedString(text), font, size);
  }
  // Height of one line of the font.
  static double lineHeight(const Font& font);

  // Where a caret before the character at UTF-16 unit `unit` of the style's text stands, as the style
  // lays the text out from the origin: a rectangle of no width, as high as its line. Past the end: after
  // the last character.
  static Rect caretRect(const TextStyle& style, std::size_t unit);
  // The caret position (in UTF-16 units) nearest `point` of the laid-out text: the side of the character
  // under it that the point is closer to, the end of a line right of it (of a wrapped line too, where the
  // caret then stands after its last character rather than at the next line's start).
  static std::size_t caretIndexAtPoint(const TextStyle& style, Point point);
  // Where Pango's answer for a point `x` (Pango units) at byte `byte` of a layout falls on the last
  // character of a line a wrap ends, past its middle: the byte of that line's end, after the character.
  // Pango puts the caret before such a character there (or at the next line's start when it is alone on
  // its line). `wrapsAtEnd` says the layout's own last line wraps too (a piece of a longer paragraph).
  static std::optional<std::size_t> wrappedLineEndAtPoint(PangoLayout* layout, int x, std::size_t byte,
                                                          bool wrapsAtEnd);

  static std::string fontConfigPath();

  // Layouts built by createLayout in this process, and the bytes of text they held: what a test counts to
  // see that an edit lays out only what it changed.
  struct LayoutCount {
    std::uint64_t layouts = 0;
    std::uint64_t bytes = 0;
  };
  static LayoutCount layoutCount();
};

}  // namespace ui
