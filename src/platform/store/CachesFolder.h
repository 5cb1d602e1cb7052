#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace store {

// The user's caches folder: "Caches" inside the application's data folder, beside (never holding) the
// settings and credential stores, so emptying it cannot touch them. Main thread only.
class CachesFolder {
 public:
  static constexpr const char* kFolderName = "Caches";
  // The web engine's own folder, in the data folder (cookies, storage) and in the caches folder.
  static constexpr const char* kWebEngineFolderName = "WebKit";

  // The program sets the data folder at start; until then there is no caches folder. Setting it also
  // narrows what others could read there (secureDataFolder), with a warning.
  static void setDataDirectory(const std::filesystem::path& dataDir);
  // Makes every folder under the data folder owner-only (0700) and every file under the caches folder
  // owner read and write only (0600), where group or others had any access; links are not followed.
  // Gives how many entries were narrowed. The cached pictures hold the user's avatar and redemption
  // codes, which nobody else on the machine may read. The web engine's folders are made owner-only
  // themselves, and what the engine keeps inside them is left as it made it: nobody else can reach it.
  static int secureDataFolder(const std::filesystem::path& dataDir);
  // "<data dir>/Caches"; empty while no data folder is set.
  static std::filesystem::path path();
  // The platform's list of caches folders in the user's domain; the user's own is the last.
  static std::vector<std::string> searchPathForCachesDirectories();

  // One entry's size in bytes from its attributes (a folder's as the file system gives it; a link's
  // own, not what it points to); 0 when nothing is there.
  static std::int64_t fileSizeAtPath(const std::filesystem::path& path);
  // The sizes of every entry of a recursive walk of the folder, files and folders alike, summed; 0 when
  // the folder does not exist or is not a folder. Links are not followed.
  static std::int64_t folderSizeAtPath(const std::filesystem::path& folder);
  // Removes every entry of the folder, deepest first, each failure ignored so the rest still goes; the
  // folder itself stays. Nothing happens when it is not a folder (a link to one included).
  static void clearFolder(const std::filesystem::path& folder);
};

}  // namespace store
