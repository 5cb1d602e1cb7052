#pragma once

#include <memory>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/GraphicsTypes.h"

namespace ui {

class Image;

// The current drawing context of the platform: the painter makes a Cairo context current around a
// view's drawRect (in the view's coordinates, one unit a point), and an image context makes one current
// until it ends. Colours set with setFill/setStroke apply to the paths filled and stroked in it.
// Main thread only.
class GraphicsContext {
 public:
  // The platform's UIGraphicsGetCurrentContext: null outside drawing.
  static cairo_t* current();
  static Color fillColor();
  static Color strokeColor();
  static void setFillColor(const Color& c);
  static void setStrokeColor(const Color& c);

  // Makes `context` current for its lifetime; scopes nest.
  class Scope {
   public:
    explicit Scope(cairo_t* context);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };
};

// An offscreen image context (UIGraphicsBeginImageContextWithOptions and friends). A scale of 0 means
// the screen's.
void graphicsBeginImageContextWithOptions(Size size, bool opaque, double scale);
// What was drawn so far, or null outside an image context.
std::shared_ptr<Image> graphicsGetImageFromCurrentImageContext();
void graphicsEndImageContext();

}  // namespace ui
