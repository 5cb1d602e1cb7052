/*
 * Checks image lookup by name and the making of stretchable images. From system version 7 on, a
 * name is tried with the suffix "_os7" first and falls back to the plain image; earlier versions
 * use the plain name alone. The fixture fills a temporary folder with SVG files, some with both
 * variants and some with one, and restores the resource directory and the system version
 * afterwards, as both are process-wide settings.
 */
#include "core/widgets/UIImageExtension.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A folder of named images made for the test, standing in for the application's resources.
class UIImageExtensionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedDirectory_ = ui::Image::resourceDirectory();
    savedVersion_ = UIImageExtension::systemVersion();
    folder_ = std::filesystem::temp_directory_path() /
              ("qinglan-image-ext-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    writeSvg("tabbar_home", 30, 30);
    writeSvg("tabbar_home_os7", 24, 24);
    writeSvg("navigationbar_back", 12, 20);
    // Has no plain counterpart, so version 6.1 must find nothing under "only_flat".
    writeSvg("only_flat_os7", 10, 10);
    writeSvg("popover_background", 15, 9);
    ui::Image::setResourceDirectory(folder_.string());
  }

  void TearDown() override {
    ui::Image::setResourceDirectory(savedDirectory_);
    UIImageExtension::setSystemVersion(savedVersion_);
    std::filesystem::remove_all(folder_);
  }

  void writeSvg(const std::string& name, int width, int height) {
    std::ofstream(folder_ / (name + ".svg"))
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\"><rect width=\"" << width << "\" height=\"" << height << "\" fill=\"#3366cc\"/></svg>";
  }

  std::filesystem::path folder_;
  std::string savedDirectory_;
  std::string savedVersion_;
};

TEST_F(UIImageExtensionTest, SystemSevenAndLaterPreferTheFlatVariantWhenThereIsOne) {
  struct Case {
    const char* version;
    const char* name;
    const char* want;  // null: no image
  };
  // "7.0" is the lowest version that gets the flat variant, and "7.1.2" shows that a version with
  // three parts is accepted.
  const Case cases[] = {
      {"8.0", "tabbar_home", "tabbar_home_os7"},
      {"7.0", "tabbar_home", "tabbar_home_os7"},
      {"7.1.2", "tabbar_home", "tabbar_home_os7"},
      {"6.1", "tabbar_home", "tabbar_home"},
      {"8.0", "navigationbar_back", "navigationbar_back"},  // no flat variant: the plain image
      {"8.0", "missing", nullptr},
      {"6.1", "only_flat", nullptr},  // an older system never looks at the flat variant
  };
  for (const auto& c : cases) {
    UIImageExtension::setSystemVersion(c.version);
    auto image = UIImageExtension::imageWithName(c.name);
    // A row without a wanted name expects null, and the checks below would go through that
    // pointer.
    if (!c.want) {
      EXPECT_EQ(image, nullptr) << c.version << " " << c.name;
      continue;
    }
    ASSERT_NE(image, nullptr) << c.version << " " << c.name;
    EXPECT_EQ(image->name(), c.want) << c.version << " " << c.name;
  }
}

TEST_F(UIImageExtensionTest, ResizedImageStretchesOnlyItsCentreLineAndColumn) {
  // The caps are (15 - 1) / 2 = 7 at the sides and (9 - 1) / 2 = 4 above and below. That leaves
  // one column, 7 + 1 + 7 = 15, and one line, 4 + 1 + 4 = 9, to stretch.
  auto image = UIImageExtension::resizedImage("popover_background");
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->isResizable());
  EXPECT_EQ(image->size(), (ui::Size{15, 9}));
  EXPECT_EQ(image->capInsets().left, 7);
  EXPECT_EQ(image->capInsets().top, 4);
  EXPECT_EQ(image->capInsets().right, 7);
  EXPECT_EQ(image->capInsets().bottom, 4);
}

TEST_F(UIImageExtensionTest, ResizedImageOfAMissingImageIsNull) {
  // The lookup's null is passed on instead of being used to work out caps.
  EXPECT_EQ(UIImageExtension::resizedImage("missing"), nullptr);
}

}  // namespace
