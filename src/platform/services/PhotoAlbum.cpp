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
  // Enough of a file for its header: a JPEG's frame comes after its metadata segments.
  constexpr std::uintmax_t kHeaderBytes = 256 * 1024;
  for (const auto& file : files) {
    if (photos.size() >= kMaxPhotos) break;
    // The kind by the first bytes and the size by the header, whatever the name says.
    const auto head = ui::Image::bytesOfFile(file.string(), kHeaderBytes);
    if (!head || (!head->starts_with("\x89PNG\r\n\x1a\n") && !head->starts_with("\xFF\xD8\xFF"))) continue;
    const auto size = ui::Image::pixelSizeOfData(*head);
    if (!size || size->first > ui::Image::kMaxSide || size->second > ui::Image::kMaxSide ||
        static_cast<long long>(size->first) * size->second > ui::Image::kMaxPixels) {
      continue;
    }
    photos.push_back({file.filename().string(), file, size->first, size->second});
  }
  return photos;
}

std::shared_ptr<ui::Image> AlbumPhoto::picture() const {
  return ui::Image::imageWithContentsOfFile(path.string());
}

std::shared_ptr<ui::Image> AlbumPhoto::thumbnail(int side, double scale) const {
  return ui::Image::thumbnailWithContentsOfFile(path.string(), side, scale);
}

}  // namespace services
