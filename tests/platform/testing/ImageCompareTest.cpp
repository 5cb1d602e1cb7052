/*
 * Checks an image comparison against pictures drawn with cairo, so that the number of differing
 * pixels is known in advance. Each test paints a reference and an actual picture, hands over both
 * paths, and looks at the verdict and the files left behind. The fixture steers the comparison
 * through environment variables, which belong to the whole process and so are set before a test
 * body and cleared after it.
 */
#include "platform/testing/ImageCompare.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cairo.h>
#include <stdlib.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Pictures in a folder of their own; the output folder is redirected there too, so a mismatch's files
// can be looked for.
class ImageCompareTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time apart. Leftovers under that name
  // are removed first, because a stale diff would upset the checks on which files exist. The
  // update switch is cleared so that a value from the caller's shell cannot turn comparisons into
  // rewrites.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qinglan-imagecompare-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "out");
    fs::create_directories(dir_ / "golden");
    setenv("QINGLAN_TEST_OUTPUT_DIR", (dir_ / "out").c_str(), 1);
    unsetenv("QINGLAN_UPDATE_GOLDEN");
  }
  void TearDown() override {
    unsetenv("QINGLAN_TEST_OUTPUT_DIR");
    unsetenv("QINGLAN_UPDATE_GOLDEN");
    fs::remove_all(dir_);
  }

  // A white picture with a black square of `square` pixels at the top left, shifted by `shade` grey.
  std::string picture(const std::string& name, int width, int height, int square, double shade = 0) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    // Only the background takes the shade: 0.04 brings a channel from 255 down to about 245.
    cairo_set_source_rgb(cr, 1 - shade, 1 - shade, 1 - shade);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // The rectangle lies on whole pixels, so no edge is blended and exactly square * square pixels
    // turn black.
    cairo_rectangle(cr, 0, 0, square, square);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::string path = (dir_ / name).string();
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    return path;
  }

  fs::path dir_;
};

TEST_F(ImageCompareTest, SmallDifferencesWithinTheToleranceMatch) {
  std::string reference = picture("golden/ref.png", 100, 100, 10);
  EXPECT_TRUE(testing::ImageCompare::matches(picture("same.png", 100, 100, 10), reference));
  // A faint shade everywhere stays under the channel tolerance.
  EXPECT_TRUE(testing::ImageCompare::matches(picture("shade.png", 100, 100, 10, 0.04), reference));
  // One more row and column of the square is 21 pixels of 10,000: inside a 0.5 % allowance.
  EXPECT_TRUE(testing::ImageCompare::matches(picture("edge.png", 100, 100, 11), reference, {24, 0.005}));
  EXPECT_FALSE(fs::exists(dir_ / "out" / "ref.diff.png"));
}

TEST_F(ImageCompareTest, MismatchWritesActualAndDiffIntoTheOutputFolder) {
  std::string reference = picture("golden/ref.png", 100, 100, 10);
  auto result = testing::ImageCompare::matches(picture("moved.png", 100, 100, 40), reference);
  EXPECT_FALSE(result);
  // The larger square covers the smaller one, so 1500 of 10,000 pixels go from white to black, a
  // fraction of 0.15.
  EXPECT_NEAR(result.differingFraction, (1600.0 - 100.0) / 10000.0, 1e-9);
  EXPECT_EQ(result.maxChannelDifference, 255);
  EXPECT_EQ(result.actualCopyPath, (dir_ / "out" / "ref.actual.png").string());
  EXPECT_EQ(result.diffPath, (dir_ / "out" / "ref.diff.png").string());
  EXPECT_TRUE(fs::exists(result.actualCopyPath));
  EXPECT_TRUE(fs::exists(result.diffPath));
  EXPECT_FALSE(fs::exists(dir_ / "golden" / "ref.actual.png")) << "nothing is written beside the reference";
  EXPECT_THAT(result.message, HasSubstr("ref.diff.png"));

  // The diff marks the differing pixels red and keeps the rest faded.
  cairo_surface_t* diff = cairo_image_surface_create_from_png(result.diffPath.c_str());
  // The stride is in bytes, so the row offset is added before the cast, and x then counts 32-bit
  // pixels.
  auto pixel = [&](int x, int y) {
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(diff) +
                                             y * cairo_image_surface_get_stride(diff))[x];
  };
  // (20, 20) is black in only one picture, while (5, 5) is black and (90, 90) white in both.
  EXPECT_EQ(pixel(20, 20), 0xffff0000u);
  EXPECT_NE(pixel(5, 5), 0xffff0000u);
  EXPECT_NE(pixel(90, 90), 0xffff0000u);
  cairo_surface_destroy(diff);
}

TEST_F(ImageCompareTest, SizeChangeOrMissingReferenceIsAMismatchThatSaysSo) {
  std::string reference = picture("golden/ref.png", 100, 100, 10);
  auto resized = testing::ImageCompare::matches(picture("wide.png", 120, 100, 10), reference);
  EXPECT_FALSE(resized);
  EXPECT_THAT(resized.message, HasSubstr("120x100"));
  auto missing =
      testing::ImageCompare::matches(picture("any.png", 10, 10, 1), (dir_ / "golden" / "none.png").string());
  EXPECT_FALSE(missing);
  EXPECT_THAT(missing.message, HasSubstr("QINGLAN_UPDATE_GOLDEN=1"));
  EXPECT_TRUE(fs::exists(dir_ / "out" / "none.actual.png"));
}

TEST_F(ImageCompareTest, UpdateSwitchRewritesTheReference) {
  std::string reference = picture("golden/ref.png", 100, 100, 10);
  std::string actual = picture("new.png", 100, 100, 50);
  setenv("QINGLAN_UPDATE_GOLDEN", "1", 1);
  EXPECT_TRUE(testing::ImageCompare::matches(actual, reference));
  // The switch must be off again here, or the last check would rewrite the reference instead of
  // failing on 2500 - 100 = 2400 differing pixels.
  unsetenv("QINGLAN_UPDATE_GOLDEN");
  EXPECT_TRUE(testing::ImageCompare::matches(actual, reference));
  EXPECT_FALSE(testing::ImageCompare::matches(picture("old.png", 100, 100, 10), reference));
}

}  // namespace
