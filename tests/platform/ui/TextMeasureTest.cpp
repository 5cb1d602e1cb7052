/*
 * Checks which fonts Pango really picks for the UI's font names and what sizes TextMeasure reports
 * for text, inline images and wrapped lines. Most tests compare two measurements, such as with and
 * without an image or bounded and unbounded, while a few expect exact figures that depend on the
 * installed fonts. Where a size alone is not enough, a test builds the layout through
 * createContext() and createLayout() and reads it with Pango directly.
 */
#include "platform/ui/TextMeasure.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <string>

namespace ui {
namespace {

// Loads the font and describes what came back, so the answer is the face after substitution and
// not the name asked for. Returns an empty string when nothing loads, which matches no row of the
// table.
std::string resolvedFace(const Font& font) {
  auto context = TextMeasure::createContext();
  PangoFontDescription* asked = pango_font_description_from_string(font.pangoDescription().c_str());
  PangoFont* loaded = pango_context_load_font(context.get(), asked);
  pango_font_description_free(asked);
  if (!loaded) return {};
  PangoFontDescription* got = pango_font_describe(loaded);
  // The family name belongs to the description, so it is copied into a string before the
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
  // The line and its runs belong to the layout and are not freed here; only the description made
  // from the run's font is.
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout.get(), 0);
  ASSERT_NE(line, nullptr);
  ASSERT_NE(line->runs, nullptr);
  // Only the first run is looked at, which is enough to show which font the first ideograph was
  // given.
  auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
  PangoFontDescription* d = pango_font_describe(run->item->analysis.font);
  EXPECT_STREQ(pango_font_description_get_family(d), "WenQuanYi Micro Hei");
  pango_font_description_free(d);
  // One em per ideograph.
  EXPECT_DOUBLE_EQ(TextMeasure::measure(style).width, 34);
}

TEST(TextMeasure, SizesDoNotDependOnThePaintingScale) {
  TextStyle style;
  style.text = AttributedString("同意协议并登录 Login");
  style.font = Font::fontWithNameSize("Arial-BoldMT", 20);
  Size at1 = TextMeasure::measure(style);
  auto context = TextMeasure::createContext();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, 2, 2);
  // Hands the doubled scale to the context before the layout is made from it, so the layout is
  // shaped under that scale. Its extents are still in unscaled units and should match the
  // measurement taken without a surface.
  pango_cairo_update_context(cr, context.get());
  auto layout = TextMeasure::createLayout(context.get(), style);
  PangoRectangle logical;
  pango_layout_get_extents(layout.get(), nullptr, &logical);
  // Pango reports extents in integer units of 1/PANGO_SCALE, hence the division before comparing.
  EXPECT_NEAR(logical.width / double(PANGO_SCALE), at1.width, 0.01);
  EXPECT_NEAR(logical.height / double(PANGO_SCALE), at1.height, 0.01);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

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
  // Both strings have the same four characters, so the difference in width is the 30 of the image.
  EXPECT_NEAR(with.width, without.width + 30, 0.5);
  // The image rises 40 points from the baseline; the line keeps the font's descent below it.
  auto layout = TextMeasure::createLayout(TextMeasure::createContext().get(), withImage);
  const double baseline = static_cast<double>(pango_layout_get_baseline(layout.get())) / PANGO_SCALE;
  EXPECT_NEAR(baseline, 40, 0.5);
  EXPECT_GT(with.height, 40);

  // Wrapped text makes room for the image like for any character.
  withImage.width = without.width;
  // The available width is that of the text without the image, about 30 too little for one line,
  // so the content has to go on to a second line and the height must grow.
  withImage.numberOfLines = 0;
  withImage.lineBreakMode = LineBreakMode::wordWrapping;
  EXPECT_GT(TextMeasure::measure(withImage).height, with.height);
}

TEST(TextMeasure, BoundingRectWrapsAtTheWidthAndKeepsFractions) {
  Font font = Font::systemFontOfSize(14);
  Rect one = TextMeasure::boundingRectWithSize("为客户累计赚取的收益 1234.5 元", font, {INFINITY, INFINITY});
  Rect wrapped = TextMeasure::boundingRectWithSize("为客户累计赚取的收益 1234.5 元", font, {100, INFINITY});
  // Confirms that the text is wider than 100 on one line, so the narrower call really has to wrap.
  EXPECT_GT(one.size.width, 100);
  EXPECT_LE(wrapped.size.width, 100);
  EXPECT_NEAR(wrapped.size.height, 49.2393, 0.001);  // three lines
  EXPECT_EQ(wrapped.origin, (Point{0, 0}));
  // A height rounded up to 50 would fail here; the fraction of 49.2393 has to survive.
  EXPECT_NE(wrapped.size.height, std::ceil(wrapped.size.height));
}

TEST(TextMeasure, WidthsBeyondAnyNumberMeasureAsUnbounded) {
  Font font = Font::systemFontOfSize(14);
  const std::string text = "为客户累计赚取的收益 1234.5 元";
  const Rect unbounded = TextMeasure::boundingRectWithSize(text, font, {INFINITY, INFINITY});
  // Pango keeps a layout's width as an int in units of 1/PANGO_SCALE, so even 1e12 points is far
  // beyond what it can hold. Each of these widths must give exactly the unbounded size.
  for (double width : {static_cast<double>(INFINITY), 1e308, 1e12, std::numeric_limits<double>::max()}) {
    const Rect r = TextMeasure::boundingRectWithSize(text, font, {width, INFINITY});
    EXPECT_EQ(r.size, unbounded.size) << width;
  }
  // Here the height is huge and finite too, and the text must still come out wider than 100, as it
  // does on one line.
  EXPECT_GT(TextMeasure::boundingRectWithSize(text, font, {1e308, 1e308}).size.width, 100);
}

}  // namespace
}  // namespace ui
