#include "platform/render/Painter.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "platform/base/value.h"
#include "platform/render/Canvas.h"
#include "platform/render/PictureFile.h"
#include "platform/render/ViewDrawing.h"
#include "platform/ui/graphics/GraphicsContext.h"

namespace render {

void SurfaceDeleter::operator()(cairo_surface_t* surface) const {
  cairo_surface_destroy(surface);
}

namespace {

// Views below this alpha are not drawn, as the platform skips them for touches too.
constexpr double kInvisibleAlpha = 0.01;
// Antialiased edges and glyphs reach a little past the rectangle they were laid out in.
constexpr double kInkMargin = 2;

class TreePainter {
 public:
  explicit TreePainter(cairo_t* cr) : canvas_(cr) {}

  void paint(const ui::View& view, bool atOrigin) {
    if (view.isHidden() || view.alpha() < kInvisibleAlpha) return;
    cairo_t* cr = canvas_.cr();
    const ui::Rect frame = view.frame();
    const ui::Rect bounds = view.bounds();
    const ui::Rect local(0, 0, bounds.width(), bounds.height());
    const bool transformed = applyLayerTransform(view, local, /*dryRun=*/true);
    if (!atOrigin && !transformed && !mayShow(view, frame)) return;

    cairo_save(cr);
    if (!atOrigin) cairo_translate(cr, frame.x(), frame.y());
    applyLayerTransform(view, local, /*dryRun=*/false);
    const bool translucent = view.alpha() < 1.0;
    if (translucent) cairo_push_group(cr);

    const ui::Layer& layer = view.layer();
    const double radius = layer.cornerRadius();
    drawShadow(view, local);
    if (view.clipsToBounds()) {
      canvas_.roundedRectPath(local, radius);
      cairo_clip(cr);
    }
    if (auto bg = view.backgroundColor()) canvas_.fillRect(local, *bg, radius);

    cairo_save(cr);
    cairo_translate(cr, -bounds.x(), -bounds.y());
    if (contentMayShow(view)) {
      drawContent(canvas_, view);
      drawCustom(view, bounds);
    }
    for (const auto& sub : view.subviews()) paint(*sub, false);
    drawOverlay(canvas_, view);
    cairo_restore(cr);

    strokeBorder(view, local, radius);

    if (translucent) {
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, view.alpha());
    }
    cairo_restore(cr);
  }

 private:
  // Whether any of a subview can land inside the clip; a view without clipping may draw its subviews
  // outside its frame, so only clipping views are culled.
  bool mayShow(const ui::View& view, const ui::Rect& frame) {
    if (!view.clipsToBounds()) return true;
    double border = view.layer().borderWidth();
    return canvas_.clipExtents().intersects(frame.insetBy(-border - 1, -border - 1));
  }

  // Whether the view's own content (text, images, custom drawing; not its subviews) can land inside the
  // clip: a repaint of a few rectangles lays out no text that falls outside them.
  bool contentMayShow(const ui::View& view) {
    const ui::Rect extent = view.paintedExtent().unionWith(view.bounds()).insetBy(-kInkMargin, -kInkMargin);
    return canvas_.clipExtents().intersects(extent);
  }

  // What a finished layer animation left on the view (a turned arrow, a scaled badge), about its centre.
  // Returns whether there is any.
  bool applyLayerTransform(const ui::View& view, const ui::Rect& local, bool dryRun) {
    const ui::Layer::Transform t = view.layer().transform();
    const bool any = !t.isIdentity();
    if (!any || dryRun) return any;
    cairo_t* cr = canvas_.cr();
    cairo_translate(cr, local.midX() + t.dx, local.midY() + t.dy);
    if (t.rotation != 0) cairo_rotate(cr, t.rotation);
    if (t.scale != 1 && t.scale != 0) cairo_scale(cr, t.scale, t.scale);
    cairo_translate(cr, -local.midX(), -local.midY());
    return true;
  }

  void strokeBorder(const ui::View& view, const ui::Rect& local, double radius) {
    const ui::Layer& layer = view.layer();
    if (layer.borderWidth() <= 0 || !ui::isHighContrast() || !edgesAControl(view)) {
      canvas_.strokeInside(local, layer.borderColor(), layer.borderWidth(), radius);
      return;
    }
    // A control's edge stands from its ground, and is at least a point wide so that its blur keeps it so.
    canvas_.strokeInside(local, controlPartColor(layer.borderColor(), view),
                         std::max(layer.borderWidth(), 1.0), radius);
  }

  // A view's own drawRect, with the context current and clipped to its bounds.
  void drawCustom(const ui::View& view, const ui::Rect& bounds) {
    cairo_t* cr = canvas_.cr();
    cairo_save(cr);
    cairo_rectangle(cr, bounds.x(), bounds.y(), bounds.width(), bounds.height());
    cairo_clip(cr);
    {
      ui::GraphicsContext::Scope scope(cr);
      view.drawRect(bounds);
    }
    cairo_restore(cr);
  }

  void drawShadow(const ui::View& view, const ui::Rect& local) {
    const ui::Layer& layer = view.layer();
    if (layer.shadowOpacity() <= 0 || layer.shadowColor().isClear()) return;
    if (!view.backgroundColor() || view.backgroundColor()->isClear()) return;
    // A soft edge from a few widening rings; enough to show where a shadow falls.
    const int rings = 4;
    ui::Color colour = layer.shadowColor();
    colour.alpha *= layer.shadowOpacity() / rings;
    ui::Rect shifted = local.offsetBy(layer.shadowOffset().width, layer.shadowOffset().height);
    for (int i = rings; i >= 1; --i) {
      double grow = layer.shadowRadius() * i / rings;
      canvas_.fillRect(shifted.insetBy(-grow, -grow), colour, layer.cornerRadius() + grow);
    }
  }

  Canvas canvas_;
};

}  // namespace

void paintView(cairo_t* cr, const ui::View& view) {
  TreePainter painter(cr);
  painter.paint(view, true);
}

SurfacePtr paintToSurface(ui::View& view, double scale) {
  view.layoutIfNeeded();
  const ui::Rect bounds = view.bounds();
  int width = std::max(1, base::saturatedInt(std::ceil(bounds.width() * scale)));
  int height = std::max(1, base::saturatedInt(std::ceil(bounds.height() * scale)));
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  cairo_t* cr = cairo_create(surface.get());
  if (view.isWindow()) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
  }
  cairo_scale(cr, scale, scale);
  paintView(cr, view);
  cairo_destroy(cr);
  cairo_surface_flush(surface.get());
  return surface;
}

bool writePNG(ui::View& view, const std::string& path, double scale) {
  SurfacePtr surface = paintToSurface(view, scale);
  return writePicturePNG(surface.get(), path);
}

}  // namespace render
