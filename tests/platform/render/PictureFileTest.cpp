#include "platform/render/PictureFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/render/Painter.h"

namespace render {
namespace {

// A picture with every kind of pixel a file has to carry: opaque, translucent (premultiplied), clear,
// and a gradient of alphas over a colour, in an odd width (a stride with padding).
SurfacePtr sample(cairo_format_t format) {
  SurfacePtr surface(cairo_image_surface_create(format, 37, 9));
  cairo_t* cr = cairo_create(surface.get());
  cairo_set_source_rgb(cr, 0.2, 0.6, 0.9);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 1, 0, 0, 0.5);
  cairo_rectangle(cr, 0, 0, 10, 3);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_rectangle(cr, 10, 0, 5, 3);
  cairo_fill(cr);
  for (int x = 0; x < 37; ++x) {
    cairo_set_source_rgba(cr, 0.9, 0.3, 0.1, x / 36.0);
    cairo_rectangle(cr, x, 3, 1, 6);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface.get());
  return surface;
}

// The pixels as cairo reads them back, row by row without the padding.
std::string pixelsOf(cairo_surface_t* surface) {
  std::string bytes;
  const int width = cairo_image_surface_get_width(surface);
  for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    bytes.append(reinterpret_cast<const char*>(row), static_cast<std::size_t>(width) * 4);
  }
  return bytes;
}

class PictureFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "pictureXXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

// The file reads back to the very pixels, and the format, that cairo's own writer gives.
TEST_F(PictureFileTest, ReadsBackAsCairosOwnFileDoes) {
  for (const cairo_format_t format : {CAIRO_FORMAT_ARGB32, CAIRO_FORMAT_RGB24}) {
    SCOPED_TRACE(format == CAIRO_FORMAT_ARGB32 ? "ARGB32" : "RGB24");
    const SurfacePtr picture = sample(format);
    const std::string ours = (dir_ / "ours.png").string(), cairos = (dir_ / "cairos.png").string();
    ASSERT_TRUE(writePicturePNG(picture.get(), ours));
    ASSERT_EQ(cairo_surface_write_to_png(picture.get(), cairos.c_str()), CAIRO_STATUS_SUCCESS);
    const SurfacePtr fromOurs(cairo_image_surface_create_from_png(ours.c_str()));
    const SurfacePtr fromCairos(cairo_image_surface_create_from_png(cairos.c_str()));
    ASSERT_EQ(cairo_surface_status(fromOurs.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_format(fromOurs.get()),
              cairo_image_surface_get_format(fromCairos.get()));
    EXPECT_EQ(cairo_image_surface_get_width(fromOurs.get()), 37);
    EXPECT_EQ(cairo_image_surface_get_height(fromOurs.get()), 9);
    EXPECT_EQ(pixelsOf(fromOurs.get()), pixelsOf(fromCairos.get()));
  }
}

TEST_F(PictureFileTest, SaysWhenTheFileCannotBeWritten) {
  const SurfacePtr picture = sample(CAIRO_FORMAT_RGB24);
  EXPECT_FALSE(writePicturePNG(picture.get(), (dir_ / "no-such-folder" / "shot.png").string()));
  EXPECT_FALSE(writePicturePNG(picture.get(), dir_.string()));
  // A device that takes no byte: the fault comes while the rows are written or at the close.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_FALSE(writePicturePNG(picture.get(), "/dev/full"));
  }
}

}  // namespace
}  // namespace render
