#include "platform/ui/views/ImageView.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/ui/pictures/Image.h"

namespace ui {
namespace {

// A missing picture is a placeholder with nothing to draw, so a view of it takes no room.
TEST(ImageView, OfAMissingNamedPictureTakesNoRoom) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("qinglan-image-view-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string saved = Image::resourceDirectory();
  Image::setResourceDirectory(dir.string());
  auto missing = Image::named("nav_back_os7");
  Image::setResourceDirectory(saved);
  std::filesystem::remove_all(dir);
  ASSERT_NE(missing, nullptr);
  ASSERT_TRUE(missing->isPlaceholder());
  auto view = ImageView::create(missing);
  EXPECT_EQ(view->frame().size, (Size{0, 0}));
}

}  // namespace
}  // namespace ui
