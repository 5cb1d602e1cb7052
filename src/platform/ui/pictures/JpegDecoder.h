#pragma once

#include "platform/ui/graphics/GraphicsTypes.h"

#include <string_view>

namespace ui {

// Decodes a JPEG straight with libjpeg, in one pass whatever the number of scans, into a 32-bit
// surface (opaque). Past the bounds nothing is allocated: a picture wider, taller or larger than asked,
// or a progressive file of more than kMaxJpegScans scans (each scan costs a pass over the whole
// picture, and a few kilobytes can hold hundreds), gives nullptr, as does any decoding error.
// With `scaleDenominator` 2, 4 or 8 the picture comes out that many times smaller on each side (rounded
// up), decoded at that size: a thumbnail never holds the whole picture in memory. The bounds apply to the
// picture as the file gives it.
inline constexpr int kMaxJpegScans = 100;
cairo_surface_t* decodeJpeg(std::string_view bytes, int maxSide, long long maxPixels,
                            int scaleDenominator = 1);

}  // namespace ui
