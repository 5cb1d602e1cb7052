#include "platform/render/PictureFile.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace render {

namespace {

// One row of `surface` as the file holds it: cairo's premultiplied native words as RGB or RGBA bytes.
void convertRow(const std::uint32_t* from, unsigned char* to, int width, bool alpha) {
  for (int x = 0; x < width; ++x) {
    const std::uint32_t pixel = from[x];
    const unsigned a = alpha ? pixel >> 24 : 255;
    unsigned r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
    if (a != 255) {
      // As cairo's writer undoes the premultiplication: rounded, and black where nothing shows.
      r = a ? (r * 255 + a / 2) / a : 0;
      g = a ? (g * 255 + a / 2) / a : 0;
      b = a ? (b * 255 + a / 2) / a : 0;
    }
    *to++ = static_cast<unsigned char>(r);
    *to++ = static_cast<unsigned char>(g);
    *to++ = static_cast<unsigned char>(b);
    if (alpha) *to++ = static_cast<unsigned char>(a);
  }
}

// libpng reports a fault by a long jump back to the setjmp below: nothing here has a destructor that
// the jump would pass over.
bool writeRows(std::FILE* file, cairo_surface_t* surface, bool alpha, unsigned char* row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // One cheap filter, not a trial of five a row, and the fastest level: a screen's flat colours deflate
  // well enough at a fraction of the time.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    convertRow(reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride), row,
               width, alpha);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePicturePNG(cairo_surface_t* surface, const std::string& path) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
    return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  if (width <= 0 || cairo_image_surface_get_height(surface) <= 0) return false;
  const bool alpha = format == CAIRO_FORMAT_ARGB32;
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * (alpha ? 4 : 3));
  std::FILE* file = std::fopen(path.c_str(), "wbe");
  if (!file) return false;
  const bool rowsWritten = writeRows(file, surface, alpha, row.data());
  const bool closed = std::fclose(file) == 0;
  return rowsWritten && closed;
}

}  // namespace render
