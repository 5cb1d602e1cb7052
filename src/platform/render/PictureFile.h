#pragma once

#include <cairo.h>

#include <string>

namespace render {

// Writes an image surface (ARGB32 or RGB24) to `path` as a PNG file holding the same pixels cairo's own
// writer would: RGBA, without premultiplied alpha, or RGB. Compressed for speed, not size: a script's
// shot of the screen is written while a person (or a test) waits, and cairo's writer spends more time
// on the deflate than the painting took. Other formats go through cairo's writer.
bool writePicturePNG(cairo_surface_t* surface, const std::string& path);

}  // namespace render
