#pragma once

#include "platform/ui/graphics/GraphicsTypes.h"

#include <string_view>

namespace ui {

// Decodes a PNG of any kind (palette, grey, 1 to 16 bits, interlaced, with or without alpha or a
// transparent colour) straight with libpng into a premultiplied 32-bit surface, the pixels the
// platform's pixbuf library gives (16 bits cut to 8, no gamma applied). Past the bounds nothing is
// allocated: a picture wider, taller or larger than asked gives nullptr, as does any decoding error or
// a file that ends before its last row.
cairo_surface_t* decodePng(std::string_view bytes, int maxSide, long long maxPixels);

}  // namespace ui
