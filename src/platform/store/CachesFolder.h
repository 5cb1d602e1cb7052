#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/StoreFiles.h"

namespace store {

// The user's caches folder: "Caches" inside the application's data folder, beside (never holding) the
// settings and credential stores, so emptying it cannot touch them. Main thread only.
class CachesFolder {
 public:
  static constexpr const char* kFolderName = "Caches";
  // The web engine's own folder, in the data folder (cookies, storage) and in the caches folder.
  static constexpr const char* kWebEngineFolderName = "WebKit";
  // The image cache's folder in the caches folder.
  static constexpr const char* kImagesFolderName = "images";

  // The program sets the data folder (its real path) at start; until then there is no caches folder.
  // Setting it also narrows what others could read of the client's own entries there
  // (DataFolderAudit::secure), with one warning when any were open or when the folder is shared.
  static void setDataDirectory(const std::filesystem::path& dataDir);
  // "<data dir>/Caches"; empty while no data folder is set.
  static std::filesystem::path path();
  // The platform's list of caches folders in the user's domain; the user's own is the last.
  static std::vector<std::string> searchPathForCachesDirectories();

  // One entry's size in bytes from its attributes (a folder's as the file system gives it; a link's
  // own, not what it points to); 0 when nothing is there.
  static std::int64_t fileSizeAtPath(const std::filesystem::path& path);
  // The sizes of every entry of a recursive walk of the folder, files and folders alike, summed; 0 when
  // the folder does not exist, is not a folder of the user's or is a link. Links are not followed.
  static std::int64_t folderSizeAtPath(const std::filesystem::path& folder);
  // The same walk's bytes and entries, where the folder named `foldersUncounted` (when given) counts only
  // what it holds that is no folder; nothing when the folder is not a folder of the user's or is a link.
  static EntriesMeasure measureFolder(const std::filesystem::path& folder, const char* foldersUncounted);
  // Removes every entry of the folder, deepest first, each failure ignored so the rest still goes; the
  // folder itself stays. Every removal is made relative to an open folder and never through a link.
  // Nothing happens when it is not a folder of the user's (a link to one included). The folder named
  // `emptiedOnly` in it, when given, is emptied but stays.
  static void clearFolder(const std::filesystem::path& folder, const char* emptiedOnly = nullptr);
  // One step of that clearing, visiting at most `budget` entries (see removeEntriesAt); a folder that is
  // not the user's, or a link, is a step that reached all and removed nothing.
  static RemovalStep clearFolderStep(const std::filesystem::path& folder, const char* emptiedOnly,
                                     std::size_t budget);

  // The web engine's stores of earlier window runs (its folder in the data folder: cookies, storage; and
  // in the caches folder: its disk cache), removed whole through the data folder as held, never through a
  // link. Only while no engine runs: a running one keeps them open and writes them back. True when
  // neither is left (or there is no data folder).
  static bool removeWebEngineStores();
  // The caches folders set aside at earlier starts ("Caches.corrupt-…"): they hold the account's pictures
  // too. The paths of those that could not be removed whole (one holding a folder of another user, or
  // nested past the walk's bound); empty when none is left.
  static std::vector<std::string> removeSetAsideCopies();
};

}  // namespace store
