#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <string>

#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/graphics/GraphicsTypes.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextLayout.h"
#include "platform/ui/text/TextMeasure.h"

namespace render {

// Layouts of plain texts drawn alike at every frame (a keyboard's labels), kept between frames on a
// context of their own that follows the canvas they are drawn on: Pango lays one out again only when
// that context changed.
class KeptLayouts {
 public:
  KeptLayouts();
  // The layout of `style` (its width and height those of the box it shows in) for drawing on `cr`; null
  // for a text with attributes of its own, which is laid out afresh.
  PangoLayout* layoutFor(cairo_t* cr, const ui::TextStyle& style);

 private:
  ui::PangoContextPtr context_;
  std::map<std::string, ui::PangoLayoutPtr> layouts_;
  cairo_matrix_t matrix_{};  // of the target the context was last updated for, with its font options
  std::unique_ptr<cairo_font_options_t, void (*)(cairo_font_options_t*)> options_{nullptr,
                                                                                  cairo_font_options_destroy};
};

// Drawing primitives in points on a Cairo context whose matrix already holds the picture's scale.
// Text is laid out by ui::TextMeasure's own layout builder on a context with its font options, so a
// label paints exactly the lines it measured.
class Canvas {
 public:
  explicit Canvas(cairo_t* cr);
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  PangoContext* pangoContext() const { return context_.get(); }
  // What the clip lets through, in the current user space: what lies outside it need not be drawn.
  ui::Rect clipExtents() const;

  void setColor(const ui::Color& color);
  // A rectangle with rounded corners (radius clamped to half the shorter side) as the current path.
  void roundedRectPath(const ui::Rect& rect, double radius);
  void fillRect(const ui::Rect& rect, const ui::Color& color, double radius = 0);
  // A border of `width` inside `rect`, as the platform's layers draw it.
  void strokeInside(const ui::Rect& rect, const ui::Color& color, double width, double radius = 0);
  void line(ui::Point from, ui::Point to, const ui::Color& color, double width);

  // Text in `rect`: centred vertically as a label centres it, with only as many lines as fit in the
  // height (at least one). Returns the rectangle the text took.
  ui::Rect drawText(const ui::TextStyle& style, const ui::Rect& rect, bool centreVertically = true,
                    KeptLayouts* kept = nullptr);
  // A text laid out paragraph by paragraph, its top left at `origin`: only the paragraphs that reach into
  // the clip are painted, so a long text costs what shows of it.
  void drawTextLayout(const ui::TextLayout& layout, ui::Point origin);
  // One line of plain text with its left edge at `origin.x` and its top at `origin.y`.
  void drawLine(const std::string& text, const ui::Font& font, const ui::Color& color, ui::Point origin);

  // The image stretched into `rect` (keeping its caps when it is resizable); template images take
  // `tint`. A placeholder draws a labelled box.
  void drawImage(const ui::Image& image, const ui::Rect& rect,
                 const ui::Color& tint = ui::Color::systemBlue());
  void drawPlaceholder(const ui::Rect& rect, const std::string& name);

 private:
  void drawSurfacePart(cairo_surface_t* surface, double scale, const ui::Rect& from, const ui::Rect& to);
  // Clips to the whole device pixels `rect` touches.
  void clipToCoveringPixels(const ui::Rect& rect);

  cairo_t* cr_;
  ui::PangoContextPtr context_;
};

}  // namespace render
