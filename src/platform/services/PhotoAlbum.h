#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Image.h"

namespace services {

// One picture of the album.
struct AlbumPhoto {
  std::string name;  // the file name, which the driver and scripts pick it by
  std::shared_ptr<ui::Image> image;
};

// The device's photo album: a folder of pictures (the program uses "<data dir>/Photos" unless told
// otherwise). Only PNG and JPEG files within the picture bounds count; anything else in the folder
// (other files, folders, links, unreadable or damaged pictures) is skipped. Main thread only.
class PhotoAlbum {
 public:
  // The album shows at most this many pictures, the first by name.
  static constexpr std::size_t kMaxPhotos = 500;

  static void setDirectory(std::filesystem::path directory);
  static const std::filesystem::path& directory();
  // Whether the folder is there (a folder, not a link to one).
  static bool isAvailable();
  // The pictures, in the order of their names.
  static std::vector<AlbumPhoto> loadPhotos();
};

}  // namespace services
