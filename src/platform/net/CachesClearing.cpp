#include "platform/net/CachesClearing.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/net/ImageCache.h"
#include "platform/store/CachesFolder.h"

namespace net {

namespace {

bool isRealFolder(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(std::filesystem::symlink_status(path, ignored));
}

void clearCachesFolder() {
  const auto caches = store::CachesFolder::path();
  if (caches.empty() || !isRealFolder(caches)) return;
  // The web engine's folder is emptied but stays: gone, the running engine would make it again itself
  // at once, open to everyone, and what it keeps there only as private as the folder.
  const auto engine = caches / store::CachesFolder::kWebEngineFolderName;
  std::vector<std::filesystem::path> entries;
  std::error_code ignored;
  for (std::filesystem::directory_iterator it(caches, ignored), end; !ignored && it != end;
       it.increment(ignored)) {
    entries.push_back(it->path());
  }
  for (const auto& entry : entries) {
    store::CachesFolder::clearFolder(entry);
    if (entry != engine || !isRealFolder(entry)) std::filesystem::remove(entry, ignored);
  }
}

}  // namespace

void clearCachesFolderAndImageDisk() {
  clearCachesFolder();
  ImageCache::sharedImageCache().clearDisk();
}

}  // namespace net
