#include "platform/net/CachesClearing.h"

#include "platform/net/ImageCache.h"
#include "platform/store/CachesFolder.h"
#include "platform/store/StoreFiles.h"

namespace net {

void clearCachesFolderAndImageDisk() {
  const auto caches = store::CachesFolder::path();
  // A caches folder that is a link or not the user's is not entered: what it leads to is not the client's.
  const store::OwnFolder folder = caches.empty() ? store::OwnFolder{} : store::openOwnFolder(caches);
  // The web engine's folder is emptied but stays: gone, the running engine would make it again itself at
  // once, open to everyone, and what it keeps there only as private as the folder.
  if (folder.ok()) store::removeEntriesAt(folder.fd.get(), store::CachesFolder::kWebEngineFolderName);
  ImageCache::sharedImageCache().clearDisk();
}

}  // namespace net
