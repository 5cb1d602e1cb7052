#pragma once

#include <cstddef>

#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/graphics/GraphicsTypes.h"

namespace ui {

// The current drawing context of the platform: the painter makes a Cairo context current around a
// view's drawRect (in the view's coordinates, one unit a point), and an image context
// (pictures/ImageContext.h) makes one current until it ends. Colours set with setFill/setStroke apply to the
// paths filled and stroked in it. Main thread only.
class GraphicsContext {
 public:
  // The platform's UIGraphicsGetCurrentContext: null outside drawing.
  static cairo_t* current();
  static Color fillColor();
  static Color strokeColor();
  static void setFillColor(const Color& c);
  static void setStrokeColor(const Color& c);
  // How many contexts are current, nested: an image context is drawn into while the depth it made holds.
  static std::size_t depth();

  // Makes `context` current for its lifetime; scopes nest.
  class Scope {
   public:
    explicit Scope(cairo_t* context);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };
};

}  // namespace ui
