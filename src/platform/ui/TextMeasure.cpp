/*
 * Turns styled text into Pango layouts and measures them. One font map, built on first use from
 * the bundle's font configuration, serves every context; createContext() fixes how glyphs are
 * rendered and placed, and createLayout() applies a text's runs, alignment, wrapping and
 * truncation. measure() builds a layout on a shared context and walks its lines, and the helpers
 * after it only fill in a style and call it.
 */
#include "platform/ui/TextMeasure.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/base/Bundle.h"
#include "platform/base/Log.h"
#include "platform/base/value.h"

namespace ui {

void GObjectUnref::operator()(void* object) const {
  // g_object_unref complains about a null pointer, so null is skipped.
  if (object) g_object_unref(object);
}

std::string TextMeasure::fontConfigPath() {
  return (base::Bundle::defaultResourceDirectory() / "fonts" / "fonts.conf").string();
}

// Built once, on the first call, and kept for the life of the process.
PangoFontMap* TextMeasure::fontMap() {
  static PangoFontMap* map = [] {
    // With overwrite at 0 a value already in the environment stays, so `chosen` below may name
    // another file.
    std::string path = fontConfigPath();
    // Pango loads fontconfig's default configuration on a thread of its own and waits for it before the
    // first measurement; pointing the default at our small file spares reading the whole system's.
    ::setenv("FONTCONFIG_FILE", path.c_str(), /*overwrite=*/0);
    FcConfig* config = FcConfigCreate();
    // A failed load is logged and the setup goes on with what the configuration holds.
    if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue))
      base::logError("fonts: cannot load " + path);
    FcConfigBuildFonts(config);
    // The default would be read from the same file; made it before Pango starts, its thread finds it there
    // and loads none, which would also read every sample file of the system's fontconfig.
    const char* chosen = std::getenv("FONTCONFIG_FILE");
    // Becomes the process's default only if the environment names this very file; a different
    // choice there is left to take effect.
    if (chosen != nullptr && path == chosen) FcConfigSetCurrent(config);
    PangoFontMap* m = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m), config);
    // Gives up only the reference held here; the font map has its own.
    FcConfigDestroy(config);
    return m;
  }();
  return map;
}

PangoContextPtr TextMeasure::createContext() {
  PangoContext* context = pango_font_map_create_context(fontMap());
  cairo_font_options_t* options = cairo_font_options_create();
  // Hinting would fit outlines and advances to the pixel grid, and widths would then no longer
  // grow evenly with the scale.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  // Pango has copied the options, so they can go at once.
  cairo_font_options_destroy(options);
  // Unrounded positions keep widths proportional to the scale the text is painted at.
  pango_context_set_round_glyph_positions(context, FALSE);
  // The language guides the choice of font and glyph forms for Han characters.
  pango_context_set_language(context, pango_language_from_string("zh-cn"));
  return PangoContextPtr(context);
}

namespace {

// The caller frees the description.
PangoFontDescription* describe(const Font& font) {
  return pango_font_description_from_string(font.pangoDescription().c_str());
}

// A new attribute covers the whole text; this narrows it to bytes [begin, end).
PangoAttribute* spanned(PangoAttribute* a, std::size_t begin, std::size_t end) {
  a->start_index = static_cast<guint>(begin);
  a->end_index = static_cast<guint>(end);
  return a;
}

guint16 channel(double v) {
  // Adding 0.5 before the cut to an integer rounds to nearest: 0.5 gives 32768, and 1.0 gives
  // 65535 without overflowing.
  return static_cast<guint16>(std::clamp(v, 0.0, 1.0) * 65535.0 + 0.5);
}

// Pango copies attributes along with their lists, so each copy gets an attachment of its own for
// destroyAttachment() to delete.
gpointer copyAttachment(gconstpointer data) {
  return new TextAttachment(*static_cast<const TextAttachment*>(data));
}

void destroyAttachment(gpointer data) {
  delete static_cast<TextAttachment*>(data);
}

// The attachment's box stands on the baseline: its logical rectangle rises from it by its height.
PangoAttribute* shapeOf(const TextAttachment& attachment) {
  // Pango's y grows downwards from the baseline: a height of 10 gives y -10240 and height 10240,
  // so the bottom is at 0.
  PangoRectangle box{0, -static_cast<int>(attachment.bounds.height * PANGO_SCALE),
                     static_cast<int>(attachment.bounds.width * PANGO_SCALE),
                     static_cast<int>(attachment.bounds.height * PANGO_SCALE)};
  return pango_attr_shape_new_with_data(&box, &box, new TextAttachment(attachment), copyAttachment,
                                        destroyAttachment);
}

PangoContext* measuringContext() {
  // release() leaves the context without an owner, so it lives until the process ends.
  static PangoContext* context = TextMeasure::createContext().release();
  return context;
}

}  // namespace

// The destroy function serves as the type tag: only shapeOf() sets this one, so a match proves
// what `data` points to. The attachment still belongs to the attribute.
const TextAttachment* TextMeasure::attachmentOfShape(const PangoAttrShape* shape) {
  return shape && shape->destroy_func == destroyAttachment ? static_cast<const TextAttachment*>(shape->data)
                                                           : nullptr;
}

// The caller owns the layout. A negative or infinite style.width leaves it without a width, so
// only line breaks in the text end a line.
PangoLayoutPtr TextMeasure::createLayout(PangoContext* context, const TextStyle& style) {
  PangoLayout* layout = pango_layout_new(context);
  const std::string& text = style.text.string();
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));

  PangoFontDescription* base = describe(style.font);
  pango_layout_set_font_description(layout, base);
  pango_font_description_free(base);

  PangoAttrList* attrs = pango_attr_list_new();
  std::optional<double> spacing;
  for (const auto& run : style.text.runs()) {
    // Runs count UTF-16 units, Pango bytes: in "éa" the run over unit 1 to 2 covers bytes 2 to 3.
    std::size_t begin = utf16ToByteOffset(text, run.range.location);
    std::size_t end = utf16ToByteOffset(text, run.range.end());
    const TextAttributes& a = run.attributes;
    if (a.font) {
      PangoFontDescription* d = describe(*a.font);
      pango_attr_list_insert(attrs, spanned(pango_attr_font_desc_new(d), begin, end));
      // The attribute made its own copy of the description.
      pango_font_description_free(d);
    }
    // A run without a color of its own takes the style's, so every run carries a foreground.
    Color c = a.color.value_or(style.color);
    pango_attr_list_insert(
        attrs,
        spanned(pango_attr_foreground_new(channel(c.red), channel(c.green), channel(c.blue)), begin, end));
    if (c.alpha < 1.0)
      pango_attr_list_insert(attrs, spanned(pango_attr_foreground_alpha_new(channel(c.alpha)), begin, end));
    // A layout has one spacing for all its lines, so the first run that names one decides.
    if (a.lineSpacing && !spacing) spacing = a.lineSpacing;
    if (a.attachment) pango_attr_list_insert(attrs, spanned(shapeOf(*a.attachment), begin, end));
  }
  pango_layout_set_attributes(layout, attrs);
  // The layout holds its own reference to the list.
  pango_attr_list_unref(attrs);
  if (spacing) pango_layout_set_spacing(layout, base::saturatedInt(*spacing * PANGO_SCALE));

  switch (style.alignment) {
    case TextAlignment::center:
      pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
      break;
    case TextAlignment::right:
      pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
      break;
    case TextAlignment::justified:
      pango_layout_set_justify(layout, TRUE);
      pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
      break;
    default:
      pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
  }

  // An infinite width (a row measuring without a bound) wraps nowhere, as no width does.
  if (style.width >= 0 && std::isfinite(style.width)) {
    pango_layout_set_width(layout, base::saturatedInt(style.width * PANGO_SCALE));
    // PANGO_WRAP_WORD_CHAR breaks between words, and inside a word only when it does not fit on a
    // line.
    pango_layout_set_wrap(
        layout, style.lineBreakMode == LineBreakMode::charWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
    if (style.lineBreakMode == LineBreakMode::truncatingTail) ellipsize = PANGO_ELLIPSIZE_END;
    if (style.lineBreakMode == LineBreakMode::truncatingHead) ellipsize = PANGO_ELLIPSIZE_START;
    if (style.lineBreakMode == LineBreakMode::truncatingMiddle) ellipsize = PANGO_ELLIPSIZE_MIDDLE;
    if (ellipsize != PANGO_ELLIPSIZE_NONE) {
      // With no line limit, as TextLayout asks for, the height is G_MAXINT, so the text can still
      // wrap onto further lines.
      pango_layout_set_ellipsize(layout, ellipsize);
      // A negative height limits the paragraph to that many lines, the last one ellipsized.
      // (A height of -1, Pango's default, would limit an ellipsized paragraph to one line.)
      pango_layout_set_height(layout, style.numberOfLines > 0 ? -style.numberOfLines : G_MAXINT);
    } else if (style.numberOfLines == 1) {
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
  }
  return PangoLayoutPtr(layout);
}

Size TextMeasure::measure(const TextStyle& style) {
  // Pango gives an empty layout the height of one line, so empty text is answered before one is
  // made.
  if (style.text.string().empty()) return {0, 0};
  PangoLayoutPtr layout = createLayout(measuringContext(), style);
  PangoLayoutIter* it = pango_layout_get_iter(layout.get());
  int lines = 0;
  int width = 0;
  int bottom = 0;
  do {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    // The widest line's own width counts, not its offset from alignment.
    width = std::max(width, logical.width);
    bottom = logical.y + logical.height;
    ++lines;
    // Without truncation the layout holds every line, so the limit is applied here: five lines of
    // height 20 with a limit of 2 measure 40.
    if (style.numberOfLines > 0 && lines >= style.numberOfLines) break;
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  return {static_cast<double>(width) / PANGO_SCALE, static_cast<double>(bottom) / PANGO_SCALE};
}

Size TextMeasure::sizeOfText(const std::string& text, const Font& font) {
  TextStyle style;
  style.text = AttributedString(text);
  style.font = font;
  style.numberOfLines = 0;
  return measure(style);
}

Rect TextMeasure::boundingRectWithSize(const AttributedString& text, const Font& font, Size size) {
  TextStyle style;
  style.text = text;
  style.font = font;
  style.numberOfLines = 0;
  style.lineBreakMode = LineBreakMode::wordWrapping;
  // A zero width means no bound here, while createLayout() would wrap at it, so it is passed on as
  // -1. Only the width limits the text; size.height is not read.
  style.width = std::isfinite(size.width) && size.width > 0 ? size.width : -1;
  Size measured = measure(style);
  return Rect(0, 0, measured.width, measured.height);
}

double TextMeasure::lineHeight(const Font& font) {
  TextStyle style;
  // Some text is needed, as measure() gives an empty one no height.
  style.text = AttributedString("Ag");
  style.font = font;
  return measure(style).height;
}

}  // namespace ui
