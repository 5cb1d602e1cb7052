/*
 * Times JPEG encoding alone: the picture is drawn pixel by pixel once, before the timed loop, and
 * each iteration encodes that same image again. The size of the last result is reported beside the
 * time.
 */
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>

#include "platform/ui/pictures/Image.h"
#include "platform/ui/pictures/ImageRepresentation.h"

namespace {

// A photo-like picture: smooth gradients with fine detail, so the encoder has real work.
std::shared_ptr<ui::Image> picture(int side) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  cairo_surface_flush(s);
  auto* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < side; ++y) {
    // The stride is in bytes, so the row is found before the cast to 32-bit pixels.
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < side; ++x) {
      const auto r = static_cast<std::uint32_t>(x * 255 / side);
      const auto g = static_cast<std::uint32_t>(y * 255 / side);
      const auto b = static_cast<std::uint32_t>(127 + 127 * std::sin((x + y) * 0.05));
      // Each channel stays within 0 to 254, so none spills into its neighbour: at side 1000, x =
      // 500 gives red 127 and x = 999 gives 254.
      row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
  }
  // Cairo must be told of pixels written behind its back before the surface is used again.
  cairo_surface_mark_dirty(s);
  auto image = ui::Image::fromSurface(s);
  cairo_surface_destroy(s);
  return image;
}

// The avatar upload's encoding: a 1,000 × 1,000 picture at quality 0.5.
void BM_JpegOfAThousandSquarePictureAtHalfQuality(benchmark::State& state) {
  auto image = picture(1000);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto jpeg = ui::ImageJPEGRepresentation(*image, 0.5);
    bytes = jpeg.size();
    benchmark::DoNotOptimize(jpeg);
  }
  state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_JpegOfAThousandSquarePictureAtHalfQuality)->Unit(benchmark::kMillisecond);

}  // namespace
