#include "platform/ui/pictures/PngDecoder.h"

#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

#include <cairo.h>
#include <png.h>

namespace ui {

namespace {

// Everything the decode touches lives here, in the caller's frame, so nothing local to the function
// that calls setjmp changes between setjmp and longjmp.
struct PngDecode {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::string_view bytes;
  std::size_t at = 0;
  std::jmp_buf failed{};
  std::vector<png_bytep> rows;
  cairo_surface_t* surface = nullptr;
};

PngDecode& decodeOf(png_structp png) {
  return *static_cast<PngDecode*>(png_get_io_ptr(png));
}

[[noreturn]] void fail(png_structp png, png_const_charp) {
  std::longjmp(static_cast<PngDecode*>(png_get_error_ptr(png))->failed, 1);
}

// A file's ancillary oddities are only warned about; hostile input can hold many, so none is formatted.
void ignore(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, png_size_t length) {
  PngDecode& d = decodeOf(png);
  if (length > d.bytes.size() - d.at) png_error(png, "the file ends early");
  std::memcpy(out, d.bytes.data() + d.at, length);
  d.at += length;
}

// Cairo's ARGB32 holds each colour already multiplied by its alpha.
void premultiply(unsigned char* pixels, std::size_t stride, int width, int height) {
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(pixels + stride * static_cast<std::size_t>(y));
    for (int x = 0; x < width; ++x) {
      const std::uint32_t word = row[x], a = word >> 24;
      if (a == 255) continue;
      const auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      row[x] = a << 24 | pre(word >> 16 & 0xFF) << 16 | pre(word >> 8 & 0xFF) << 8 | pre(word & 0xFF);
    }
  }
}

bool runDecode(PngDecode& d, int maxSide, long long maxPixels) {
  if (setjmp(d.failed)) return false;
  d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, fail, ignore);
  if (!d.png) return false;
  d.info = png_create_info_struct(d.png);
  if (!d.info) return false;
  png_set_read_fn(d.png, &d, readBytes);
  // libpng refuses a larger header itself, before any row is allocated.
  png_set_user_limits(d.png, static_cast<png_uint_32>(maxSide), static_cast<png_uint_32>(maxSide));
  png_read_info(d.png, d.info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(d.png, d.info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  if (width == 0 || height == 0 || static_cast<long long>(width) * height > maxPixels) return false;
  // The kinds PNG allows, brought to 8-bit RGBA the way the pixbuf library does.
  const bool transparentColour = png_get_valid(d.png, d.info, PNG_INFO_tRNS) != 0;
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(d.png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(d.png);
  if (transparentColour) png_set_tRNS_to_alpha(d.png);
  if (depth == 16) png_set_strip_16(d.png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(d.png);
  // Cairo's ARGB32 is a native-endian 32-bit word.
  const bool little = std::endian::native == std::endian::little;
  if (little) {
    png_set_bgr(d.png);
  } else {
    png_set_swap_alpha(d.png);
  }
  if (!(colour & PNG_COLOR_MASK_ALPHA) && !transparentColour)
    png_set_filler(d.png, 0xFF, little ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
  png_set_interlace_handling(d.png);
  png_read_update_info(d.png, d.info);
  if (png_get_rowbytes(d.png, d.info) != static_cast<png_size_t>(width) * 4) return false;
  d.surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
  if (cairo_surface_status(d.surface) != CAIRO_STATUS_SUCCESS) return false;
  cairo_surface_flush(d.surface);
  unsigned char* pixels = cairo_image_surface_get_data(d.surface);
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(d.surface));
  d.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) d.rows[y] = pixels + stride * y;
  png_read_image(d.png, d.rows.data());
  premultiply(pixels, stride, static_cast<int>(width), static_cast<int>(height));
  cairo_surface_mark_dirty(d.surface);
  return true;
}

}  // namespace

cairo_surface_t* decodePng(std::string_view bytes, int maxSide, long long maxPixels) {
  if (maxSide <= 0 || maxPixels <= 0) return nullptr;
  PngDecode d;
  d.bytes = bytes;
  const bool ok = runDecode(d, maxSide, maxPixels);
  if (d.png) png_destroy_read_struct(&d.png, d.info ? &d.info : nullptr, nullptr);
  if (ok) return d.surface;
  if (d.surface) cairo_surface_destroy(d.surface);
  return nullptr;
}

}  // namespace ui
