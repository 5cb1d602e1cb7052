#include "platform/ui/text/TextMeasure.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

#include "platform/base/Bundle.h"
#include "platform/base/Environment.h"
#include "platform/base/Log.h"
#include "platform/base/value.h"
#include "platform/ui/text/TextLineBreaks.h"

namespace ui {

void GObjectUnref::operator()(void* object) const {
  if (object) g_object_unref(object);
}

std::string TextMeasure::fontConfigPath() {
  return (base::Bundle::defaultResourceDirectory() / "fonts" / "fonts.conf").string();
}

void TextMeasure::chooseFontConfigFile() {
  if (std::getenv("FONTCONFIG_FILE") || base::threadCount() != 1) return;
  base::setEnvironment("FONTCONFIG_FILE", fontConfigPath(), /*overwrite=*/false);
}

PangoFontMap* TextMeasure::fontMap() {
  static PangoFontMap* map = [] {
    std::string path = fontConfigPath();
    chooseFontConfigFile();
    FcConfig* config = FcConfigCreate();
    if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue))
      base::logError("fonts: cannot load " + path);
    FcConfigBuildFonts(config);
    // The default would be read from the same file; made it before Pango starts, its thread finds it there
    // and loads none, which would also read every sample file of the system's fontconfig.
    const char* chosen = std::getenv("FONTCONFIG_FILE");
    if (chosen != nullptr && path == chosen) FcConfigSetCurrent(config);
    PangoFontMap* m = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m), config);
    FcConfigDestroy(config);
    return m;
  }();
  return map;
}

PangoContextPtr TextMeasure::createContext() {
  PangoContext* context = pango_font_map_create_context(fontMap());
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  // Unrounded positions keep widths proportional to the scale the text is painted at.
  pango_context_set_round_glyph_positions(context, FALSE);
  pango_context_set_language(context, pango_language_from_string("zh-cn"));
  return PangoContextPtr(context);
}

namespace {

PangoFontDescription* describe(const Font& font) {
  return pango_font_description_from_string(font.pangoDescription().c_str());
}

PangoAttribute* spanned(PangoAttribute* a, std::size_t begin, std::size_t end) {
  a->start_index = static_cast<guint>(begin);
  a->end_index = static_cast<guint>(end);
  return a;
}

guint16 channel(double v) {
  return static_cast<guint16>(std::clamp(v, 0.0, 1.0) * 65535.0 + 0.5);
}

gpointer copyAttachment(gconstpointer data) {
  return new TextAttachment(*static_cast<const TextAttachment*>(data));
}

void destroyAttachment(gpointer data) {
  delete static_cast<TextAttachment*>(data);
}

// The attachment's box stands on the baseline: its logical rectangle rises from it by its height.
PangoAttribute* shapeOf(const TextAttachment& attachment) {
  PangoRectangle box{0, -static_cast<int>(attachment.bounds.height * PANGO_SCALE),
                     static_cast<int>(attachment.bounds.width * PANGO_SCALE),
                     static_cast<int>(attachment.bounds.height * PANGO_SCALE)};
  return pango_attr_shape_new_with_data(&box, &box, new TextAttachment(attachment), copyAttachment,
                                        destroyAttachment);
}

constexpr double kUnlimited = std::numeric_limits<double>::infinity();
constexpr std::size_t kEndless = std::numeric_limits<std::size_t>::max();

// A count worked out from outside sizes: `spare` more than the whole part of `value`, endless when the
// value is not a finite number within reach.
std::size_t countOf(double value, std::size_t spare) {
  if (!(value >= 0) || value > 1e9) return kEndless;
  return static_cast<std::size_t>(value) + spare;
}

std::size_t saturatedProduct(std::size_t a, std::size_t b) {
  if (a == kEndless || b == kEndless) return kEndless;
  return a != 0 && b > kEndless / a ? kEndless : a * b;
}

TextMeasure::LayoutCount& counted() {
  static TextMeasure::LayoutCount count;
  return count;
}

PangoContext* measuringContext() {
  static PangoContext* context = TextMeasure::createContext().release();
  return context;
}

bool sameStyle(const TextStyle& a, const TextStyle& b) {
  return a.font == b.font && a.color == b.color && a.alignment == b.alignment &&
         a.lineBreakMode == b.lineBreakMode && a.numberOfLines == b.numberOfLines && a.width == b.width &&
         a.height == b.height && a.singleLine == b.singleLine && a.readableOn == b.readableOn &&
         a.text.string() == b.text.string() && a.text == b.text;
}

// The layout of a style measured lately, or a new one: an input asks several positions of one text for
// each frame (where it starts, where the caret and the selection stand), and each would lay it out again.
PangoLayout* measuringLayout(const TextStyle& style) {
  static std::deque<std::pair<TextStyle, PangoLayoutPtr>> recent;
  for (const auto& [known, layout] : recent) {
    if (sameStyle(known, style)) return layout.get();
  }
  if (recent.size() >= 8) recent.pop_back();
  recent.emplace_front(style, TextMeasure::createLayout(measuringContext(), style));
  return recent.front().second.get();
}

}  // namespace

std::optional<AttributedString> TextMeasure::visiblePart(const TextStyle& style, Size box) {
  const std::string& text = style.text.string();
  const std::vector<AttributedString::Run> runs = style.text.runs();
  double smallest = style.font.pointSize();
  double spacing = 0;
  for (const auto& run : runs) {
    if (run.attributes.font) smallest = std::min(smallest, run.attributes.font->pointSize());
    if (run.attributes.lineSpacing) spacing = std::min(spacing, *run.attributes.lineSpacing);
  }
  // Text under a point is not read: bounding it as text of one point keeps its part as small.
  smallest = std::max(smallest, 1.0);
  const double lowestLine = kLowestLine * smallest + spacing;

  // Characters one line can hold, with one to spare for a cluster that overflows it alone; lines the box
  // can hold, with one to spare so that a text cut by the height is still seen to be cut.
  const std::size_t perLine = countOf(box.width / (kNarrowestAdvance * smallest), 2);
  std::size_t lines = style.numberOfLines > 0 ? static_cast<std::size_t>(style.numberOfLines) : kEndless;
  if (lowestLine > 0) lines = std::min(lines, countOf((box.height + 0.5) / lowestLine, 2));
  if (lines == kEndless) return std::nullopt;
  // Fewer bytes than that many characters: nothing to cut.
  if (perLine != kEndless && text.size() <= saturatedProduct(lines + 2, perLine)) return std::nullopt;
  // Unwrapped, a paragraph is one line and nothing is truncated. Wrapped, a head or middle truncation
  // shows the end of the paragraph it cuts as well.
  const bool wraps = style.width >= 0 && std::isfinite(style.width);
  const bool showsEnd = wraps && (style.lineBreakMode == LineBreakMode::truncatingHead ||
                                  style.lineBreakMode == LineBreakMode::truncatingMiddle);

  // Paragraph by paragraph, in bytes and in UTF-16 units. A wrapped paragraph takes a line for every
  // `perLine` characters and at least one; the first with more than the lines left can hold fills them
  // and ends the part. An unwrapped one takes one line, with no more than `perLine` characters of it.
  struct Piece {
    std::size_t byte, endByte, unit, endUnit;
  };
  std::vector<Piece> kept;
  auto keep = [&kept](Piece piece) {
    if (piece.endUnit <= piece.unit) return;
    if (!kept.empty() && kept.back().endUnit == piece.unit) {
      kept.back().endByte = piece.endByte;
      kept.back().endUnit = piece.endUnit;
    } else {
      kept.push_back(piece);
    }
  };
  std::size_t left = lines;
  Piece at{};  // where the scan is
  bool cut = false;
  while (at.byte < text.size()) {
    if (left == 0) {
      cut = true;
      break;
    }
    // The lines left and one more, so that a line broken before a word reads the word it breaks before.
    const std::size_t head = wraps ? saturatedProduct(left + 1, perLine) : perLine;
    const Piece start = at;
    Piece headEnd = at;
    Piece contentEnd = at;
    std::size_t characters = 0;
    while (at.byte < text.size()) {
      contentEnd = at;
      if (const std::size_t ends = lineBreakAt(text, at.byte)) {
        at.unit += lineBreakUnits(text, at.byte);
        at.byte += ends;
        break;
      }
      const std::size_t n = utf8CharacterLength(text, at.byte);
      at.byte += n;
      at.unit += n == 4 ? 2 : 1;
      contentEnd = at;
      if (++characters == head) headEnd = at;
      // A paragraph cut at its head is read to its end only when its end or its separator is kept.
      if (characters > head && wraps && !showsEnd) break;
    }
    if (characters <= head + (showsEnd ? perLine : 0)) {
      keep({start.byte, at.byte, start.unit, at.unit});
      left -= wraps ? std::min(left, std::max<std::size_t>(1, characters / perLine)) : 1;
      continue;
    }
    cut = true;
    keep({start.byte, headEnd.byte, start.unit, headEnd.unit});
    if (!wraps) {
      keep({contentEnd.byte, at.byte, contentEnd.unit, at.unit});
      --left;
      continue;
    }
    if (showsEnd) {
      Piece from = contentEnd;
      for (std::size_t taken = 0; taken < perLine && from.byte > 0; ++taken) {
        std::size_t lead = from.byte - 1;
        while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
        from.unit -= utf8CharacterLength(text, lead) == 4 ? 2 : 1;
        from.byte = lead;
      }
      keep({from.byte, contentEnd.byte, from.unit, contentEnd.unit});
    }
    break;
  }
  if (!cut) return std::nullopt;

  std::string shown;
  for (const Piece& piece : kept) shown.append(text, piece.byte, piece.endByte - piece.byte);
  AttributedString part(std::move(shown));
  std::size_t offset = 0;
  for (const Piece& piece : kept) {
    for (const auto& run : runs) {
      const std::size_t from = std::max(run.range.location, piece.unit);
      const std::size_t to = std::min(run.range.end(), piece.endUnit);
      if (from < to && run.attributes != TextAttributes{})
        part.addAttributes(run.attributes, Range{offset + from - piece.unit, to - from});
    }
    offset += piece.endUnit - piece.unit;
  }
  return part;
}

const TextAttachment* TextMeasure::attachmentOfShape(const PangoAttrShape* shape) {
  return shape && shape->destroy_func == destroyAttachment ? static_cast<const TextAttachment*>(shape->data)
                                                           : nullptr;
}

TextMeasure::LayoutCount TextMeasure::layoutCount() {
  return counted();
}

PangoLayoutPtr TextMeasure::createLayout(PangoContext* context, const TextStyle& given) {
  if (given.singleLine && given.text.string().find_first_of("\n\r\v\xC2\xE2") != std::string::npos) {
    TextStyle style = given;
    AttributedString blanked(withLineBreaksAsBlanks(given.text.string()));
    for (const auto& run : given.text.runs()) {
      if (run.attributes != TextAttributes{}) blanked.addAttributes(run.attributes, run.range);
    }
    style.text = std::move(blanked);
    style.singleLine = false;
    return createLayout(context, style);
  }
  const TextStyle& style = given;
  PangoLayout* layout = pango_layout_new(context);
  const bool wraps = style.width >= 0 && std::isfinite(style.width);
  const std::optional<AttributedString> part =
      visiblePart(style, Size{wraps ? style.width : kUnlimited, style.height});
  const AttributedString& shown = part ? *part : style.text;
  const std::string& text = shown.string();
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  ++counted().layouts;
  counted().bytes += text.size();

  PangoFontDescription* base = describe(style.font);
  pango_layout_set_font_description(layout, base);
  pango_font_description_free(base);

  PangoAttrList* attrs = pango_attr_list_new();
  std::optional<double> spacing;
  for (const auto& run : shown.runs()) {
    std::size_t begin = utf16ToByteOffset(text, run.range.location);
    std::size_t end = utf16ToByteOffset(text, run.range.end());
    const TextAttributes& a = run.attributes;
    if (a.font) {
      PangoFontDescription* d = describe(*a.font);
      pango_attr_list_insert(attrs, spanned(pango_attr_font_desc_new(d), begin, end));
      pango_font_description_free(d);
    }
    Color c = a.color.value_or(style.color);
    if (style.readableOn) c = withContrastAgainst(c, *style.readableOn, kTextContrast);
    pango_attr_list_insert(
        attrs,
        spanned(pango_attr_foreground_new(channel(c.red), channel(c.green), channel(c.blue)), begin, end));
    if (c.alpha < 1.0)
      pango_attr_list_insert(attrs, spanned(pango_attr_foreground_alpha_new(channel(c.alpha)), begin, end));
    if (a.lineSpacing && !spacing) spacing = a.lineSpacing;
    if (a.attachment) pango_attr_list_insert(attrs, spanned(shapeOf(*a.attachment), begin, end));
  }
  pango_layout_set_attributes(layout, attrs);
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
  if (wraps) {
    pango_layout_set_width(layout, base::saturatedInt(style.width * PANGO_SCALE));
    pango_layout_set_wrap(
        layout, style.lineBreakMode == LineBreakMode::charWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
    if (style.lineBreakMode == LineBreakMode::truncatingTail) ellipsize = PANGO_ELLIPSIZE_END;
    if (style.lineBreakMode == LineBreakMode::truncatingHead) ellipsize = PANGO_ELLIPSIZE_START;
    if (style.lineBreakMode == LineBreakMode::truncatingMiddle) ellipsize = PANGO_ELLIPSIZE_MIDDLE;
    if (ellipsize != PANGO_ELLIPSIZE_NONE) {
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
  if (style.text.string().empty()) return {0, 0};
  return extentOf(measuringLayout(style), style.numberOfLines);
}

Size TextMeasure::extentOf(PangoLayout* layout, int numberOfLines) {
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  int lines = 0;
  int width = 0;
  int bottom = 0;
  do {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    width = std::max(width, logical.width);
    bottom = logical.y + logical.height;
    ++lines;
    if (numberOfLines > 0 && lines >= numberOfLines) break;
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
  style.width = std::isfinite(size.width) && size.width > 0 ? size.width : -1;
  Size measured = measure(style);
  return Rect(0, 0, measured.width, measured.height);
}

double TextMeasure::lineHeight(const Font& font) {
  // Asked for at every caret position of an empty line: measured once a font.
  static std::vector<std::pair<Font, double>> known;
  for (const auto& [f, height] : known) {
    if (f == font) return height;
  }
  TextStyle style;
  style.text = AttributedString("Ag");
  style.font = font;
  const double height = measure(style).height;
  if (known.size() >= 64) known.erase(known.begin());
  known.emplace_back(font, height);
  return height;
}

Rect TextMeasure::caretRect(const TextStyle& style, std::size_t unit) {
  const std::string& text = style.text.string();
  PangoLayout* layout = measuringLayout(style);
  // A layout of only the part that shows holds fewer bytes than the text: past them, at its end.
  const std::size_t byte = std::min(utf16ToByteOffset(text, std::min(unit, utf16Length(text))),
                                    std::strlen(pango_layout_get_text(layout)));
  PangoRectangle strong;
  pango_layout_get_cursor_pos(layout, static_cast<int>(byte), &strong, nullptr);
  return Rect(static_cast<double>(strong.x) / PANGO_SCALE, static_cast<double>(strong.y) / PANGO_SCALE, 0,
              static_cast<double>(strong.height) / PANGO_SCALE);
}

std::optional<std::size_t> TextMeasure::wrappedLineEndAtPoint(PangoLayout* layout, int x, std::size_t byte,
                                                              bool wrapsAtEnd) {
  const std::string_view text = pango_layout_get_text(layout);
  if (byte >= text.size()) return std::nullopt;
  int number = 0;
  pango_layout_index_to_line_x(layout, static_cast<int>(byte), FALSE, &number, nullptr);
  const PangoLayoutLine* line = pango_layout_get_line_readonly(layout, number);
  if (!line || line->length <= 0) return std::nullopt;
  const PangoLayoutLine* next = pango_layout_get_line_readonly(layout, number + 1);
  if (next ? next->is_paragraph_start : !wrapsAtEnd) return std::nullopt;
  const auto end = std::min(text.size(), static_cast<std::size_t>(line->start_index + line->length));
  // A line separator ends its line as a paragraph's break does: no wrap.
  if (lineBreakEndingAt(text, end) > 0) return std::nullopt;
  std::size_t last = end - 1;
  while (last > 0 && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80) --last;
  if (byte != last) return std::nullopt;
  PangoRectangle character;
  pango_layout_index_to_pos(layout, static_cast<int>(last), &character);
  if (x < std::min(character.x, character.x + character.width) + std::abs(character.width) / 2)
    return std::nullopt;
  return end;
}

std::size_t TextMeasure::caretIndexAtPoint(const TextStyle& style, Point point) {
  const std::string& text = style.text.string();
  if (text.empty()) return 0;
  PangoLayout* layout = measuringLayout(style);
  int index = 0;
  int trailing = 0;
  const int x = base::saturatedInt(point.x * PANGO_SCALE);
  pango_layout_xy_to_index(layout, x, base::saturatedInt(point.y * PANGO_SCALE), &index, &trailing);
  auto byte = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(text.size())));
  if (const auto end = wrappedLineEndAtPoint(layout, x, byte, false))
    return utf16Length(std::string_view(text).substr(0, std::min(*end, text.size())));
  // The trailing side of a character is after all of it; a line's break stays before its separator.
  for (; trailing > 0 && byte < text.size(); --trailing) {
    if (!style.singleLine && (text[byte] == '\n' || text[byte] == '\r')) break;
    byte += utf8CharacterLength(text, byte);
  }
  return utf16Length(std::string_view(text).substr(0, byte));
}

}  // namespace ui
