#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/pictures/Image.h"

namespace services {

// One picture of the album, known by its header until it is shown: an album of large photos costs what
// is on screen, not what is in the folder.
struct AlbumPhoto {
  std::string name;  // the file name, which the driver and scripts pick it by
  std::filesystem::path path;
  int pixelWidth = 0;
  int pixelHeight = 0;

  // The whole picture, decoded now; null when the file turns out damaged or gone.
  std::shared_ptr<ui::Image> picture() const;
  // The picture decoded small, its shorter side `side` pixels (see Image::thumbnailFromData).
  std::shared_ptr<ui::Image> thumbnail(int side, double scale) const;
};

// The device's photo album: a folder of pictures (the program uses "<data dir>/Photos" unless told
// otherwise). Only PNG and JPEG files whose header gives a size within the picture bounds count;
// anything else in the folder (other files, folders, links, unreadable pictures) is skipped. Main
// thread only.
class PhotoAlbum {
 public:
  // The album shows at most this many pictures, the first by name.
  static constexpr std::size_t kMaxPhotos = 500;

  static void setDirectory(std::filesystem::path directory);
  static const std::filesystem::path& directory();
  // Whether the folder is there (a folder, not a link to one).
  static bool isAvailable();
  // The pictures, in the order of their names; only their headers are read.
  static std::vector<AlbumPhoto> loadPhotos();
};

}  // namespace services
