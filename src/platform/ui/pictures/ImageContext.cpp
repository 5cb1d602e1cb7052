/*
 * Keeps a stack of offscreen Cairo surfaces that can be drawn on and copied out as images.
 * Beginning pushes an entry and makes its cairo context the current GraphicsContext. Taking an
 * image copies the top entry's pixels, and ending pops that entry and frees it.
 */
#include "platform/ui/pictures/ImageContext.h"

#include <cairo.h>

#include <cmath>
#include <vector>

#include "platform/base/value.h"
#include "platform/ui/graphics/GraphicsContext.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"

namespace ui {

namespace {

struct ImageContext {
  cairo_surface_t* surface = nullptr;  // owned
  cairo_t* context = nullptr;          // owned
  double scale = 1;
  std::unique_ptr<GraphicsContext::Scope> scope;
  // GraphicsContext's depth with this context current.
  std::size_t depth = 0;
};

std::vector<ImageContext>& contexts() {
  static std::vector<ImageContext> entries;
  return entries;
}

// Only the top entry is compared, by depth. The pointer goes into the vector, so a later push or
// pop can invalidate it.
ImageContext* current() {
  auto& all = contexts();
  if (all.empty() || all.back().depth != GraphicsContext::depth()) return nullptr;
  return &all.back();
}

}  // namespace

void graphicsBeginImageContextWithOptions(Size size, bool opaque, double scale) {
  if (scale <= 0) scale = Screen::main().scale();
  // Rounded up so that a partial pixel still has room: 10.2 points at scale 2 give 20.4, hence 21
  // pixels.
  int w = std::max(0, base::saturatedInt(std::ceil(size.width * scale)));
  int h = std::max(0, base::saturatedInt(std::ceil(size.height * scale)));
  ImageContext entry;
  entry.surface = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
  entry.context = cairo_create(entry.surface);
  cairo_scale(entry.context, scale, scale);
  entry.scale = scale;
  entry.scope = std::make_unique<GraphicsContext::Scope>(entry.context);
  // Read after the scope is made, so that it counts this context.
  entry.depth = GraphicsContext::depth();
  contexts().push_back(std::move(entry));
}

std::shared_ptr<Image> graphicsGetImageFromCurrentImageContext() {
  const ImageContext* e = current();
  if (!e) return nullptr;
  cairo_surface_flush(e->surface);
  // A copy, so later drawing does not change the image handed out.
  int w = cairo_image_surface_get_width(e->surface), h = cairo_image_surface_get_height(e->surface);
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(copy);
  cairo_set_source_surface(cr, e->surface, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  auto image = Image::fromSurface(copy, e->scale);
  cairo_surface_destroy(copy);
  return image;
}

void graphicsEndImageContext() {
  if (!current()) return;
  ImageContext e = std::move(contexts().back());
  contexts().pop_back();
  // The scope goes first, as it was made with the cairo context destroyed next.
  e.scope.reset();
  cairo_destroy(e.context);
  cairo_surface_destroy(e.surface);
}

}  // namespace ui
