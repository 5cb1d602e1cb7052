/*
 * Keeps a stack of drawing contexts, whose top entry is the current one. Each entry carries its
 * own fill and stroke colours, so nested drawing starts from black and the outer colours return
 * when it is popped. Scope pushes a context that it only borrows, while an image context owns its
 * surface and Cairo context until it is ended. Begins and ends must nest strictly, since popping
 * takes whatever is on top.
 */
#include "platform/ui/GraphicsContext.h"

#include <cmath>
#include <vector>

#include <cairo.h>

#include "platform/base/value.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

namespace ui {

namespace {

struct Entry {
  cairo_t* context = nullptr;
  Color fill = Color::blackColor();
  Color stroke = Color::blackColor();
  // Null for a Scope's entry, which is how the image functions tell that the top is not theirs.
  cairo_surface_t* imageSurface = nullptr;  // owned, for image contexts
  double scale = 1;
};

std::vector<Entry>& stack() {
  static std::vector<Entry> entries;
  return entries;
}

}  // namespace

cairo_t* GraphicsContext::current() {
  return stack().empty() ? nullptr : stack().back().context;
}

Color GraphicsContext::fillColor() {
  return stack().empty() ? Color::blackColor() : stack().back().fill;
}

Color GraphicsContext::strokeColor() {
  return stack().empty() ? Color::blackColor() : stack().back().stroke;
}

void GraphicsContext::setFillColor(const Color& c) {
  if (!stack().empty()) stack().back().fill = c;
}

void GraphicsContext::setStrokeColor(const Color& c) {
  if (!stack().empty()) stack().back().stroke = c;
}

GraphicsContext::Scope::Scope(cairo_t* context) {
  stack().push_back(Entry{context});
}

// An image context begun inside the scope must have ended by now, or its entry would be popped
// instead.
GraphicsContext::Scope::~Scope() {
  stack().pop_back();
}

void graphicsBeginImageContextWithOptions(Size size, bool opaque, double scale) {
  if (scale <= 0) scale = Screen::main().scale();
  // Rounded up so that a partial pixel is kept: 10.2 points at scale 2 is 20.4, so 21 pixels.
  int w = std::max(0, base::saturatedInt(std::ceil(size.width * scale)));
  int h = std::max(0, base::saturatedInt(std::ceil(size.height * scale)));
  cairo_surface_t* surface =
      cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  // Callers draw in points; the context scales them to pixels.
  cairo_scale(cr, scale, scale);
  Entry entry{cr};
  entry.imageSurface = surface;
  entry.scale = scale;
  stack().push_back(entry);
}

std::shared_ptr<Image> graphicsGetImageFromCurrentImageContext() {
  if (stack().empty() || !stack().back().imageSurface) return nullptr;
  const Entry& e = stack().back();
  cairo_surface_flush(e.imageSurface);
  // A copy, so later drawing does not change the image handed out.
  int w = cairo_image_surface_get_width(e.imageSurface), h = cairo_image_surface_get_height(e.imageSurface);
  // The copy has an alpha channel even when the context was opaque.
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(copy);
  cairo_set_source_surface(cr, e.imageSurface, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  auto image = Image::fromSurface(copy, e.scale);
  cairo_surface_destroy(copy);
  return image;
}

void graphicsEndImageContext() {
  // Does nothing when a Scope is on top, so a borrowed context is never destroyed here.
  if (stack().empty() || !stack().back().imageSurface) return;
  Entry e = stack().back();
  stack().pop_back();
  cairo_destroy(e.context);
  cairo_surface_destroy(e.imageSurface);
}

}  // namespace ui
