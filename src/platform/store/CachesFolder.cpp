#include "platform/store/CachesFolder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/base/Log.h"
#include "platform/store/DataFolder.h"

namespace store {

namespace {

std::filesystem::path& dataDirectory() {
  static std::filesystem::path dir;
  return dir;
}

bool isRealFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  return !folder.empty() && std::filesystem::is_directory(std::filesystem::symlink_status(folder, ec));
}

// Every entry under the folder in walk order (a folder before what it holds); unreadable parts are
// skipped and links are not followed.
std::vector<std::filesystem::path> walk(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> entries;
  std::error_code ec;
  std::filesystem::recursive_directory_iterator it(
      folder, std::filesystem::directory_options::skip_permission_denied, ec);
  for (const std::filesystem::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    entries.push_back(it->path());
  }
  return entries;
}

}  // namespace

void CachesFolder::setDataDirectory(const std::filesystem::path& dataDir) {
  dataDirectory() = dataDir;
  if (dataDir.empty()) return;
  const DataFolder::Repair repair = DataFolder::secure(dataDir);
  const std::string made = std::to_string(repair.narrowed) + " of the client's folders and files in " +
                           dataDir.string() + " were open to others; made them owner-only";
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
  base::logWarning("caches: the data folder " + dataDir.string() + " is shared (" + why +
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
  if (!isRealFolder(folder)) return 0;
  std::int64_t total = 0;
  for (const auto& entry : walk(folder)) total += fileSizeAtPath(entry);
  return total;
}

void CachesFolder::clearFolder(const std::filesystem::path& folder) {
  if (!isRealFolder(folder)) return;
  auto entries = walk(folder);
  // What a folder holds goes before the folder.
  std::reverse(entries.begin(), entries.end());
  for (const auto& entry : entries) {
    std::error_code ignored;
    std::filesystem::remove(entry, ignored);
  }
}

}  // namespace store
