#include "platform/store/DataFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "platform/base/Text.h"
#include "platform/store/CachesFolder.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/SettingsStore.h"
#include "platform/store/StoreFiles.h"

namespace store {
namespace {

// The client's caches are a few folders deep and hold thousands of files at most; past these bounds
// the rest is left as it is rather than walked for good.
constexpr int kMaxCachesDepth = 16;
constexpr std::size_t kMaxCachesEntries = 100'000;
// A data folder with more entries than this holds more than the client ever makes there.
constexpr std::size_t kMaxDataFolderEntries = 10'000;

struct Walk {
  uid_t user = ::geteuid();
  int narrowed = 0;
  std::size_t entries = 0;
};

// Takes group and others' access away from an open entry of the user's, keeping every other bit.
void narrowIfOwn(int fd, const struct stat& st, Walk& walk) {
  if (st.st_uid != walk.user || (st.st_mode & 077) == 0) return;
  if (::fchmod(fd, st.st_mode & 07700) == 0) ++walk.narrowed;
}

// The regular file `name` of the open folder, narrowed when it is the user's. It is opened (never
// through a link) and checked as opened, so an entry swapped in after a look at its name is never
// changed in its place.
void narrowFile(int folderFd, const char* name, Walk& walk) {
  struct stat st {};
  if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return;
  Fd fd(::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.valid() && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) narrowIfOwn(fd.get(), st, walk);
}

// The folder `name` of the open folder, narrowed, when it is the user's and no link; invalid otherwise.
Fd openAndNarrowFolder(int folderFd, const char* name, Walk& walk) {
  Fd fd(::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || st.st_uid != walk.user) return Fd(-1);
  narrowIfOwn(fd.get(), st, walk);
  return fd;
}

void walkCaches(int folderFd, int depth, Walk& walk) {
  forEachEntry(folderFd, [&](const char* name) {
    if (++walk.entries > kMaxCachesEntries) return false;
    struct stat st {};
    if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
    if (S_ISREG(st.st_mode)) {
      narrowFile(folderFd, name, walk);
    } else if (S_ISDIR(st.st_mode)) {
      Fd folder = openAndNarrowFolder(folderFd, name, walk);
      // The engine's folder, owner-only, keeps what the engine made inside out of others' reach.
      const bool isEngineFolder = depth == 0 && std::strcmp(name, CachesFolder::kWebEngineFolderName) == 0;
      if (folder.valid() && !isEngineFolder && depth + 1 < kMaxCachesDepth) {
        walkCaches(folder.get(), depth + 1, walk);
      }
    }
    return true;
  });
}

bool isStoreFileName(std::string_view name) {
  for (std::string_view file :
       {SettingsStore::kFileName, CredentialStore::kFileName, CredentialStore::kKeyFileName}) {
    if (!name.starts_with(file)) continue;
    const std::string_view rest = name.substr(file.size());
    if (rest.empty() || rest.starts_with(kDamagedCopyMarker) || rest.starts_with(kTempMarker)) return true;
    for (std::string_view suffix : SettingsStore::kCompanionSuffixes) {
      if (rest == suffix) return true;
    }
  }
  return false;
}

}  // namespace

DataFolder::Made DataFolder::make(const std::filesystem::path& dataDir) {
  if (!ensurePrivateDirectory(dataDir)) {
    const int error = errno;
    if (error == EEXIST) return {{}, "it is not a folder"};
    return {{}, error != 0 ? std::generic_category().message(error) : "it could not be made"};
  }
  std::error_code ec;
  auto real = std::filesystem::canonical(dataDir, ec);
  if (ec) return {{}, ec.message()};
  if (::access(real.c_str(), R_OK | W_OK | X_OK) != 0) {
    const int error = errno;
    if (error == EACCES) return {{}, "it cannot be entered or written (permission denied)"};
    return {{}, std::generic_category().message(error)};
  }
  return {std::move(real), {}};
}

std::string DataFolder::entryOfAnotherUser(const std::filesystem::path& dataDir) {
  const std::filesystem::path caches = dataDir / CachesFolder::kFolderName;
  std::vector<std::filesystem::path> entries;
  for (const char* file :
       {SettingsStore::kFileName, CredentialStore::kFileName, CredentialStore::kKeyFileName}) {
    entries.push_back(dataDir / file);
  }
  for (const char* suffix : SettingsStore::kCompanionSuffixes) {
    entries.push_back(dataDir / (std::string(SettingsStore::kFileName) + suffix));
  }
  for (const auto& folder :
       {caches, caches / CachesFolder::kImagesFolderName, caches / CachesFolder::kWebEngineFolderName,
        dataDir / CachesFolder::kWebEngineFolderName}) {
    entries.push_back(folder);
  }
  for (const auto& entry : entries) {
    if (auto owner = otherUsersOwner(entry)) {
      return base::printable(entry.string()) + " belongs to another user (uid " + std::to_string(*owner) +
             ")";
    }
  }
  return {};
}

bool DataFolder::isKnownEntry(std::string_view name) {
  return name == CachesFolder::kFolderName || name == CachesFolder::kWebEngineFolderName ||
         name == kPhotoAlbumFolderName || isStoreFileName(name);
}

DataFolder::Repair DataFolder::secure(const std::filesystem::path& dataDir) {
  Repair repair;
  Fd folder(::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (!folder.valid() || ::fstat(folder.get(), &st) != 0) return repair;
  Walk walk;
  repair.isOwnedByUser = st.st_uid == walk.user;
  std::size_t listed = 0;
  const bool complete = forEachEntry(folder.get(), [&](const char* name) {
    if (++listed > kMaxDataFolderEntries) return false;
    if (!isKnownEntry(name)) {
      if (repair.foreignEntry.empty()) repair.foreignEntry = base::printable(name);
    } else if (std::strcmp(name, CachesFolder::kFolderName) == 0) {
      Fd caches = openAndNarrowFolder(folder.get(), name, walk);
      if (caches.valid()) walkCaches(caches.get(), 0, walk);
    } else if (std::strcmp(name, CachesFolder::kWebEngineFolderName) == 0) {
      openAndNarrowFolder(folder.get(), name, walk);
    } else if (std::strcmp(name, kPhotoAlbumFolderName) != 0) {
      narrowFile(folder.get(), name, walk);
    }
    return true;
  });
  repair.holdsOnlyKnownEntries = complete && repair.foreignEntry.empty();
  if (!repair.isShared()) narrowIfOwn(folder.get(), st, walk);
  if (::fstat(folder.get(), &st) == 0) repair.folderMode = st.st_mode & 07777;
  repair.narrowed = walk.narrowed;
  return repair;
}

}  // namespace store
