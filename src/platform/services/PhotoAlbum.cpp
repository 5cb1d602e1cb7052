#include "platform/services/PhotoAlbum.h"

#include <algorithm>

namespace services {

namespace {

std::filesystem::path& folder() {
  static std::filesystem::path path;
  return path;
}

}  // namespace

void PhotoAlbum::setDirectory(std::filesystem::path directory) {
  folder() = std::move(directory);
}

const std::filesystem::path& PhotoAlbum::directory() {
  return folder();
}

bool PhotoAlbum::isAvailable() {
  std::error_code ec;
  return !folder().empty() && std::filesystem::is_directory(std::filesystem::symlink_status(folder(), ec));
}

std::vector<AlbumPhoto> PhotoAlbum::loadPhotos() {
  std::vector<AlbumPhoto> photos;
  if (!isAvailable()) return photos;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // A folder of a million files is not read whole: the album looks at a bounded number of entries.
  constexpr std::size_t kMaxEntries = 20 * kMaxPhotos;
  std::size_t seen = 0;
  for (std::filesystem::directory_iterator it(folder(), ec), end; !ec && it != end && seen++ < kMaxEntries;
       it.increment(ec)) {
    std::error_code statusError;
    if (it->is_regular_file(statusError) && !it->is_symlink(statusError)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    if (photos.size() >= kMaxPhotos) break;
    // The decoder checks the kind by the first bytes and the size by the header, whatever the name says.
    if (auto image = ui::Image::imageWithContentsOfFile(file.string()))
      photos.push_back({file.filename().string(), std::move(image)});
  }
  return photos;
}

}  // namespace services
