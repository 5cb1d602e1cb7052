/*
 * Checks text measuring against real Pango layouts, and then the cutting of long texts down to
 * what a box can show. The first tests load fonts and compare families, widths and heights, so
 * their expected values hold only where the named fonts are installed. The later ones call
 * visiblePart, which gives no value when the text is to be laid out whole and otherwise a shorter
 * attributed text. Their bounds are computed from kNarrowestAdvance and kLowestLine, at the font
 * size of 14 that styleOf sets.
 */
#include "platform/ui/text/TextMeasure.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace ui {
namespace {

// Gives the family Pango really loads for a font, not the one asked for, by describing the loaded
// font again. " Bold" is added from the weight PANGO_WEIGHT_BOLD upwards. The result is empty if
// no font could be loaded.
std::string resolvedFace(const Font& font) {
  auto context = TextMeasure::createContext();
  PangoFontDescription* asked = pango_font_description_from_string(font.pangoDescription().c_str());
  PangoFont* loaded = pango_context_load_font(context.get(), asked);
  pango_font_description_free(asked);
  if (!loaded) return {};
  PangoFontDescription* got = pango_font_describe(loaded);
  // The family name belongs to the description, so it is copied into the string before the
  // description is freed.
  std::string face = pango_font_description_get_family(got);
  if (pango_font_description_get_weight(got) >= PANGO_WEIGHT_BOLD) face += " Bold";
  pango_font_description_free(got);
  g_object_unref(loaded);
  return face;
}

TEST(TextMeasure, FontNamesMapToTheProjectsFonts) {
  struct Case {
    Font font;
    const char* face;
  };
  // The names asked for need not exist: an unknown face must fall back to the system font's family
  // instead of failing.
  const Case cases[] = {
      {Font::systemFontOfSize(17), "Liberation Sans"},
      {Font::boldSystemFontOfSize(17), "Liberation Sans Bold"},
      {Font::fontWithNameSize("Arial", 14), "Liberation Sans"},
      {Font::fontWithNameSize("Arial-BoldMT", 18), "Liberation Sans Bold"},
      {Font::fontWithNameSize("Helvetica", 14), "Liberation Sans"},
      {Font::fontWithNameSize("Verdana-Bold", 14), "DejaVu Sans Bold"},
      {Font::fontWithNameSize("NoSuchFace-Regular", 14), "Liberation Sans"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolvedFace(c.font), c.face) << c.font;
}

TEST(TextMeasure, ChineseTextIsSetInTheCjkFont) {
  TextStyle style;
  style.text = AttributedString("收益");
  style.font = Font::systemFontOfSize(17);
  auto context = TextMeasure::createContext();
  auto layout = TextMeasure::createLayout(context.get(), style);
  // The line, its runs and the font in a run belong to the layout and are not freed here. Only the
  // description made from the font is.
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout.get(), 0);
  ASSERT_NE(line, nullptr);
  ASSERT_NE(line->runs, nullptr);
  auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
  PangoFontDescription* d = pango_font_describe(run->item->analysis.font);
  EXPECT_STREQ(pango_font_description_get_family(d), "WenQuanYi Micro Hei");
  pango_font_description_free(d);
  // One em per ideograph.
  EXPECT_DOUBLE_EQ(TextMeasure::measure(style).width, 34);
}

// Measures once with a plain context and once with a context that took over a doubled cairo scale.
// Metrics rounded to device pixels would differ between the two.
TEST(TextMeasure, SizesDoNotDependOnThePaintingScale) {
  TextStyle style;
  style.text = AttributedString("同意协议并登录 Login");
  style.font = Font::fontWithNameSize("Arial-BoldMT", 20);
  Size at1 = TextMeasure::measure(style);
  auto context = TextMeasure::createContext();
  // Nothing is painted on the surface. It only carries the transformation.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, 2, 2);
  // Has to follow cairo_scale, because it copies the transformation current at that moment, and to
  // precede createLayout, so that the layout is shaped with it.
  pango_cairo_update_context(cr, context.get());
  auto layout = TextMeasure::createLayout(context.get(), style);
  PangoRectangle logical;
  pango_layout_get_extents(layout.get(), nullptr, &logical);
  EXPECT_NEAR(logical.width / double(PANGO_SCALE), at1.width, 0.01);
  EXPECT_NEAR(logical.height / double(PANGO_SCALE), at1.height, 0.01);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// Both texts have the same four characters, so the width may differ only by the image's 30 points.
TEST(TextMeasure, InlineImageIsMeasuredAsACharacterOfItsSizeOnTheBaseline) {
  const Font font = Font::systemFontOfSize(14);
  auto image = Image::filled(Color::redColor(), {30, 40});
  TextStyle plain;
  plain.text = AttributedString("取现规则");
  plain.font = font;
  TextStyle withImage = plain;
  withImage.text = AttributedString("取现");
  withImage.text.append(AttributedString::attributedStringWithAttachment(image));
  withImage.text.append(AttributedString("规则"));
  const Size without = TextMeasure::measure(plain);
  const Size with = TextMeasure::measure(withImage);
  EXPECT_NEAR(with.width, without.width + 30, 0.5);
  // The image rises 40 points from the baseline; the line keeps the font's descent below it.
  auto layout = TextMeasure::createLayout(TextMeasure::createContext().get(), withImage);
  // Pango counts the baseline from the top of the layout in units of 1/PANGO_SCALE point. The
  // image is taller than the 14-point letters, so its 40 points alone set the distance.
  const double baseline = static_cast<double>(pango_layout_get_baseline(layout.get())) / PANGO_SCALE;
  EXPECT_NEAR(baseline, 40, 0.5);
  EXPECT_GT(with.height, 40);

  // Wrapped text makes room for the image like for any character.
  withImage.width = without.width;
  // The width just set fits the four characters without the image. With 30 points more the text
  // must go to a second line, which needs both the lifted line limit and a wrapping mode.
  withImage.numberOfLines = 0;
  withImage.lineBreakMode = LineBreakMode::wordWrapping;
  EXPECT_GT(TextMeasure::measure(withImage).height, with.height);
}

TEST(TextMeasure, BoundingRectWrapsAtTheWidthAndKeepsFractions) {
  Font font = Font::systemFontOfSize(14);
  Rect one = TextMeasure::boundingRectWithSize("为客户累计赚取的收益 1234.5 元", font, {INFINITY, INFINITY});
  Rect wrapped = TextMeasure::boundingRectWithSize("为客户累计赚取的收益 1234.5 元", font, {100, INFINITY});
  EXPECT_GT(one.size.width, 100);
  EXPECT_LE(wrapped.size.width, 100);
  // Each line is about 16.41 points high, and three make 49.2393. A height rounded up would be 50,
  // which the last check rules out.
  EXPECT_NEAR(wrapped.size.height, 49.2393, 0.001);  // three lines
  EXPECT_EQ(wrapped.origin, (Point{0, 0}));
  EXPECT_NE(wrapped.size.height, std::ceil(wrapped.size.height));
}

// Pango takes widths as int in units of 1/1024 point, so it can hold no more than about two
// million points. The larger finite widths here must act like infinity and not overflow into a
// narrow or negative width.
TEST(TextMeasure, WidthsBeyondAnyNumberMeasureAsUnbounded) {
  Font font = Font::systemFontOfSize(14);
  const std::string text = "为客户累计赚取的收益 1234.5 元";
  const Rect unbounded = TextMeasure::boundingRectWithSize(text, font, {INFINITY, INFINITY});
  for (double width : {static_cast<double>(INFINITY), 1e308, 1e12, std::numeric_limits<double>::max()}) {
    const Rect r = TextMeasure::boundingRectWithSize(text, font, {width, INFINITY});
    EXPECT_EQ(r.size, unbounded.size) << width;
  }
  EXPECT_GT(TextMeasure::boundingRectWithSize(text, font, {1e308, 1e308}).size.width, 100);
}

// A text of `count` copies of `piece`, then `tail` (so that its end can be told from its start).
std::string repeated(const std::string& piece, std::size_t count, const std::string& tail = "") {
  std::string out;
  out.reserve(piece.size() * count + tail.size());
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out + tail;
}

// The style's width is separate from the box given to visiblePart, so callers keep the two in step
// where it matters. A width of -1 stands for no width, and zero lines for no limit.
TextStyle styleOf(std::string text, LineBreakMode mode, int lines, double width = 200) {
  TextStyle style;
  style.text = AttributedString(std::move(text));
  style.font = Font::systemFontOfSize(14);
  style.lineBreakMode = mode;
  style.numberOfLines = lines;
  style.width = width;
  return style;
}

bool startsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}
bool endsWith(const std::string& text, const std::string& end) {
  // The size check comes first because the unsigned subtraction would wrap around for a text
  // shorter than the end.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(TextMeasure, ATextItsBoxCanShowIsLaidOutWhole) {
  const double kUnbounded = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::string text;
    LineBreakMode mode;
    int lines;
    Size box;
  };
  // Being too long for the line is not enough for a cut: 200 characters of "wide " stay whole. The
  // two huge texts stay whole because the box is unbounded in the direction in which they grow.
  const Case cases[] = {
      {"a short line", "可用余额（元）\n12580.50", LineBreakMode::truncatingTail, 1, {200, 20}},
      {"more than one line holds", repeated("wide ", 40), LineBreakMode::truncatingTail, 1, {200, 20}},
      {"a long text without a limit",
       repeated("第一行\n", 20000),
       LineBreakMode::wordWrapping,
       0,
       {200, kUnbounded}},
      {"a long line without a width", repeated("a", 100000), LineBreakMode::clipping, 1, {kUnbounded, 20}},
      {"the empty text", "", LineBreakMode::truncatingMiddle, 1, {0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(TextMeasure::visiblePart(styleOf(c.text, c.mode, c.lines), c.box)) << c.what;
  }
}

TEST(TextMeasure, ALongTextKeepsWhatItsLineBreakModeShows) {
  // Letters in several lengths of UTF-8, so that every cut lands next to characters of each length.
  const std::string start = "Start 起点 é 😀 ";
  const std::string end = " 终点 ü 😀 End";
  // The marked start and end occur once each, so a kept end cannot be mistaken for one of the
  // repeated pieces.
  const std::string text = start + repeated("abc 可用 ü 😀 ", 20000) + end;
  struct Case {
    LineBreakMode mode;
    int lines;
    Size box;
    bool keepsEnd;
  };
  const Case cases[] = {
      {LineBreakMode::truncatingTail, 1, {200, 20}, false},
      {LineBreakMode::clipping, 2, {200, 400}, false},
      {LineBreakMode::wordWrapping, 0, {200, 60}, false},
      {LineBreakMode::charWrapping, 0, {120, 300}, false},
      {LineBreakMode::truncatingHead, 1, {200, 20}, true},
      {LineBreakMode::truncatingMiddle, 3, {200, 60}, true},
  };
  for (const auto& c : cases) {
    const TextStyle style = styleOf(text, c.mode, c.lines, c.box.width);
    const std::optional<AttributedString> part = TextMeasure::visiblePart(style, c.box);
    ASSERT_TRUE(part) << static_cast<int>(c.mode);
    const std::string& kept = part->string();
    EXPECT_TRUE(g_utf8_validate(kept.data(), static_cast<gssize>(kept.size()), nullptr))
        << static_cast<int>(c.mode) << ": cut inside a character";
    EXPECT_EQ(part->length(), utf16Length(kept));
    // The start is expected in every mode, truncatingHead included, although that mode also keeps
    // the end.
    EXPECT_TRUE(startsWith(kept, start)) << static_cast<int>(c.mode);
    EXPECT_EQ(endsWith(kept, end), c.keepsEnd) << static_cast<int>(c.mode);
    if (!c.keepsEnd) {
      // Where the end is dropped, the part must be an unbroken prefix, with nothing left out in
      // between.
      EXPECT_TRUE(startsWith(text, kept)) << static_cast<int>(c.mode);
    }
    // No more than the box's lines (and one to spare) of the narrowest characters, with the end's line.
    const double perLine = c.box.width / (TextMeasure::kNarrowestAdvance * 14) + 2;
    // Zero lines becomes 1e9, so that the box's height alone decides. With a limit of 1 the
    // minimum is 1, and the check below allows three lines of characters.
    const double lines = std::min<double>(c.lines > 0 ? c.lines : 1e9,
                                          (c.box.height + 0.5) / (TextMeasure::kLowestLine * 14) + 2);
    EXPECT_LE(static_cast<double>(g_utf8_strlen(kept.data(), static_cast<gssize>(kept.size()))),
              (lines + 2) * perLine)
        << static_cast<int>(c.mode);
  }
}

TEST(TextMeasure, OnlyTheParagraphsTheLinesCanHoldAreKept) {
  const std::string text = repeated("第一行\n", 50000);
  // Each kept paragraph brings its break along, so a limit of 3 keeps exactly three copies, the
  // last break included.
  for (int lines : {1, 3}) {
    const auto part =
        TextMeasure::visiblePart(styleOf(text, LineBreakMode::truncatingTail, lines), {200, 400});
    ASSERT_TRUE(part) << lines;
    EXPECT_EQ(part->string(), repeated("第一行\n", static_cast<std::size_t>(lines))) << lines;
  }
  // Without a width each paragraph is one line, however long.
  const auto unwrapped =
      TextMeasure::visiblePart(styleOf(repeated("长", 9000) + "\n" + text, LineBreakMode::clipping, 1, -1),
                               {std::numeric_limits<double>::infinity(), 20});
  ASSERT_TRUE(unwrapped);
  // The 9000 characters survive because the box has no width to cut them by. The one-line limit
  // drops all that follows the first break.
  EXPECT_EQ(unwrapped->string(), repeated("长", 9000) + "\n");
}

TEST(TextMeasure, UnwrappedEachParagraphKeepsWhatTheBoxsWidthShows) {
  // As a button measures its title within its content: each paragraph one line, no wider than the box.
  const std::string wide = repeated("可用", 40000);
  const std::string text = wide + "\n短\n" + wide + "\n" + repeated("行\n", 1000);
  const Size box{200, 60};
  const auto part = TextMeasure::visiblePart(styleOf(text, LineBreakMode::clipping, 0, -1), box);
  ASSERT_TRUE(part);
  // The conversion rounds down before the 2 is added. The expected string is exact, so this
  // arithmetic must stay the same as the cutting's own.
  const std::size_t perLine = static_cast<std::size_t>(200 / (TextMeasure::kNarrowestAdvance * 14)) + 2;
  const std::size_t lines = static_cast<std::size_t>(60.5 / (TextMeasure::kLowestLine * 14)) + 2;
  const std::string cutWide = wide.substr(0, perLine * 3);  // "可用" takes three bytes a character
  // The two wide paragraphs and the short one use three of the lines, which leaves lines - 3 for
  // the repeated ones.
  EXPECT_EQ(part->string(), cutWide + "\n短\n" + cutWide + "\n" + repeated("行\n", lines - 3));
  // Even the cut paragraph is wider than the box, so the cut lies outside what can be seen.
  EXPECT_GT(TextMeasure::sizeOfText(cutWide, Font::systemFontOfSize(14)).width, box.width);
}

TEST(TextMeasure, TheKeptPartKeepsItsAttributes) {
  const Color red = Color::rgb255(255, 0, 0);
  const Font big = Font::boldSystemFontOfSize(20);
  // This makes 100001 characters of one UTF-16 unit each, so the big font covers units 99998 to
  // 100000. Cutting the middle must move that range to the end of the much shorter part.
  AttributedString text(repeated("余额", 50000, "元"));
  text.addColor(red, Range{0, 2});
  text.addFont(big, Range{text.length() - 3, 3});
  TextStyle style = styleOf("", LineBreakMode::truncatingMiddle, 1);
  style.text = text;
  const auto part = TextMeasure::visiblePart(style, {200, 30});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->attributesAt(0).color, red);
  EXPECT_EQ(part->attributesAt(1).color, red);
  EXPECT_FALSE(part->attributesAt(2).color);
  EXPECT_EQ(part->attributesAt(part->length() - 1).font, big);
  EXPECT_EQ(part->attributesAt(part->length() - 3).font, big);
  // The neighbours of both ranges are checked as well, since a range shifted or widened by one
  // unit at the cut would show there.
  EXPECT_FALSE(part->attributesAt(part->length() - 4).font);
}

}  // namespace
}  // namespace ui
