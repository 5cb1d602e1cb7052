#include "platform/store/CachesFolder.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/base/Log.h"
#include "platform/store/DataFolder.h"
#include "platform/store/StoreFiles.h"

namespace store {

namespace {

std::filesystem::path& dataDirectory() {
  static std::filesystem::path dir;
  return dir;
}

}  // namespace

void CachesFolder::setDataDirectory(const std::filesystem::path& dataDir) {
  dataDirectory() = dataDir;
  if (dataDir.empty()) return;
  const DataFolder::Repair repair = DataFolder::secure(dataDir);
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
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(repair.folderMode));
  const std::string why = !repair.isOwnedByUser ? "it belongs to another user"
                          : repair.foreignEntry.empty()
                              ? "it holds more entries than the client makes"
                              : "it also holds \"" + repair.foreignEntry + "\", which is not the client's";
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
  return open.ok() ? sizeOfEntriesAt(open.fd.get()) : 0;
}

EntriesMeasure CachesFolder::measureFolder(const std::filesystem::path& folder,
                                           const char* foldersUncounted) {
  const OwnFolder open = openOwnFolder(folder);
  return open.ok() ? measureEntriesAt(open.fd.get(), foldersUncounted) : EntriesMeasure{};
}

RemovalStep CachesFolder::clearFolderStep(const std::filesystem::path& folder, const char* emptiedOnly,
                                          std::size_t budget) {
  const OwnFolder open = openOwnFolder(folder);
  return open.ok() ? removeEntriesAt(open.fd.get(), emptiedOnly, budget) : RemovalStep{};
}

void CachesFolder::clearFolder(const std::filesystem::path& folder, const char* emptiedOnly) {
  const OwnFolder open = openOwnFolder(folder);
  if (open.ok()) removeEntriesAt(open.fd.get(), emptiedOnly);
}

}  // namespace store
