#include "platform/net/CachesClearing.h"

#include "platform/net/ImageCache.h"
#include "platform/store/CachesFolder.h"

namespace net {

void clearCachesFolderAndImageDisk() {
  store::CachesFolder::clearFolder(store::CachesFolder::path());
  ImageCache::sharedImageCache().clearDisk();
}

}  // namespace net
