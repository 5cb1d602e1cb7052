/*
 * Checks how pictures are found by name, decoded from bytes, reduced to thumbnails, given
 * stretchable caps and asked for their main colour. The fixture fills a temporary directory with
 * small files and makes it the resource directory for the length of a test. Much of the rest deals
 * with bytes that are cut short, of another format or declare huge sizes, where the expected
 * answer is null. Sizes are in points unless read from the surface, so a picture at scale 2 has
 * twice as many pixels each way.
 */
#include "platform/ui/pictures/Image.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "support/HostileInput.h"

namespace ui {
namespace {

// A file that cannot be opened gives an empty string rather than an error.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class ImageTest : public ::testing::Test {
 protected:
  // The old resource directory is saved before the new one is set, because the setting is shared
  // by the whole process and TearDown has to put it back.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("qinglan-images-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "bundle");
    // 44 by 40 pixels under an @2x name should load as 22 by 20 points.
    writePng(dir_ / "tab_home@2x.png", 44, 40);
    writePng(dir_ / "bundle" / "error.png", 20, 20);
    // An installed image may be a link to another file of the package.
    std::filesystem::create_symlink("error.png", dir_ / "bundle" / "linked.png");
    std::ofstream(dir_ / "arrow.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="20">)"
                                         R"(<rect width="12" height="20" fill="#BF2E2E"/></svg>)";
    saved_ = Image::resourceDirectory();
    Image::setResourceDirectory(dir_.string());
  }
  void TearDown() override {
    Image::setResourceDirectory(saved_);
    std::filesystem::remove_all(dir_);
  }
  static void writePng(const std::filesystem::path& p, int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    // The colour is half transparent, so these files carry an alpha channel.
    cairo_set_source_rgba(cr, 0, 0.5, 1, 0.5);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, p.c_str());
    cairo_surface_destroy(s);
  }
  std::filesystem::path dir_;
  std::string saved_;
};

TEST_F(ImageTest, NamedImagesLoadWithTheirSizeInPoints) {
  struct Case {
    const char* name;
    Size size;
    double scale;
  };
  const Case cases[] = {
      {"tab_home", {22, 20}, 2},
      {"arrow", {12, 20}, 2},  // our SVGs are rasterised at the painting scale
      {"bundle/error.png", {20, 20}, 1},
      {"arrow.png", {12, 20}, 2},  // a bitmap name finds the drawing of the same name
      {"bundle/linked.png", {20, 20}, 1},
  };
  for (const auto& c : cases) {
    auto image = Image::named(c.name);
    // Stops before the surface is read, since a placeholder has none.
    ASSERT_FALSE(image->isPlaceholder()) << c.name;
    EXPECT_EQ(image->size(), c.size) << c.name;
    EXPECT_EQ(image->scale(), c.scale) << c.name;
    EXPECT_EQ(cairo_image_surface_get_width(image->surface()), int(c.size.width * c.scale)) << c.name;
  }
  // The first pixel of the SVG is its fill colour, premultiplied.
  auto svg = Image::named("arrow");
  cairo_surface_flush(svg->surface());
  auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(svg->surface()));
  // The fill is opaque, so premultiplying leaves BF2E2E as it is, with FF for alpha in front.
  EXPECT_EQ(px[0], 0xFFBF2E2Eu);
  // Compares pointers: the second request must return the very same object.
  EXPECT_EQ(Image::named("arrow"), svg);  // cached
}

TEST_F(ImageTest, MissingNamedImageIsAPlaceholderCarryingItsName) {
  auto missing = Image::named("nav_back_os7");
  ASSERT_NE(missing, nullptr);
  EXPECT_TRUE(missing->isPlaceholder());
  EXPECT_EQ(missing->name(), "nav_back_os7");
  // A missing name still gives an object that can be asked for its name, but without a surface.
  // Callers who want null instead use namedIfExists.
  EXPECT_EQ(missing->surface(), nullptr);
  EXPECT_EQ(Image::namedIfExists("nav_back_os7"), nullptr);
  EXPECT_FALSE(Image::hasNamed("nav_back_os7"));
  EXPECT_TRUE(Image::hasNamed("tab_home"));
}

TEST_F(ImageTest, DecodesOnlyPngAndJpegRecognisedByTheirFirstBytes) {
  std::string png = readFile(dir_ / "bundle" / "error.png");
  auto fromPng = Image::fromData(png);
  ASSERT_NE(fromPng, nullptr);
  EXPECT_EQ(fromPng->size(), (Size{20, 20}));
  // The same 20 pixels read at scale 2 make 10 points.
  EXPECT_EQ(Image::fromData(png, 2)->size(), (Size{10, 10}));

  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 8, 6);
  gdk_pixbuf_fill(pixbuf, 0xff0000ff);
  gchar* jpeg = nullptr;
  gsize jpegSize = 0;
  ASSERT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &jpeg, &jpegSize, "jpeg", nullptr, nullptr));
  auto fromJpeg = Image::fromData(std::string_view(jpeg, jpegSize));
  ASSERT_NE(fromJpeg, nullptr);
  EXPECT_EQ(fromJpeg->size(), (Size{8, 6}));
  // The view passed to fromData points into this buffer, so it is freed only after decoding.
  g_free(jpeg);
  g_object_unref(pixbuf);

  EXPECT_EQ(Image::fromData(readFile(dir_ / "arrow.svg")), nullptr);  // SVG from the network is refused
  EXPECT_EQ(Image::fromData(""), nullptr);
  // 40 bytes hold the signature and the complete header, 33 bytes together, but not the picture
  // data, so a readable size alone is not enough.
  EXPECT_EQ(Image::fromData(png.substr(0, 40)), nullptr);  // truncated
  EXPECT_EQ(Image::fromData("GIF89a......"), nullptr);
}

// Encodes a picture of one colour with gdk-pixbuf ("png" or "jpeg").
std::string encoded(const char* type, int width, int height) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  // The value is red, green, blue, alpha, so blue is 0x99, which the thumbnail test looks for.
  gdk_pixbuf_fill(pixbuf, 0x336699ff);
  gchar* data = nullptr;
  gsize size = 0;
  std::string bytes;
  // If encoding fails the result stays empty, and freeing a null buffer does nothing.
  if (gdk_pixbuf_save_to_buffer(pixbuf, &data, &size, type, nullptr, nullptr)) bytes.assign(data, size);
  g_free(data);
  g_object_unref(pixbuf);
  return bytes;
}

TEST_F(ImageTest, PicturesDeclaringTooManyPixelsAreBrokenBeforeDecoding) {
  const std::string claimsHuge = support::pngClaimingHugeSize();
  // The size can be read although the picture is refused, which shows that the two questions are
  // answered separately.
  EXPECT_EQ(Image::pixelSizeOfData(claimsHuge), (std::pair<int, int>(65535, 65535)));
  EXPECT_EQ(Image::fromData(claimsHuge), nullptr);

  // A real JPEG whose frame header is made to claim the same.
  std::string jpeg = encoded("jpeg", 8, 6);
  EXPECT_EQ(Image::pixelSizeOfData(jpeg), (std::pair<int, int>(8, 6)));
  // FF C0 marks the frame header of a baseline JPEG.
  const size_t frame = jpeg.find("\xff\xc0");
  ASSERT_NE(frame, std::string::npos);
  // Skips the marker (2 bytes), the length (2) and the precision (1) to reach height and width,
  // two bytes each. All ones make both 65535.
  jpeg.replace(frame + 5, 4, "\xff\xff\xff\xff");
  EXPECT_EQ(Image::pixelSizeOfData(jpeg), (std::pair<int, int>(65535, 65535)));
  EXPECT_EQ(Image::fromData(jpeg), nullptr);

  struct Case {
    int width, height;
    bool decoded;
  } cases[] = {{Image::kMaxSide, 1, true}, {Image::kMaxSide + 1, 1, false}, {1, Image::kMaxSide + 1, false}};
  for (const auto& c : cases) {
    auto image = Image::fromData(encoded("png", c.width, c.height));
    EXPECT_EQ(image != nullptr, c.decoded) << c.width << " x " << c.height;
  }
  // Within each side but above the pixel count: the header alone decides.
  std::string manyPixels = encoded("png", 4, 4);
  // Width and height follow the 8 byte signature, the 4 byte chunk length and the 4 byte chunk
  // name, hence offset 16. They are stored high byte first, 0x0FA1 being 4001. The explicit length
  // of 8 is needed because the literal starts with a zero byte.
  manyPixels.replace(16, 8, std::string("\x00\x00\x0f\xa1\x00\x00\x0f\xa1", 8));  // 4001 x 4001
  EXPECT_EQ(Image::pixelSizeOfData(manyPixels), (std::pair<int, int>(4001, 4001)));
  EXPECT_EQ(Image::fromData(manyPixels), nullptr);

  // Three openings that stop before any size: a bare PNG signature, a JPEG that ends at once, and
  // a JPEG segment whose stated length runs past the data.
  for (const std::string& noSize : {std::string("\x89PNG\r\n\x1a\n", 8), std::string("\xff\xd8\xff\xd9", 4),
                                    std::string("\xff\xd8\xff\xe0\xff\xff", 6)}) {
    EXPECT_FALSE(Image::pixelSizeOfData(noSize));
  }
}

TEST_F(ImageTest, ThumbnailsAreDecodedSmallWithTheShorterSideAskedFor) {
  struct Case {
    const char* type;
    int width, height, side;
    // The shorter side becomes the side asked for and the other follows: 4000 by 3000 at 155 gives
    // 4000 * 155 / 3000 = 206.7, rounded to 207. Pictures already smaller, such as 120 by 80 at
    // 155, are not enlarged.
    int wantWidth, wantHeight;
  } cases[] = {
      {"jpeg", 4000, 3000, 155, 207, 155}, {"png", 4000, 3000, 155, 207, 155},
      {"jpeg", 300, 1000, 100, 100, 333},  {"jpeg", 1001, 999, 999, 1001, 999},
      {"png", 120, 80, 155, 120, 80},      {"jpeg", 64, 48, 200, 64, 48},
  };
  for (const auto& c : cases) {
    const std::string bytes = encoded(c.type, c.width, c.height);
    auto thumbnail = Image::thumbnailFromData(bytes, c.side, 2);
    // Both the image and its surface are checked before the pixel reads below.
    ASSERT_TRUE(thumbnail && thumbnail->surface()) << c.type << " " << c.width << " x " << c.height;
    EXPECT_EQ(cairo_image_surface_get_width(thumbnail->surface()), c.wantWidth) << c.type << " " << c.width;
    EXPECT_EQ(cairo_image_surface_get_height(thumbnail->surface()), c.wantHeight) << c.type << " " << c.width;
    EXPECT_EQ(thumbnail->scale(), 2);
    // The picture survives the scaling: one colour stays that colour.
    const auto* pixel = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(thumbnail->surface()));
    // The lowest byte of the word is blue; the margin of 4 allows for JPEG rounding.
    EXPECT_NEAR(static_cast<int>(pixel[0] & 0xff), 0x99, 4) << c.type;
  }
  EXPECT_EQ(Image::thumbnailFromData(support::pngClaimingHugeSize(), 100), nullptr);
  EXPECT_EQ(Image::thumbnailFromData(encoded("jpeg", 800, 600).substr(0, 300), 100), nullptr);
  EXPECT_EQ(Image::thumbnailFromData(readFile(dir_ / "arrow.svg"), 100), nullptr);
  // A side of 0 gives null even though the bytes are a good picture.
  EXPECT_EQ(Image::thumbnailFromData(encoded("png", 800, 600), 0), nullptr);
}

TEST_F(ImageTest, StretchableCapsLeaveOneColumnAndRowToStretch) {
  auto image = Image::filled(Color::redColor(), {15, 9});
  auto stretchable = image->stretchableImageWithLeftCapWidthTopCapHeight(7, 4);
  EXPECT_TRUE(stretchable->isResizable());
  // 15 columns less a left cap of 7 and one column to stretch leave 7 on the right; 9 rows less 4
  // and 1 leave 4 at the bottom.
  EXPECT_EQ(stretchable->capInsets(), (EdgeInsets{4, 7, 4, 7}));
  EXPECT_EQ(stretchable->size(), image->size());
  // The caps belong to a new image; the one it was made from is unchanged.
  EXPECT_FALSE(image->isResizable());
}

// A card picture: mostly one red, a dark frame round it, a light band across its lower part and a
// transparent strip down its right side, 100 by 50 points at scale 2.
std::shared_ptr<Image> cardPicture() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 100);
  cairo_t* cr = cairo_create(surface);
  const auto fill = [&](double r, double g, double b, double x, double y, double w, double h) {
    cairo_set_source_rgb(cr, r / 255, g / 255, b / 255);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
  };
  // Later fills cover earlier ones, so the order matters. This one stops at column 180 and leaves
  // the last 20 columns, points 90 to 100, transparent.
  fill(60, 10, 10, 0, 0, 180, 100);
  fill(217, 66, 59, 6, 6, 168, 88);
  fill(250, 200, 190, 6, 70, 168, 24);
  cairo_destroy(cr);
  auto image = Image::fromSurface(surface, 2);
  // Drops the test's own reference; the image returned has to remain usable without it.
  cairo_surface_destroy(surface);
  return image;
}

TEST_F(ImageTest, TheGroundOfAPictureIsItsMostCommonColourWhereAsked) {
  const auto card = cardPicture();
  struct Case {
    const char* where;
    std::optional<Rect> part;
    std::optional<Color> want;
  };
  // Parts are given in points: the band fills pixel rows 70 to 94, which is points 35 to 47, so a
  // part from 38 to 44 lies wholly inside it. Where nothing is painted the answer is no colour,
  // not black.
  const Case cases[] = {
      // The frame and the band pull a mean far off the card's red; the most common colour is the red.
      {"the whole card", std::nullopt, Color::rgb255(217, 66, 59)},
      {"the band", Rect(20, 38, 50, 6), Color::rgb255(250, 200, 190)},
      {"the frame's corner", Rect(0, 0, 2, 2), Color::rgb255(60, 10, 10)},
      {"the transparent strip", Rect(92, 0, 8, 50), std::nullopt},
      {"past the picture", Rect(200, 200, 10, 10), std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = card->mostCommonColor(c.part);
    // Must stop the test on a mismatch, because the lines below read the value without asking
    // again.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.where;
    if (!c.want) continue;
    EXPECT_NEAR(got->red, c.want->red, 1.0 / 255) << c.where;
    EXPECT_NEAR(got->green, c.want->green, 1.0 / 255) << c.where;
    EXPECT_NEAR(got->blue, c.want->blue, 1.0 / 255) << c.where;
  }
}

}  // namespace
}  // namespace ui
