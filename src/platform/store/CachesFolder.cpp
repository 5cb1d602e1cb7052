#include "platform/store/CachesFolder.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "platform/base/Log.h"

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

// Every entry under the folder in walk order (a folder before what it holds), not descending into the
// folders `skipInside` names; unreadable parts are skipped.
std::vector<std::filesystem::path> walk(const std::filesystem::path& folder,
                                        const std::vector<std::filesystem::path>& skipInside = {}) {
  std::vector<std::filesystem::path> entries;
  std::error_code ec;
  std::filesystem::recursive_directory_iterator it(
      folder, std::filesystem::directory_options::skip_permission_denied, ec);
  for (const std::filesystem::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    entries.push_back(it->path());
    if (std::find(skipInside.begin(), skipInside.end(), it->path()) != skipInside.end()) {
      it.disable_recursion_pending();
    }
  }
  return entries;
}

}  // namespace

void CachesFolder::setDataDirectory(const std::filesystem::path& dataDir) {
  dataDirectory() = dataDir;
  const int narrowed = secureDataFolder(dataDir);
  if (narrowed > 0) {
    base::logWarning("caches: " + std::to_string(narrowed) + " folders or cache files in " +
                     dataDir.string() + " were open to others; made them owner-only");
  }
}

int CachesFolder::secureDataFolder(const std::filesystem::path& dataDir) {
  if (!isRealFolder(dataDir)) return 0;
  const auto caches = dataDir / kFolderName;
  int narrowed = 0;
  const std::vector<std::filesystem::path> engineFolders = {dataDir / kWebEngineFolderName,
                                                            caches / kWebEngineFolderName};
  for (const auto& entry : walk(dataDir, engineFolders)) {
    struct stat st {};
    if (::lstat(entry.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if ((st.st_mode & 077) != 0 && ::chmod(entry.c_str(), st.st_mode & 0700) == 0) ++narrowed;
      continue;
    }
    // The stores beside the caches narrow their own files as they open them.
    const bool isCacheFile = S_ISREG(st.st_mode) && entry.native().starts_with(caches.native() + "/");
    if (isCacheFile && (st.st_mode & 077) != 0 && ::chmod(entry.c_str(), st.st_mode & 0600) == 0) ++narrowed;
  }
  return narrowed;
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
