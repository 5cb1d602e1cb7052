// The image picker over an album of 200 photos of 4000 × 3000 pixels: opening it, scrolling through
// every square and picking the last photo. Its peak memory (the process's resident high-water mark)
// must stay under 150 MiB; the run fails when it does not.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/services/ImagePickerController.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/pictures/ImageRepresentation.h"
#include "platform/ui/views/ScrollView.h"

namespace {

namespace fs = std::filesystem;

// Names run from photo-000 to photo-199, so the three-digit format in makeAlbum covers them all.
constexpr int kPhotos = 200;
constexpr double kPeakBoundMiB = 150;

// The kernel's mark only rises: it covers everything the process has done so far, including any
// benchmark run earlier in it, and freeing memory never lowers it.
double peakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// One photo written once and linked under 200 names: the album reads 200 files.
fs::path makeAlbum() {
  // mkdtemp overwrites the X's in place, so the pattern has to be a mutable string.
  std::string pattern = (fs::temp_directory_path() / "qinglan-album-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  {
    // At 4 bytes a pixel this surface alone takes 48,000,000 bytes, about 46 MiB. The enclosing
    // block ends the image's life before the links are made.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4000, 3000);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 4000, 3000);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.8, 0.3, 0.2);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.2, 0.4, 0.9);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
    cairo_destroy(cr);
    auto image = ui::Image::fromSurface(surface);
    cairo_surface_destroy(surface);
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // gets its other names.
    std::ofstream(dir / "photo-000.jpg", std::ios::binary) << ui::ImageJPEGRepresentation(*image, 0.9);
  }
  for (int i = 1; i < kPhotos; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "photo-%03d.jpg", i);
    // Hard links share the data of one file, so the album takes the disk space of a single JPEG.
    fs::create_hard_link(dir / "photo-000.jpg", dir / name);
  }
  return dir;
}

void BM_AlbumPickerOverLargePhotos(benchmark::State& state) {
  base::Clock::install(std::make_shared<base::ManualClock>());
  base::RunLoop::main().reset();
  ui::Application::reset();
  ui::Screen::main().reset();
  const fs::path album = makeAlbum();
  services::PhotoAlbum::setDirectory(album);
  // Read after makeAlbum, so drawing and encoding the photo already count in the starting figure.
  const double before = peakResidentMiB();
  for (auto _ : state) {
    auto home = ui::ViewController::create();
    auto window = ui::Window::create(ui::Screen::main().bounds());
    window->setRootViewController(home);
    window->makeKeyAndVisible();
    auto picker = services::ImagePickerController::create();
    home->presentViewController(picker, false);
    base::RunLoop::main().advance(1);
    window->layoutIfNeeded();
    std::shared_ptr<ui::ScrollView> grid;
    for (const auto& view : picker->topViewController()->view()->subviews())
      if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(view)) grid = scroll;
    // Leaving the loop rather than the function lets the cleanup below still run.
    if (!grid) {
      state.SkipWithError("no grid on screen");
      break;
    }
    // Square by square to the end, as a finger scrolling through the album.
    for (double y = 0; y <= grid->maximumContentOffset().y; y += grid->bounds().height() / 2) {
      // Half a screen a step brings every row into view. With a height of 400 and a maximum of
      // 1100, the loop stops at 1000, and the call after it covers the last 100.
      grid->setContentOffset({0, y});
      window->layoutIfNeeded();
    }
    grid->setContentOffset(grid->maximumContentOffset());
    window->layoutIfNeeded();
    // The list is a temporary that goes at the end of this statement; last keeps the picture's
    // handle until the iteration ends.
    auto last = services::PhotoAlbum::loadPhotos().back().picture();
    benchmark::DoNotOptimize(last.get());
    window.reset();
  }
  const double peak = peakResidentMiB();
  state.counters["peakMiB"] = peak;
  state.counters["startMiB"] = before;
  services::PhotoAlbum::setDirectory({});
  ui::Application::reset();
  base::RunLoop::main().reset();
  // With an error code, a failed removal does not throw, so leftovers cannot fail the run.
  std::error_code ignored;
  fs::remove_all(album, ignored);
  // Checked after the cleanup, so a run over the bound still removes its album. Exactly 150
  // passes.
  if (peak > kPeakBoundMiB) state.SkipWithError("the picker's peak memory is over 150 MiB");
}
// One iteration, because a mark that never falls could not tell later passes apart.
BENCHMARK(BM_AlbumPickerOverLargePhotos)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
