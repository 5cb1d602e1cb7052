#include "platform/store/CachesFolder.h"

#include <sys/stat.h>

#include <algorithm>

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
// skipped.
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
