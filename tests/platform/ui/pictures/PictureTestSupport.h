#pragma once

#include <cairo.h>

#include <memory>

#include "platform/ui/pictures/Image.h"

namespace picturetest {

// A picture with four coloured quarters (red, green / blue, yellow), so a crop shows where it lies.
inline std::shared_ptr<ui::Image> quarters(int width, int height) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(s);
  const double colours[4][3] = {{0.85, 0.2, 0.2}, {0.2, 0.7, 0.3}, {0.2, 0.35, 0.85}, {0.95, 0.8, 0.2}};
  for (int i = 0; i < 4; ++i) {
    cairo_set_source_rgb(cr, colours[i][0], colours[i][1], colours[i][2]);
    cairo_rectangle(cr, (i % 2) * width / 2.0, (i / 2) * height / 2.0, width / 2.0, height / 2.0);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  auto image = ui::Image::fromSurface(s);
  cairo_surface_destroy(s);
  return image;
}

}  // namespace picturetest
