/*
 * Checks which files of a folder PhotoAlbum offers as photos and when the folder counts as an
 * album at all. The tests build real files in a temporary folder, point the static album directory
 * at it and read the list back. Entries that are not decodable pictures within the size limit are
 * left out without spoiling the rest.
 */
#include "platform/services/PhotoAlbum.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "PhotoTestSupport.h"

namespace {

namespace fs = std::filesystem;
using services::PhotoAlbum;

class PhotoAlbumTest : public ::testing::Test {
 protected:
  // Runs before dir_ is destroyed, so the static setting does not outlive the folder it names.
  void TearDown() override { PhotoAlbum::setDirectory({}); }
  phototest::TempDir dir_;
};

TEST_F(PhotoAlbumTest, OnlyReadablePicturesWithinTheBoundsAreShownByName) {
  const fs::path album = dir_.path() / "Photos";
  // A folder with a picture's name must be passed over like the unreadable files below.
  fs::create_directories(album / "folder.png");
  phototest::writeJpeg(album / "b.jpg", 60, 40);
  phototest::writePng(album / "a.png", 30, 30);
  phototest::writePng(album / "no-extension", 10, 20);
  std::ofstream(album / "notes.txt") << "shopping list";
  std::ofstream(album / "fake.png") << "not a picture at all";
  std::ofstream(album / "cut.jpg", std::ios::binary) << std::string("\xFF\xD8\xFF\xE0", 4) << "broken";
  // The width is two above the limit while the picture is tiny in area, so it is the side that
  // rules it out.
  phototest::writeJpeg(album / "wide.jpg", ui::Image::kMaxSide + 2, 2);
  // The target is a good picture in the same folder, so its absence from the list comes from being
  // a link.
  fs::create_symlink(album / "a.png", album / "link.png");
  PhotoAlbum::setDirectory(album);

  EXPECT_TRUE(PhotoAlbum::isAvailable());
  std::vector<std::string> names;
  for (const auto& photo : PhotoAlbum::loadPhotos()) {
    names.push_back(photo.name);
    const auto picture = photo.picture();
    ASSERT_TRUE(picture && !picture->isPlaceholder()) << photo.name;
    // The size announced in the list must match the picture as decoded later.
    EXPECT_EQ(picture->size(),
              (ui::Size{static_cast<double>(photo.pixelWidth), static_cast<double>(photo.pixelHeight)}))
        << photo.name;
  }
  // Sorted by name, though b.jpg was written first; content decides, so a missing extension does
  // no harm.
  EXPECT_EQ(names, (std::vector<std::string>{"a.png", "b.jpg", "no-extension"}));
}

TEST_F(PhotoAlbumTest, AMissingFolderOrALinkToOneIsNoAlbum) {
  PhotoAlbum::setDirectory({});
  EXPECT_FALSE(PhotoAlbum::isAvailable());
  PhotoAlbum::setDirectory(dir_.path() / "missing");
  EXPECT_FALSE(PhotoAlbum::isAvailable());
  EXPECT_TRUE(PhotoAlbum::loadPhotos().empty());
  fs::create_directories(dir_.path() / "real");
  phototest::writePng(dir_.path() / "real" / "a.png", 10, 10);
  // The target would make a valid album, so the refusal is due to the link alone.
  fs::create_directory_symlink(dir_.path() / "real", dir_.path() / "link");
  PhotoAlbum::setDirectory(dir_.path() / "link");
  EXPECT_FALSE(PhotoAlbum::isAvailable());
  EXPECT_TRUE(PhotoAlbum::loadPhotos().empty());
}

}  // namespace
