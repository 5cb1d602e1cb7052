/*
 * Turns an image's Cairo pixels into JPEG bytes held in a string. The pixels are first repacked
 * from 32-bit words into a three-byte RGB pixbuf without alpha, which gdk-pixbuf then encodes in
 * memory. A missing surface, an empty size or a failed allocation ends early with an empty string.
 */
#include "platform/ui/pictures/ImageRepresentation.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ui {

std::string ImageJPEGRepresentation(const Image& image, double compressionQuality) {
  cairo_surface_t* surface = image.surface();
  if (!surface) return {};
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  if (width <= 0 || height <= 0) return {};
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  if (!pixbuf) return {};
  const unsigned char* src = cairo_image_surface_get_data(surface);
  const int srcStride = cairo_image_surface_get_stride(surface);
  guchar* dst = gdk_pixbuf_get_pixels(pixbuf);
  // Rows may be padded, so each one is found by its stride and not by width times pixel size.
  const int dstStride = gdk_pixbuf_get_rowstride(pixbuf);
  // Cairo keeps premultiplied ARGB words; over black, the premultiplied colour is the colour shown.
  for (int y = 0; y < height; ++y) {
    const auto* s = reinterpret_cast<const std::uint32_t*>(src + y * srcStride);
    guchar* d = dst + y * dstStride;
    for (int x = 0; x < width; ++x, d += 3) {
      d[0] = static_cast<guchar>((s[x] >> 16) & 0xff);
      d[1] = static_cast<guchar>((s[x] >> 8) & 0xff);
      d[2] = static_cast<guchar>(s[x] & 0xff);
    }
  }
  // NaN and infinities count as full quality; clamping would let NaN through to lround.
  const double q = std::isfinite(compressionQuality) ? std::clamp(compressionQuality, 0.0, 1.0) : 1.0;
  // The encoder's scale runs from 1 to 100.
  const std::string quality = std::to_string(std::max(1, static_cast<int>(std::lround(q * 100))));
  gchar* buffer = nullptr;
  gsize size = 0;
  const bool ok =
      gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "jpeg", nullptr, "quality", quality.c_str(), nullptr);
  g_object_unref(pixbuf);
  std::string bytes;
  if (ok && buffer) bytes.assign(buffer, size);
  g_free(buffer);
  return bytes;
}

}  // namespace ui
