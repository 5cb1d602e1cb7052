#include "platform/ui/pictures/JpegDecoder.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <cairo.h>
#include <jpeglib.h>
// jerror.h after jpeglib.h, which it needs.
#include <jerror.h>

namespace ui {

namespace {

// Everything the decode touches lives here, in the caller's frame, so nothing local to the function
// that calls setjmp changes between setjmp and longjmp.
struct JpegDecode {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  jpeg_progress_mgr progress{};
  std::jmp_buf failed{};
  cairo_surface_t* surface = nullptr;
};

JpegDecode& decodeOf(j_common_ptr info) {
  return *static_cast<JpegDecode*>(info->client_data);
}

[[noreturn]] void fail(j_common_ptr info) {
  std::longjmp(decodeOf(info).failed, 1);
}

// Corrupt data is only warned about and the decoder goes on with what it has; there can be one warning
// per block of hostile input, so none is formatted. A file that ends early is refused, though: it is a
// download cut short, not a picture.
void onMessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) fail(info);
}

void limitScans(j_common_ptr info) {
  if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans)
    fail(info);
}

// CMYK from Adobe's encoders is stored inverted; others store it plain.
void cmykRowToRgb(const JSAMPLE* cmyk, std::uint32_t* out, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, cmyk += 4) {
    unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    const auto channel = [k](unsigned v) { return v * k / 255; };
    out[x] = 0xFF000000u | channel(c) << 16 | channel(m) << 8 | channel(y);
  }
}

bool runDecode(JpegDecode& d, std::string_view bytes, int maxSide, long long maxPixels,
               int scaleDenominator) {
  if (setjmp(d.failed)) return false;
  jpeg_create_decompress(&d.info);
  d.info.client_data = &d;
  d.info.progress = &d.progress;
  jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) return false;
  const long long width = d.info.image_width, height = d.info.image_height;
  if (width <= 0 || height <= 0 || width > maxSide || height > maxSide || width * height > maxPixels)
    return false;
  const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
  // Cairo's ARGB32 is a native-endian 32-bit word; libjpeg writes the alpha byte as 0xFF.
  if (cmyk) {
    d.info.out_color_space = JCS_CMYK;
  } else {
    d.info.out_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
  }
  d.info.scale_num = 1;
  d.info.scale_denom = static_cast<unsigned>(scaleDenominator);
  jpeg_start_decompress(&d.info);
  d.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(d.info.output_width),
                                         static_cast<int>(d.info.output_height));
  if (cairo_surface_status(d.surface) != CAIRO_STATUS_SUCCESS) return false;
  cairo_surface_flush(d.surface);
  unsigned char* pixels = cairo_image_surface_get_data(d.surface);
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(d.surface));
  JSAMPARRAY cmykRow = nullptr;
  if (cmyk) {
    cmykRow = (*d.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d.info), JPOOL_IMAGE,
                                          d.info.output_width * 4, 1);
  }
  while (d.info.output_scanline < d.info.output_height) {
    unsigned char* line = pixels + stride * d.info.output_scanline;
    JSAMPROW row = cmyk ? cmykRow[0] : line;
    if (jpeg_read_scanlines(&d.info, &row, 1) != 1) return false;
    if (cmyk)
      cmykRowToRgb(row, reinterpret_cast<std::uint32_t*>(line), d.info.output_width, d.info.saw_Adobe_marker);
  }
  cairo_surface_mark_dirty(d.surface);
  return true;
}

}  // namespace

cairo_surface_t* decodeJpeg(std::string_view bytes, int maxSide, long long maxPixels, int scaleDenominator) {
  if (scaleDenominator != 1 && scaleDenominator != 2 && scaleDenominator != 4 && scaleDenominator != 8)
    return nullptr;
  JpegDecode d;
  d.info.err = jpeg_std_error(&d.errors);
  d.info.client_data = &d;
  d.errors.error_exit = fail;
  d.errors.emit_message = onMessage;
  d.progress.progress_monitor = limitScans;
  const bool ok = runDecode(d, bytes, maxSide, maxPixels, scaleDenominator);
  jpeg_destroy_decompress(&d.info);
  if (ok) return d.surface;
  if (d.surface) cairo_surface_destroy(d.surface);
  return nullptr;
}

}  // namespace ui
