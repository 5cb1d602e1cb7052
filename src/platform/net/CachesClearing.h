#pragma once

namespace net {

// What the settings' "clear the cache" does: every entry of the user's caches folder is removed (each
// failure ignored), except that the web engine's folder is only emptied, then the shared image cache empties
// its disk store, so writes it still had queued for the old files are dropped too. Pictures already in memory
// stay. Main loop only.
void clearCachesFolderAndImageDisk();

}  // namespace net
