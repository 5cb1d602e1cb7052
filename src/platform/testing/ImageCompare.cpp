/*
 * Compares a rendered PNG with a reference PNG and explains the outcome in a result that a test
 * can assert on. Both pictures are loaded as 32-bit cairo surfaces in one format, so the
 * comparison walks them word by word and counts the pixels whose worst channel exceeds the
 * tolerance. While it counts, it paints a diff picture, which is saved only when too many pixels
 * differ. The environment can switch the same call to rewriting the reference, and that branch is
 * taken before the reference is read.
 */
#include "platform/testing/ImageCompare.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include <cairo.h>

namespace testing {

namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Returns null for a file that cairo cannot read. Cairo reports failure through an error surface
// rather than a null pointer, hence the status check.
Surface loadPng(const std::string& path) {
  Surface s(cairo_image_surface_create_from_png(path.c_str()));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  // Normalise to one format so that pixels compare word by word.
  if (cairo_image_surface_get_format(s.get()) == CAIRO_FORMAT_ARGB32) return s;
  int w = cairo_image_surface_get_width(s.get());
  int h = cairo_image_surface_get_height(s.get());
  Surface out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  cairo_t* cr = cairo_create(out.get());
  cairo_set_source_surface(cr, s.get(), 0, 0);
  // SOURCE copies the pixels as they are, alpha included, instead of blending them over the new
  // surface.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(out.get());
  return out;
}

// The stride is in bytes and may be wider than the visible row, so the row is found in bytes and
// only then indexed by pixel. There is no bounds check: x and y must lie inside the surface.
std::uint32_t pixelAt(cairo_surface_t* s, int x, int y) {
  const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  return reinterpret_cast<const std::uint32_t*>(row)[x];
}

// Takes the largest of the four channel differences, not their sum. For 0xff102030 and 0xff10204a
// only the lowest byte differs, by 0x1a, so the result is 26, just over the default tolerance of
// 24.
int channelDifference(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    int d = std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
    worst = std::max(worst, d);
  }
  return worst;
}

std::string stemOf(const std::string& referencePng) {
  return std::filesystem::path(referencePng).stem().string();
}

}  // namespace

ImageCompareResult::operator ::testing::AssertionResult() const {
  if (matched) return ::testing::AssertionSuccess() << message;
  return ::testing::AssertionFailure() << message;
}

// Unset, empty and "0" mean no; other values mean yes, even "false".
bool ImageCompare::updateRequested() {
  const char* v = std::getenv("QINGLAN_UPDATE_GOLDEN");
  return v != nullptr && *v != '\0' && std::string(v) != "0";
}

std::string ImageCompare::outputDir() {
  std::string dir;
  if (const char* env = std::getenv("QINGLAN_TEST_OUTPUT_DIR"); env != nullptr && *env != '\0') {
    dir = env;
  } else {
    dir = QINGLAN_TEST_OUTPUT_DIR;
  }
  // With an error_code the call does not throw, and the path is returned whether or not the folder
  // could be made.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

ImageCompareResult ImageCompare::matches(const std::string& actualPng, const std::string& referencePng,
                                         ImageTolerance tolerance) {
  ImageCompareResult result;
  Surface actual = loadPng(actualPng);
  if (!actual) {
    result.message = "cannot read the actual picture " + actualPng;
    return result;
  }
  // Comes before the reference is loaded, so a reference that does not exist yet can be created
  // this way.
  if (updateRequested()) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(referencePng).parent_path(), ec);
    if (cairo_surface_write_to_png(actual.get(), referencePng.c_str()) != CAIRO_STATUS_SUCCESS) {
      result.message = "cannot write the reference " + referencePng;
      return result;
    }
    result.matched = true;
    result.message = "reference rewritten: " + referencePng;
    return result;
  }

  const std::string base = outputDir() + "/" + stemOf(referencePng);
  // The path is filled in here even if the pictures turn out to match; the file itself exists only
  // once keepActual has run.
  result.actualCopyPath = base + ".actual.png";
  auto keepActual = [&] { cairo_surface_write_to_png(actual.get(), result.actualCopyPath.c_str()); };

  Surface reference = loadPng(referencePng);
  if (!reference) {
    keepActual();
    result.message = "no reference picture " + referencePng +
                     " (set QINGLAN_UPDATE_GOLDEN=1 to create it); actual in " + result.actualCopyPath;
    return result;
  }
  int w = cairo_image_surface_get_width(actual.get());
  int h = cairo_image_surface_get_height(actual.get());
  int rw = cairo_image_surface_get_width(reference.get());
  int rh = cairo_image_surface_get_height(reference.get());
  // The pixel loop uses one width and height for both surfaces, so unequal sizes must stop here.
  if (w != rw || h != rh) {
    keepActual();
    std::ostringstream os;
    os << "size " << w << "x" << h << " differs from the reference's " << rw << "x" << rh << "; actual in "
       << result.actualCopyPath;
    result.message = os.str();
    return result;
  }

  Surface diff(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards, or
  // the PNG written later could miss them.
  cairo_surface_flush(diff.get());
  unsigned char* diffData = cairo_image_surface_get_data(diff.get());
  int diffStride = cairo_image_surface_get_stride(diff.get());
  long differing = 0;
  for (int y = 0; y < h; ++y) {
    auto* out = reinterpret_cast<std::uint32_t*>(diffData + y * diffStride);
    for (int x = 0; x < w; ++x) {
      std::uint32_t a = pixelAt(actual.get(), x, y);
      std::uint32_t r = pixelAt(reference.get(), x, y);
      int d = channelDifference(a, r);
      result.maxChannelDifference = std::max(result.maxChannelDifference, d);
      if (d > tolerance.channel) {
        ++differing;
        out[x] = 0xffff0000u;
      } else {
        // The reference, faded to a light grey, so the red marks stand out against the layout.
        int grey = (((r >> 16) & 0xff) + ((r >> 8) & 0xff) + (r & 0xff)) / 3;
        // Maps 0..255 to 192..255: black becomes 192 and white 192 + 63 = 255.
        std::uint32_t g = static_cast<std::uint32_t>(192 + grey / 4);
        out[x] = 0xff000000u | (g << 16) | (g << 8) | g;
      }
    }
  }
  cairo_surface_mark_dirty(diff.get());
  result.differingFraction = static_cast<double>(differing) / (static_cast<double>(w) * h);
  std::ostringstream os;
  os << differing << " of " << w * h << " pixels (" << result.differingFraction * 100.0
     << "%) differ by more than " << tolerance.channel << " (largest difference "
     << result.maxChannelDifference << ", allowed " << tolerance.fraction * 100.0 << "%)";
  // The limit itself still passes: with the default 0.002, a 100x50 picture may have 10 differing
  // pixels, but 11 give 0.0022 and fail.
  if (result.differingFraction <= tolerance.fraction) {
    result.matched = true;
    result.message = os.str();
    return result;
  }
  keepActual();
  result.diffPath = base + ".diff.png";
  cairo_surface_write_to_png(diff.get(), result.diffPath.c_str());
  os << "; actual in " << result.actualCopyPath << ", diff in " << result.diffPath;
  result.message = os.str();
  return result;
}

}  // namespace testing
