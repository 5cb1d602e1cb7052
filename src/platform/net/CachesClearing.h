#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace net {

// What a clearing of the caches could not remove (another user's folder, one nested past the walks' depth
// bound); nothing when everything went.
struct CachesLeft {
  std::int64_t bytes = 0;
  std::size_t entries = 0;
  bool isEmpty() const { return entries == 0; }
};

// What the settings' "clear the cache" does: every entry of the user's caches folder is removed (each
// failure ignored), except that the web engine's folder is only emptied, then the shared image cache empties
// its disk store, so writes it still had queued for the old files are dropped too. Pictures already in memory
// stay. A cache of a million files takes seconds to remove: it goes in steps of a bounded number of entries,
// one per turn of the main loop, so the window keeps answering meanwhile. `done` runs on the main loop once
// the steps reached every entry, with what is left, measured without the engine's own folders. Main loop
// only.
void clearCachesFolderAndImageDisk(std::function<void(const CachesLeft& left)> done);

// The entries one step visits at most: a few milliseconds of the main loop.
inline constexpr std::size_t kCachesClearingStepEntries = 2000;
// Tests make steps smaller to see several of them on a small folder.
void setCachesClearingStepEntriesForTesting(std::size_t entries);

}  // namespace net
