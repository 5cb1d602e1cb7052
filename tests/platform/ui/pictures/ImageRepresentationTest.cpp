/*
 * Encodes pictures as JPEG, decodes them again and checks size and colours, then covers the bounds
 * on decoding, reading from files and cropping. Most tests go out through ImageJPEGRepresentation
 * and back through Image::fromData, so a failure may lie on either side. Input that cannot be used
 * is expected to give an empty string or a null image.
 */
#include "platform/ui/pictures/ImageRepresentation.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "platform/ui/pictures/Image.h"
#include "platform/ui/pictures/PictureTestSupport.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

using picturetest::quarters;

// A JPEG opens with FF D8 and closes with FF D9, so a file cut short fails as well. The length
// test keeps the indexes in range, and the casts matter because a plain char may be signed and
// 0xFF would then compare as -1.
bool isJpeg(const std::string& bytes) {
  return bytes.size() > 4 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xD8 &&
         static_cast<unsigned char>(bytes[bytes.size() - 2]) == 0xFF &&
         static_cast<unsigned char>(bytes[bytes.size() - 1]) == 0xD9;
}

// Un-premultiplied colour of one pixel.
void expectPixel(const Image& image, int x, int y, int r, int g, int b) {
  cairo_surface_t* s = image.surface();
  cairo_surface_flush(s);
  const auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[x];
  // The tolerance of 24 leaves room for what JPEG loses. Channels are taken as stored, with no
  // division by alpha, which gives the plain colour for opaque pixels.
  EXPECT_NEAR(static_cast<int>((v >> 16) & 0xff), r, 24) << x << "," << y;
  EXPECT_NEAR(static_cast<int>((v >> 8) & 0xff), g, 24) << x << "," << y;
  EXPECT_NEAR(static_cast<int>(v & 0xff), b, 24) << x << "," << y;
}

TEST(ImageRepresentation, JpegAtHalfQualityDecodesBackToTheSameSizeAndColours) {
  auto image = quarters(320, 240);
  const std::string jpeg = ImageJPEGRepresentation(*image, 0.5);
  ASSERT_TRUE(isJpeg(jpeg));
  auto decoded = Image::fromData(jpeg);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->size(), (Size{320, 240}));
  // One sample near each corner, in four different colours, so a mirrored picture or swapped
  // channels would show.
  expectPixel(*decoded, 40, 40, 217, 51, 51);
  expectPixel(*decoded, 280, 40, 51, 179, 77);
  expectPixel(*decoded, 40, 200, 51, 89, 217);
  expectPixel(*decoded, 280, 200, 242, 204, 51);
}

TEST(ImageRepresentation, EveryQualityGivesAJpegAndLowerQualityIsSmaller) {
  auto image = quarters(200, 200);
  // Noise makes the encoder work, so the quality shows in the size.
  cairo_surface_t* s = image->surface();
  cairo_surface_flush(s);
  auto* data = cairo_image_surface_get_data(s);
  // Changes the first byte of each 4-byte pixel and leaves the other three alone. Treating the
  // buffer as one run works because rows 200 pixels wide take exactly 800 bytes.
  for (int i = 0; i < 200 * 200 * 4; i += 4) data[i] = static_cast<unsigned char>((i * 7919) % 251);
  // Tells cairo that the memory was changed behind its back; it pairs with the flush before the
  // writes.
  cairo_surface_mark_dirty(s);
  // Values below 0, above 1 and not a number must still give a whole JPEG rather than an error.
  const double qualities[] = {0, 0.1, 0.5, 1, -3, 7, std::numeric_limits<double>::quiet_NaN()};
  for (double q : qualities) {
    const std::string jpeg = ImageJPEGRepresentation(*image, q);
    EXPECT_TRUE(isJpeg(jpeg)) << q;
    auto decoded = Image::fromData(jpeg);
    ASSERT_TRUE(decoded) << q;
    EXPECT_EQ(decoded->size(), (Size{200, 200})) << q;
  }
  EXPECT_LT(ImageJPEGRepresentation(*image, 0.1).size(), ImageJPEGRepresentation(*image, 0.9).size());
}

TEST(ImageRepresentation, PlaceholderHasNoJpeg) {
  // A placeholder has no pixels to encode, and the answer is an empty string.
  EXPECT_TRUE(ImageJPEGRepresentation(*Image::named("no-such-picture"), 0.5).empty());
}

TEST(ImageRepresentation, PicturesOverTheBoundsAreNeverDecoded) {
  // Only the width is over the bound. Encoding still succeeds, so the refusal comes from the
  // decoder; the picture of exactly kMaxSide shows that the bound itself is allowed.
  auto wide = Image::filled(Color::redColor(), {Image::kMaxSide + 8, 4});
  const std::string jpeg = ImageJPEGRepresentation(*wide, 0.5);
  ASSERT_TRUE(isJpeg(jpeg));
  EXPECT_FALSE(Image::fromData(jpeg)) << "wider than the bound";
  auto fits = Image::filled(Color::redColor(), {Image::kMaxSide, 4});
  EXPECT_TRUE(Image::fromData(ImageJPEGRepresentation(*fits, 0.5)));
}

TEST(ImageRepresentation, FilesAreReadOnlyWhenTheyAreRegularPictures) {
  // The process id keeps test runs going on at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("qinglan-jpeg-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before it is read.
  std::ofstream(dir / "a.jpg", std::ios::binary) << ImageJPEGRepresentation(*quarters(40, 30), 0.5);
  std::ofstream(dir / "text.jpg") << "not a picture";
  // The link leads to a picture that loads under its own name, so its refusal is due to being a
  // link.
  fs::create_symlink(dir / "a.jpg", dir / "link.jpg");
  fs::create_directory(dir / "folder.jpg");
  auto a = Image::imageWithContentsOfFile((dir / "a.jpg").string());
  ASSERT_TRUE(a);
  EXPECT_EQ(a->size(), (Size{40, 30}));
  for (const char* name : {"text.jpg", "link.jpg", "folder.jpg", "missing.jpg"})
    EXPECT_FALSE(Image::imageWithContentsOfFile((dir / name).string())) << name;
  // With an error code passed in, a failed clean-up does not throw and fail the test.
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

TEST(ImageRepresentation, CroppedImageTakesThePartAndRedrawsItAtTheSizeAsked) {
  auto image = quarters(200, 100);
  auto topRight = image->croppedImage(Rect(100, 0, 100, 50), {20, 10});
  ASSERT_TRUE(topRight);
  EXPECT_EQ(topRight->size(), (Size{20, 10}));
  expectPixel(*topRight, 10, 5, 51, 179, 77);
  // The part asked for reaches beyond the 200 by 100 picture; what remains is the 50 by 50 piece
  // from (150,50), all in the bottom right colour.
  auto clamped = image->croppedImage(Rect(150, 50, 100, 100), {10, 10});
  ASSERT_TRUE(clamped);
  expectPixel(*clamped, 5, 5, 242, 204, 51);
  // Nothing is left after clamping here, and the next two have no width to draw into and no pixels
  // to take, so all three give null.
  EXPECT_FALSE(image->croppedImage(Rect(300, 300, 10, 10), {10, 10}));
  EXPECT_FALSE(image->croppedImage(Rect(0, 0, 10, 10), {0, 10}));
  EXPECT_FALSE(Image::named("no-such-picture")->croppedImage(Rect(0, 0, 1, 1), {1, 1}));
}

}  // namespace
}  // namespace ui
