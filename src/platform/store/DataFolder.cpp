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
Fd openOwnFolder(int folderFd, const char* name, Walk& walk) {
  Fd fd(::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || st.st_uid != walk.user) return Fd(-1);
  narrowIfOwn(fd.get(), st, walk);
  return fd;
}

// Calls `each(name)` for the entries of the open folder but "." and "..", until it gives false;
// false when the listing stopped early.
template <typename Each>
bool forEachName(int folderFd, Each each) {
  // A descriptor of its own, so the listing's position is not shared with the caller's.
  Fd listing(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing.valid()) return true;
  DIR* dir = ::fdopendir(listing.get());
  if (dir == nullptr) return true;
  listing.release();
  bool complete = true;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (!each(entry->d_name)) {
      complete = false;
      break;
    }
  }
  ::closedir(dir);
  return complete;
}

void walkCaches(int folderFd, int depth, Walk& walk) {
  forEachName(folderFd, [&](const char* name) {
    if (++walk.entries > kMaxCachesEntries) return false;
    struct stat st {};
    if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
    if (S_ISREG(st.st_mode)) {
      narrowFile(folderFd, name, walk);
    } else if (S_ISDIR(st.st_mode)) {
      Fd folder = openOwnFolder(folderFd, name, walk);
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

// A name of somebody else's entry, fit for one line of the log.
std::string printable(std::string_view name) {
  std::string text(name);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return text;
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
  return {std::move(real), {}};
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
  const bool complete = forEachName(folder.get(), [&](const char* name) {
    if (++listed > kMaxDataFolderEntries) return false;
    if (!isKnownEntry(name)) {
      if (repair.foreignEntry.empty()) repair.foreignEntry = printable(name);
    } else if (std::strcmp(name, CachesFolder::kFolderName) == 0) {
      Fd caches = openOwnFolder(folder.get(), name, walk);
      if (caches.valid()) walkCaches(caches.get(), 0, walk);
    } else if (std::strcmp(name, CachesFolder::kWebEngineFolderName) == 0) {
      openOwnFolder(folder.get(), name, walk);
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
