#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/store/DataFolderWalk.h"

namespace store {

// The application's data folder: the stores, the caches folder and the web engine's folder. Only its user
// (and root) may be able to change what it holds: SQLite and the web engine open their files by path, so
// another user able to rename or add entries there could swap one between any check and that open. It may
// hold the user's other things (a home folder, a project): the client changes nothing there but what it made
// itself, found by name.
class DataFolder {
 public:
  // Keeps the checked data folder open for the run. Everything that opens the client's files later goes
  // through heldPath(), so a folder moved away during the run is followed and never made again by name.
  static void hold(DataFolderWalk::Made& made);
  // "/proc/<pid>/fd/<n>/…" of the held folder, which this process, SQLite and the web engine's processes all
  // open as the held folder, wherever it moved; empty while none is held.
  static std::filesystem::path heldPath();
  // `path` as told to a person: the held folder's part given as its real path at start.
  static std::string shown(const std::filesystem::path& path);
  // The other way: a path inside the held folder's real path at start given through the held folder, so
  // what is made there goes where the folder is now; any other path as it is.
  static std::filesystem::path throughHeld(const std::filesystem::path& path);

  // `text` (a message) with every mention of the held folder's /proc path given as its real path.
  static std::string toldInText(std::string_view text);
};

}  // namespace store
