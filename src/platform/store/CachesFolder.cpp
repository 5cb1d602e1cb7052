/*
 * Finds, measures and empties the caches folder, starting from one data folder path that the whole
 * process shares. setDataDirectory has to run first; until then path is empty and the removals
 * have nothing to work on. Measuring and clearing open the given folder through openOwnFolder and
 * then work on the open descriptor, while the removals of web engine stores and set-aside copies
 * start from the data folder itself. Those two judge success by looking again for each entry
 * afterwards.
 */
#include "platform/store/CachesFolder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Log.h"
#include "platform/store/DataFolder.h"
#include "platform/store/DataFolderAudit.h"
#include "platform/store/StoreFiles.h"

namespace store {

namespace {

// Returned by reference so that setDataDirectory can assign through it. An empty path means that
// no data folder is set.
std::filesystem::path& dataDirectory() {
  static std::filesystem::path dir;
  return dir;
}

// The data folder as set, which the program sets to the folder it holds: whatever the name leads to now.
Fd openDataFolder() {
  if (dataDirectory().empty()) return Fd(-1);
  return Fd(::open(dataDirectory().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Looks at the entry itself, so a link counts as there even when its target is gone.
bool isThere(int folderFd, const char* name) {
  struct stat st {};
  return ::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The set-aside copies' names begin so.
std::string setAsidePrefix() {
  return std::string(CachesFolder::kFolderName) + kDamagedCopyMarker;
}

}  // namespace

void CachesFolder::setDataDirectory(const std::filesystem::path& dataDir) {
  // Stored before the audit, so the path is in force whatever the audit finds. An empty path
  // unsets the folder and skips the audit.
  dataDirectory() = dataDir;
  if (dataDir.empty()) return;
  const DataFolderAudit::Repair repair = DataFolderAudit::secure(dataDir);
  // Worded once here because either of two warnings may carry it: its own for a folder that is not
  // shared, or the end of the shared-folder warning.
  const std::string made = std::to_string(repair.narrowed) + " of the client's folders and files in " +
                           DataFolder::shown(dataDir) + " were open to others; made them owner-only";
  if (repair.keptForGroupBit > 0) {
    base::logWarning(
        "caches: " + std::to_string(repair.keptForGroupBit) + " of the client's folders in " +
        DataFolder::shown(dataDir) +
        " are open to others but were left so: narrowing them would take off their set-group-ID "
        "bit, which only a member of their group keeps (chmod them yourself, or join the group)");
  }
  if (!repair.isShared()) {
    if (repair.narrowed > 0) base::logWarning("caches: " + made);
    return;
  }
  char mode[8];
  // Four octal digits, such as 0750, and the closing null fit in the buffer.
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(repair.folderMode));
  // The start refuses a data folder of another user, so only what it holds can make it shared.
  const std::string why = repair.foreignEntry.empty()
                              ? "it holds more entries than the client makes"
                              : "it also holds \"" + repair.foreignEntry + "\", which is not the client's";
  // The mask keeps the bits of group and others: 0750 leaves 050 and reads as open, while 0700
  // leaves 0 and reads as owner-only.
  const std::string open = (repair.folderMode & 077) != 0 ? "open to group or others" : "owner-only";
  base::logWarning("caches: the data folder " + DataFolder::shown(dataDir) + " is shared (" + why +
                   "), so it is used as it is, " + open + " (mode " + mode +
                   "); only the client's own entries in it are kept owner-only" +
                   (repair.narrowed > 0 ? "; " + made : std::string()));
}

std::filesystem::path CachesFolder::path() {
  if (dataDirectory().empty()) return {};
  return dataDirectory() / kFolderName;
}

std::vector<std::string> CachesFolder::searchPathForCachesDirectories() {
  const auto caches = path();
  if (caches.empty()) return {};
  return {caches.string()};
}

std::int64_t CachesFolder::fileSizeAtPath(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return static_cast<std::int64_t>(st.st_size);
}

std::int64_t CachesFolder::folderSizeAtPath(const std::filesystem::path& folder) {
  const OwnFolder open = openOwnFolder(folder);
  // The local holds the descriptor open until the walk has returned; a folder that was refused
  // measures as 0.
  return open.ok() ? sizeOfEntriesAt(open.fd.get()) : 0;
}

EntriesMeasure CachesFolder::measureFolder(const std::filesystem::path& folder,
                                           const char* foldersUncounted) {
  const OwnFolder open = openOwnFolder(folder);
  return open.ok() ? measureEntriesAt(open.fd.get(), foldersUncounted) : EntriesMeasure{};
}

RemovalStep CachesFolder::clearFolderStep(const std::filesystem::path& folder, const char* emptiedOnly,
                                          std::size_t budget) {
  // The folder is opened anew for each step, so no descriptor stays open between steps and the
  // ownership check is repeated each time.
  const OwnFolder open = openOwnFolder(folder);
  return open.ok() ? removeEntriesAt(open.fd.get(), emptiedOnly, budget) : RemovalStep{};
}

void CachesFolder::clearFolder(const std::filesystem::path& folder, const char* emptiedOnly) {
  const OwnFolder open = openOwnFolder(folder);
  if (open.ok()) removeEntriesAt(open.fd.get(), emptiedOnly);
}

bool CachesFolder::removeWebEngineStores() {
  const Fd data = openDataFolder();
  // With no data folder set there is nothing to remove, which is success. A folder that is set but
  // cannot be opened is a failure, as stores may remain in it.
  if (!data.valid()) return dataDirectory().empty();
  removeEntryAt(data.get(), kWebEngineFolderName);
  bool left = isThere(data.get(), kWebEngineFolderName);
  const OwnFolder caches = openOwnFolderAt(data.get(), kFolderName, path(), false);
  if (caches.ok()) {
    removeEntryAt(caches.fd.get(), kWebEngineFolderName);
    left = left || isThere(caches.fd.get(), kWebEngineFolderName);
  } else if (!caches.missing) {
    // A missing caches folder holds no store. One that is there but could not be opened may still
    // hold one, so it counts as left.
    left = true;
  }
  return !left;
}

std::vector<std::string> CachesFolder::removeSetAsideCopies() {
  const Fd data = openDataFolder();
  if (!data.valid()) {
    if (dataDirectory().empty()) return {};
    // The copies cannot be listed without the data folder, so the folder itself is reported in
    // their place.
    return {DataFolder::shown(dataDirectory())};
  }
  const std::string prefix = setAsidePrefix();
  std::vector<std::string> copies;
  // The names are gathered first and removed after the walk, so the folder does not change while
  // it is being read.
  forEachEntry(data.get(), [&](const char* name) {
    if (std::string_view(name).starts_with(prefix)) copies.emplace_back(name);
    return true;
  });
  std::vector<std::string> left;
  for (const auto& name : copies) {
    removeEntryAt(data.get(), name.c_str());
    // What counts is whether the entry is still there, so a copy that was only partly removed is
    // reported too.
    if (isThere(data.get(), name.c_str())) left.push_back(DataFolder::shown(dataDirectory() / name));
  }
  return left;
}

}  // namespace store
