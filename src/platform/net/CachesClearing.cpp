#include "platform/net/CachesClearing.h"

#include "platform/net/ImageCache.h"
#include "platform/store/CachesFolder.h"

namespace net {

void clearCachesFolderAndImageDisk() {
  // The web engine's folder is emptied but stays: gone, the running engine would make it again itself at
  // once, open to everyone, and what it keeps there only as private as the folder.
  const auto caches = store::CachesFolder::path();
  if (!caches.empty()) store::CachesFolder::clearFolder(caches, store::CachesFolder::kWebEngineFolderName);
  ImageCache::sharedImageCache().clearDisk();
}

}  // namespace net
