#include "platform/net/CachesClearing.h"

#include <memory>
#include <utility>

#include "platform/base/RunLoop.h"
#include "platform/net/ImageCache.h"
#include "platform/store/CachesFolder.h"

namespace net {

namespace {

std::size_t& stepEntries() {
  static std::size_t entries = kCachesClearingStepEntries;
  return entries;
}

void finish(const std::function<void(const CachesLeft&)>& done) {
  ImageCache::sharedImageCache().clearDisk();
  CachesLeft left;
  const auto caches = store::CachesFolder::path();
  if (!caches.empty()) {
    const auto measure =
        store::CachesFolder::measureFolder(caches, store::CachesFolder::kWebEngineFolderName);
    left = {measure.bytes, measure.entries};
  }
  if (done) done(left);
}

void step(std::function<void(const CachesLeft&)> done) {
  const auto caches = store::CachesFolder::path();
  // The web engine's folder is emptied but stays: gone, the running engine would make it again itself at
  // once, open to everyone, and what it keeps there only as private as the folder.
  const auto result = caches.empty() ? store::RemovalStep{}
                                     : store::CachesFolder::clearFolderStep(
                                           caches, store::CachesFolder::kWebEngineFolderName, stepEntries());
  // A step that removed nothing cannot make the next one do better.
  if (result.reachedAll || result.removed == 0) return finish(done);
  base::RunLoop::main().post([done = std::move(done)]() mutable { step(std::move(done)); });
}

}  // namespace

void clearCachesFolderAndImageDisk(std::function<void(const CachesLeft& left)> done) {
  step(std::move(done));
}

void setCachesClearingStepEntriesForTesting(std::size_t entries) {
  stepEntries() = entries > 0 ? entries : kCachesClearingStepEntries;
}

}  // namespace net
