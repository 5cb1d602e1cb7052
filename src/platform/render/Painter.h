#pragma once

#include <memory>
#include <string>

#include "platform/ui/graphics/GraphicsTypes.h"
#include "platform/ui/views/View.h"

namespace render {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const;
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Lays `view` out (as the platform does before it shows a frame), then paints it and its subviews into
// a new ARGB image surface of the view's size at `scale` pixels per point. Where nothing is painted the
// pixels stay transparent, except in a window, which starts black as a screen does.
SurfacePtr paintToSurface(ui::View& view, double scale = 2);
// paintToSurface written as a PNG file; false when the file cannot be written.
bool writePNG(ui::View& view, const std::string& path, double scale = 2);

// Paints `view` as it is laid out now into `cr`, with its bounds at the user-space origin; `cr`'s matrix
// gives the scale. For callers that compose several windows into one picture.
void paintView(cairo_t* cr, const ui::View& view);

}  // namespace render
