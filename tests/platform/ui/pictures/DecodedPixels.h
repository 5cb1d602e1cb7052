#pragma once

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

// A file of `type` ("png", "jpeg") as the platform's pixbuf library decodes it, as 0xAARRGGBB words
// premultiplied the way cairo holds them: what the project's own decoders must give.
inline std::vector<std::uint32_t> pixbufPixels(const std::string& bytes, const char* type) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(type, nullptr);
  gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  std::vector<std::uint32_t> out;
  if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) {
    const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    for (int y = 0; y < gdk_pixbuf_get_height(pixbuf); ++y) {
      for (int x = 0; x < gdk_pixbuf_get_width(pixbuf); ++x) {
        const guchar* p = pixels + y * stride + x * channels;
        const std::uint32_t a = alpha ? p[3] : 255;
        const auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        out.push_back(a << 24 | pre(p[0]) << 16 | pre(p[1]) << 8 | pre(p[2]));
      }
    }
  }
  g_object_unref(loader);
  return out;
}

inline std::vector<std::uint32_t> surfacePixels(cairo_surface_t* surface) {
  std::vector<std::uint32_t> out;
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    out.insert(out.end(), row, row + cairo_image_surface_get_width(surface));
  }
  return out;
}

// A decoder's `surface` (then destroyed) holds `width` × `height` pixels, those the pixbuf library
// gives for the same `bytes`.
inline void expectPixbufsPixels(cairo_surface_t* surface, const std::string& bytes, const char* type,
                                int width, int height) {
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(surface), width);
  EXPECT_EQ(cairo_image_surface_get_height(surface), height);
  const auto expected = pixbufPixels(bytes, type);
  EXPECT_EQ(expected.size(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  EXPECT_EQ(surfacePixels(surface), expected);
  cairo_surface_destroy(surface);
}

}  // namespace ui
