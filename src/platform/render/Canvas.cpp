/*
 * Paints shapes, text and images in points onto a Cairo context that the caller owns and must keep
 * alive as long as the canvas. Boxes go through one path builder and are then filled or stroked,
 * while images end up as stretched pieces of their surface. Text becomes a Pango layout, taken
 * from a `KeptLayouts` or built afresh, whose lines are placed by their baselines. Pango calls
 * back into the canvas for attachments, so text drawing can re-enter image drawing. Colour and
 * line width stay set on the context after a call, so a primitive sets what it needs before
 * painting.
 */
#include "platform/render/Canvas.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/render/FrameDiff.h"

namespace render {

namespace {

// Pango leaves the drawing of shapes to us: an attachment's image fills its box, whose origin is the
// current point on the baseline.
void drawAttachment(cairo_t* cr, PangoAttrShape* shape, gboolean doPath, gpointer data) {
  // With `doPath` set, Pango is collecting outlines rather than painting, and a picture has no
  // outline to add.
  const ui::TextAttachment* attachment = ui::TextMeasure::attachmentOfShape(shape);
  if (doPath || !attachment || !attachment->image) return;
  double x = 0, y = 0;
  cairo_get_current_point(cr, &x, &y);
  // Pango counts in units of 1/PANGO_SCALE (1024) point, with y measured down from the baseline: a
  // `logical_rect.y` of -12288 puts the top of the box 12 points above it. The size comes from the
  // attachment itself, already in points.
  const ui::Rect box(x + static_cast<double>(shape->logical_rect.x) / PANGO_SCALE,
                     y + static_cast<double>(shape->logical_rect.y) / PANGO_SCALE, attachment->bounds.width,
                     attachment->bounds.height);
  // Keeps what `drawImage` sets from leaking into the glyphs Pango draws after the picture.
  cairo_save(cr);
  static_cast<Canvas*>(data)->drawImage(*attachment->image, box);
  cairo_restore(cr);
}

}  // namespace

// The context takes over the matrix and font options `cr` has at this moment. It also stores
// `this` for the attachment callback, so the canvas has to stay at one address, which is why it
// can't be copied.
Canvas::Canvas(cairo_t* cr) : cr_(cr), context_(ui::TextMeasure::createContext()) {
  pango_cairo_update_context(cr_, context_.get());
  pango_cairo_context_set_shape_renderer(context_.get(), drawAttachment, this, nullptr);
}

void Canvas::setColor(const ui::Color& c) {
  cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha);
}

void Canvas::roundedRectPath(const ui::Rect& rect, double radius) {
  ui::Rect r = rect.standardized();
  // Without the clamp, opposite corner arcs would overlap. In a 100 by 30 box a radius of 20
  // becomes 15, which gives round ends. A zero or negative radius takes the plain rectangle below.
  radius = std::min({radius, r.width() / 2, r.height() / 2});
  cairo_new_path(cr_);
  if (radius <= 0) {
    cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
    return;
  }
  double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
  cairo_new_sub_path(cr_);
  // Angles grow clockwise with y pointing down, so -π/2 is the top of a circle and 0 its right
  // side. The arcs run top right, bottom right, bottom left, top left; `cairo_arc` joins each to
  // the one before with a straight edge, and closing the path adds the top edge.
  cairo_arc(cr_, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr_, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
  cairo_arc(cr_, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr_, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr_);
}

void Canvas::fillRect(const ui::Rect& rect, const ui::Color& color, double radius) {
  if (color.isClear() || rect.isEmpty()) return;
  roundedRectPath(rect, radius);
  setColor(color);
  cairo_fill(cr_);
}

void Canvas::strokeInside(const ui::Rect& rect, const ui::Color& color, double width, double radius) {
  if (width <= 0 || color.isClear() || rect.isEmpty()) return;
  // Cairo centres a stroke on its path, so the path moves in by half the width to keep the ink
  // inside. A width of 2 puts it 1 point in, with ink from 0 to 2; a radius of 8 becomes 7 on the
  // path, so the outer edge still curves at 8.
  ui::Rect inner = rect.insetBy(width / 2, width / 2);
  // A null inset means the borders from opposite sides meet and leave no middle, so the whole box
  // is filled.
  if (inner.isNull()) {
    fillRect(rect, color, radius);
    return;
  }
  roundedRectPath(inner, std::max(0.0, radius - width / 2));
  setColor(color);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

void Canvas::line(ui::Point from, ui::Point to, const ui::Color& color, double width) {
  if (color.isClear() || width <= 0) return;
  cairo_new_path(cr_);
  cairo_move_to(cr_, from.x, from.y);
  cairo_line_to(cr_, to.x, to.y);
  setColor(color);
  cairo_set_line_width(cr_, width);
  // Butt caps end the ink exactly at the two points instead of half a width beyond them.
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  cairo_stroke(cr_);
}

KeptLayouts::KeptLayouts() : context_(ui::TextMeasure::createContext()) {}

PangoLayout* KeptLayouts::layoutFor(cairo_t* cr, const ui::TextStyle& style) {
  const auto runs = style.text.runs();
  // The key below holds the string and the style-wide fields but no run attributes. Two texts
  // differing only in those would share one layout, so anything but a single default run, or none,
  // is turned away.
  if (runs.size() > 1 || (runs.size() == 1 && runs[0].attributes != ui::TextAttributes{})) return nullptr;
  // Pango marks its context changed at every update, which lays every layout on it out again: updated
  // only when the target's scale or font options differ, after which the layouts follow.
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  std::unique_ptr<cairo_font_options_t, void (*)(cairo_font_options_t*)> options(cairo_font_options_create(),
                                                                                 cairo_font_options_destroy);
  cairo_surface_get_font_options(cairo_get_target(cr), options.get());
  // `options_` is null on the first call, which forces the first update. The matrix's translation
  // is left out of the comparison, so drawing the same label elsewhere keeps the layouts.
  if (!options_ || !cairo_font_options_equal(options_.get(), options.get()) || matrix.xx != matrix_.xx ||
      matrix.yx != matrix_.yx || matrix.xy != matrix_.xy || matrix.yy != matrix_.yy) {
    pango_cairo_update_context(cr, context_.get());
    matrix_ = matrix;
    options_ = std::move(options);
  }
  // Whatever changes how a text is laid out or painted has to be in the key, or a stale layout
  // comes back. The null byte marks where the text ends: without it, "A" in font "BC" and "AB" in
  // font "C" would begin alike.
  std::ostringstream key;
  key << style.text.string() << '\0' << style.font.fontName() << ' ' << style.font.pointSize() << ' '
      << style.font.isBold() << ' ' << style.color.red << ' ' << style.color.green << ' ' << style.color.blue
      << ' ' << style.color.alpha << ' ' << static_cast<int>(style.alignment) << ' '
      << static_cast<int>(style.lineBreakMode) << ' ' << style.numberOfLines << ' ' << style.width << ' '
      << style.height << ' ' << style.singleLine;
  auto& kept = layouts_[key.str()];
  if (!kept) {
    // Bounded whatever texts come: what is dropped is only laid out again.
    constexpr std::size_t kMostKept = 256;
    // The lookup above has already inserted an empty entry, so this counts the new text too.
    // Clearing destroys the entry `kept` refers to, hence the fresh call, which finds an empty map
    // and goes no deeper.
    if (layouts_.size() > kMostKept) {
      layouts_.clear();
      return layoutFor(cr, style);
    }
    kept = ui::TextMeasure::createLayout(context_.get(), style);
  }
  // The map keeps ownership. The pointer holds until a later call empties the map, so it should be
  // used before asking for another layout.
  return kept.get();
}

ui::Rect Canvas::drawText(const ui::TextStyle& given, const ui::Rect& rect, bool centreVertically,
                          KeptLayouts* kept) {
  // Returning here for an empty text also spares the code below a layout with nothing to show; the
  // result still tells where the text would have begun.
  if (given.text.string().empty() || rect.width() <= 0) return ui::Rect(rect.x(), rect.y(), 0, 0);
  ui::TextStyle style = given;
  // The box decides the layout's size, whatever width and height the caller's style carried.
  style.width = rect.width();
  style.height = rect.height();

  // The lines to show: the style's limit, and no more than fit in the height (at least one), as a
  // label drops the lines that do not fit rather than painting them outside.
  struct Line {
    // Borrowed from the layout, and valid only while that layout lives.
    PangoLayoutLine* line;
    double x;
    double baseline;
    double bottom;
  };
  struct Lines {
    std::vector<Line> lines;
    double width = 0;
    bool cutByHeight = false;
  };
  auto collect = [&](PangoLayout* layout) {
    Lines out;
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(it, nullptr, &logical);
      Line l{pango_layout_iter_get_line_readonly(it), static_cast<double>(logical.x) / PANGO_SCALE,
             static_cast<double>(pango_layout_iter_get_baseline(it)) / PANGO_SCALE,
             static_cast<double>(logical.y + logical.height) / PANGO_SCALE};
      // The first line is taken even when it is too tall, so `lines` is never empty afterwards.
      // Half a point of tolerance absorbs rounding: in a height of 40, a later line ending at 40.4
      // is shown and one ending at 40.6 is cut.
      if (!out.lines.empty() && l.bottom > rect.height() + 0.5) {
        out.cutByHeight = true;
        break;
      }
      out.width = std::max(out.width, static_cast<double>(logical.width) / PANGO_SCALE);
      out.lines.push_back(l);
      // A limit of 0 means no limit.
      if (style.numberOfLines > 0 && static_cast<int>(out.lines.size()) >= style.numberOfLines) break;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return out;
  };

  // Owns a layout built here and stays empty while a kept one is used; `laidOut` points at
  // whichever applies.
  ui::PangoLayoutPtr layout;
  PangoLayout* laidOut = kept ? kept->layoutFor(cr_, style) : nullptr;
  if (!laidOut) {
    layout = ui::TextMeasure::createLayout(context_.get(), style);
    laidOut = layout.get();
  }
  Lines shown = collect(laidOut);
  const bool truncates = style.lineBreakMode == ui::LineBreakMode::truncatingTail ||
                         style.lineBreakMode == ui::LineBreakMode::truncatingHead ||
                         style.lineBreakMode == ui::LineBreakMode::truncatingMiddle;
  // Three lines ending at 20, 40 and 60 in a height of 45 leave two, so the text is laid out again
  // with a limit of 2. Wrapping modes have no ellipsis to place and just lose the lines.
  if (shown.cutByHeight && truncates) {
    // Laid out again to the lines that fit, so the last one shown carries the ellipsis.
    style.numberOfLines = static_cast<int>(shown.lines.size());
    // Replacing `layout` may free the one the lines in `shown` point into, so they are collected
    // again before anything is painted. A kept layout is left untouched for the next frame.
    layout = ui::TextMeasure::createLayout(context_.get(), style);
    shown = collect(layout.get());
  }

  const double height = shown.lines.back().bottom;
  // A line taller than the box sticks out evenly when centred: 16 points in a height of 10 start 3
  // above the top.
  const double top = centreVertically ? rect.y() + (rect.height() - height) / 2 : rect.y();
  for (const Line& l : shown.lines) {
    cairo_move_to(cr_, rect.x() + l.x, top + l.baseline);
    pango_cairo_show_layout_line(cr_, l.line);
  }
  // Drops the current point left by the text, so the next path does not start from it.
  cairo_new_path(cr_);
  // Only the returned rectangle needs this; the lines' own x already holds their alignment. A 60
  // point text centred in 100 begins 20 in.
  double left = rect.x();
  if (style.alignment == ui::TextAlignment::center) left += (rect.width() - shown.width) / 2;
  if (style.alignment == ui::TextAlignment::right) left += rect.width() - shown.width;
  return ui::Rect(left, top, shown.width, height);
}

ui::Rect Canvas::clipExtents() const {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
  return ui::Rect(x0, y0, x1 - x0, y1 - y0);
}

void Canvas::drawTextLayout(const ui::TextLayout& layout, ui::Point origin) {
  const ui::Rect clip = clipExtents();
  // The clip is moved into the text's own coordinates: with the origin at -1000 and a clip from 0
  // to 600, paragraphs between 1000 and 1600 are asked for. `last` is one past the final paragraph
  // to paint.
  const auto [first, last] = layout.paragraphsBetween(clip.y() - origin.y, clip.maxY() - origin.y);
  const auto& paragraphs = layout.paragraphs();
  for (std::size_t i = first; i < last; ++i) {
    PangoLayout* laidOut = paragraphs[i].layout.get();
    // The layout's own context draws its attachments through this canvas while it paints.
    PangoContext* context = pango_layout_get_context(laidOut);
    pango_cairo_context_set_shape_renderer(context, drawAttachment, this, nullptr);
    if (pango_layout_get_line_count(laidOut) > paragraphs[i].lines) {
      // A piece's layout runs on into the next piece, which draws that line itself.
      PangoLayoutIter* it = pango_layout_get_iter(laidOut);
      for (int line = 0; line < paragraphs[i].lines; ++line, pango_layout_iter_next_line(it)) {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        cairo_move_to(cr_, origin.x + static_cast<double>(logical.x) / PANGO_SCALE,
                      origin.y + paragraphs[i].y +
                          static_cast<double>(pango_layout_iter_get_baseline(it)) / PANGO_SCALE);
        pango_cairo_show_layout_line(cr_, pango_layout_iter_get_line_readonly(it));
      }
      pango_layout_iter_free(it);
    } else {
      // Showing a whole layout starts from its top left corner, whereas the single lines above
      // start from their baseline.
      cairo_move_to(cr_, origin.x, origin.y + paragraphs[i].y);
      pango_cairo_show_layout(cr_, laidOut);
    }
    // The layout belongs to the caller and can outlive this canvas, so its context must not keep a
    // pointer to it.
    pango_cairo_context_set_shape_renderer(context, nullptr, nullptr, nullptr);
  }
  cairo_new_path(cr_);
}

void Canvas::drawLine(const std::string& text, const ui::Font& font, const ui::Color& color,
                      ui::Point origin) {
  if (text.empty()) return;
  ui::TextStyle style;
  style.text = ui::AttributedString(text);
  style.font = font;
  style.color = color;
  style.numberOfLines = 1;
  // Built anew at each call, with no box width set here; `origin` is the layout's top left corner,
  // not the baseline.
  ui::PangoLayoutPtr layout = ui::TextMeasure::createLayout(context_.get(), style);
  cairo_move_to(cr_, origin.x, origin.y);
  pango_cairo_show_layout(cr_, layout.get());
  cairo_new_path(cr_);
}

void Canvas::drawSurfacePart(cairo_surface_t* surface, double scale, const ui::Rect& from,
                             const ui::Rect& to) {
  if (from.width() <= 0 || from.height() <= 0 || to.width() <= 0 || to.height() <= 0) return;
  cairo_save(cr_);
  cairo_rectangle(cr_, to.x(), to.y(), to.width(), to.height());
  cairo_clip(cr_);
  cairo_translate(cr_, to.x(), to.y());
  // `from` is in image points and the surface in pixels, `scale` of them to a point. With scale 2,
  // 20 points (40 pixels) drawn 40 wide give a factor of 40 / 20 / 2 = 1. The source must be set
  // after this, since Cairo fixes a pattern to the matrix in force at that moment.
  cairo_scale(cr_, to.width() / from.width() / scale, to.height() / from.height() / scale);
  cairo_set_source_surface(cr_, surface, -from.x() * scale, -from.y() * scale);
  // Padding keeps the edges of a stretched slice from fading into transparency.
  cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void Canvas::drawImage(const ui::Image& image, const ui::Rect& rect, const ui::Color& tint) {
  if (rect.isEmpty()) return;
  if (image.isPlaceholder()) {
    drawPlaceholder(rect, image.name());
    return;
  }
  cairo_surface_t* surface = image.surface();
  double scale = image.scale();
  ui::Size size = image.size();
  bool templated = image.renderingMode() == ui::Image::RenderingMode::alwaysTemplate;
  if (templated) {
    // The group is a picture the size of the clip: without this, the whole screen's, cleared and composited
    // for each small icon. Whole device pixels, so the mask's edge pixels are the same as before.
    cairo_save(cr_);
    clipToCoveringPixels(rect);
    cairo_push_group(cr_);
  }

  if (!image.isResizable()) {
    drawSurfacePart(surface, scale, ui::Rect(0, 0, size.width, size.height), rect);
  } else {
    // Nine slices: corners keep their size, edges stretch along one axis, the centre along both.
    const ui::EdgeInsets& caps = image.capInsets();
    // The left and top caps are served first and the opposite ones get what remains, so source
    // slices never overlap: caps of 30 and 30 in a width of 50 become 30 and 20.
    double l = std::min(caps.left, size.width), r = std::min(caps.right, size.width - l);
    double t = std::min(caps.top, size.height), b = std::min(caps.bottom, size.height - t);
    double sx[4] = {0, l, size.width - r, size.width};
    double sy[4] = {0, t, size.height - b, size.height};
    // In a box too small for both caps, each shrinks to at most half of it: caps of 10 in a width
    // of 12 are squeezed to 6, and the empty middle slice is skipped by `drawSurfacePart`.
    double dl = std::min(l, rect.width() / 2), dr = std::min(r, rect.width() / 2);
    double dt = std::min(t, rect.height() / 2), db = std::min(b, rect.height() / 2);
    double dx[4] = {rect.x(), rect.x() + dl, rect.maxX() - dr, rect.maxX()};
    double dy[4] = {rect.y(), rect.y() + dt, rect.maxY() - db, rect.maxY()};
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        ui::Rect from(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
        // A zero-width middle slice (caps of exactly half) stretches the single pixel line between them.
        if (from.width() <= 0 && dx[col + 1] > dx[col])
          from = ui::Rect(sx[col] - 0.5 / scale, from.y(), 1 / scale, from.height());
        // The same for rows: at scale 2 with the cut at y = 10, the strip from 9.75 to 10.25 is
        // read, one surface pixel high.
        if (from.height() <= 0 && dy[row + 1] > dy[row])
          from = ui::Rect(from.x(), sy[row] - 0.5 / scale, from.width(), 1 / scale);
        drawSurfacePart(surface, scale, from,
                        ui::Rect(dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]));
      }
    }
  }

  if (templated) {
    // Only the group's alpha counts from here: the tint is painted through it and the image's own
    // colours are lost. The tint is set after the pop, because popping brings back the source from
    // before the push. The restore then lifts the clip set for the group.
    cairo_pattern_t* mask = cairo_pop_group(cr_);
    setColor(tint);
    cairo_mask(cr_, mask);
    cairo_pattern_destroy(mask);
    cairo_restore(cr_);
  }
}

void Canvas::clipToCoveringPixels(const ui::Rect& rect) {
  // All four corners are converted, since under a rotation any of them may turn out to be the
  // outermost.
  double xs[4] = {rect.minX(), rect.maxX(), rect.minX(), rect.maxX()};
  double ys[4] = {rect.minY(), rect.minY(), rect.maxY(), rect.maxY()};
  for (int i = 0; i < 4; ++i) cairo_user_to_device(cr_, &xs[i], &ys[i]);
  const auto [left, right] = std::minmax_element(std::begin(xs), std::end(xs));
  const auto [top, bottom] = std::minmax_element(std::begin(ys), std::end(ys));
  // The corners are already in device pixels, hence a scale of 1. Edges at 10.3 and 20.6 widen to
  // 10 and 21.
  const PixelRect pixels = coveringPixels(ui::Rect(*left, *top, *right - *left, *bottom - *top), 1);
  cairo_matrix_t matrix;
  cairo_get_matrix(cr_, &matrix);
  // Cairo transforms points as they join the path, so the rectangle is added under the identity
  // matrix and stays in device pixels once the caller's matrix is back. The clip itself remains,
  // so the caller has to save and restore around this call.
  cairo_identity_matrix(cr_);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, pixels.x, pixels.y, pixels.width, pixels.height);
  cairo_set_matrix(cr_, &matrix);
  cairo_clip(cr_);
}

void Canvas::drawPlaceholder(const ui::Rect& rect, const std::string& name) {
  cairo_save(cr_);
  // Keeps the diagonals' ends and a long name inside the box.
  cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
  cairo_clip(cr_);
  fillRect(rect, ui::Color::rgb255(236, 236, 236));
  line({rect.minX(), rect.minY()}, {rect.maxX(), rect.maxY()}, ui::Color::rgb255(200, 200, 200), 1);
  line({rect.maxX(), rect.minY()}, {rect.minX(), rect.maxY()}, ui::Color::rgb255(200, 200, 200), 1);
  strokeInside(rect, ui::Color::rgb255(160, 160, 160), 1);
  ui::TextStyle style;
  style.text = ui::AttributedString(name.empty() ? "?" : name);
  // A quarter of the height, held between 6 and 11 points: a height of 40 gives 10, 20 gives 6 and
  // 100 gives 11.
  style.font = ui::Font::systemFontOfSize(std::clamp(rect.height() / 4, 6.0, 11.0));
  style.color = ui::Color::rgb255(90, 90, 90);
  style.alignment = ui::TextAlignment::center;
  style.lineBreakMode = ui::LineBreakMode::charWrapping;
  style.numberOfLines = 0;
  // A box too small to lose 2 points on every side lends its full area to the name.
  drawText(style, rect.insetBy(2, 2).isNull() ? rect : rect.insetBy(2, 2));
  cairo_restore(cr_);
}

}  // namespace render
