#include "platform/store/DataFolderAudit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Text.h"
#include "platform/store/CachesFolder.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/DataFolder.h"
#include "platform/store/DataFolderInternal.h"
#include "platform/store/DataFolderLock.h"
#include "platform/store/SettingsStore.h"
#include "platform/store/StoreFiles.h"

namespace store {
namespace {

using datafolder::errnoText;
using datafolder::ownerText;

// The client's caches are a few folders deep and hold thousands of files at most; past these bounds
// the rest is left as it is rather than walked for good.
constexpr int kMaxCachesDepth = 16;
constexpr std::size_t kMaxCachesEntries = 100'000;
// A data folder with more entries than this holds more than the client ever makes there.
constexpr std::size_t kMaxDataFolderEntries = 10'000;

struct Walk {
  uid_t user = ::geteuid();
  int narrowed = 0;
  int keptForGroupBit = 0;
  std::size_t entries = 0;
};

// Whether the running user is a member of group `gid`: the kernel takes the set-group-ID bit off at any
// change of mode by anyone else but root.
bool isInGroup(gid_t gid) {
  if (::getegid() == gid) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// Takes group and others' access away from an open entry of the user's, keeping every other bit. An entry
// whose set-group-ID bit the change would take off (the user is not of its group) is left as it is: the
// bit decides the group of everything made in the folder, which is the user's to set.
void narrowIfOwn(int fd, const struct stat& st, Walk& walk) {
  if (st.st_uid != walk.user || (st.st_mode & 077) == 0) return;
  if ((st.st_mode & S_ISGID) != 0 && walk.user != 0 && !isInGroup(st.st_gid)) {
    ++walk.keptForGroupBit;
    return;
  }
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
    std::string_view rest = name.substr(file.size());
    // A companion's damaged copy ("settings.sqlite-journal.corrupt-…") is the client's as the store's is.
    for (std::string_view suffix : SettingsStore::kCompanionSuffixes) {
      if (rest.starts_with(suffix)) {
        rest.remove_prefix(suffix.size());
        break;
      }
    }
    if (rest.empty() || rest.starts_with(kDamagedCopyMarker) || rest.starts_with(kTempMarker)) return true;
  }
  return false;
}

// The first entry below the open folder that is a link or another user's, as "PATH is a link" or "PATH
// belongs to …"; empty when there is none. The walk is bounded; what lies past the bound is not looked at.
std::string linkOrForeignIn(int folderFd, const std::filesystem::path& shown, uid_t user, int depth,
                            std::size_t& entries) {
  std::string found;
  forEachEntry(folderFd, [&](const char* name) {
    if (++entries > kMaxCachesEntries) return false;
    struct stat st {};
    if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
    const auto path = shown / name;
    if (S_ISLNK(st.st_mode)) {
      found = base::printable(path.string()) + " is a link";
    } else if (st.st_uid != user) {
      found = base::printable(path.string()) + " belongs to " + ownerText(st.st_uid);
    } else if (S_ISDIR(st.st_mode) && depth + 1 < kMaxCachesDepth) {
      Fd inner(::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (inner.valid()) found = linkOrForeignIn(inner.get(), path, user, depth + 1, entries);
    }
    return found.empty();
  });
  return found;
}

// The client's folder `name` of the open folder checked as a whole: itself no link and the user's, and
// nothing in it a link or another user's. Empty when it is so, or missing.
std::string ownFolderProblem(int parentFd, const char* name, const std::filesystem::path& shown) {
  const uid_t user = ::geteuid();
  struct stat st {};
  if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
  const std::string told = base::printable(shown.string());
  if (S_ISLNK(st.st_mode)) return told + " is a link";
  if (!S_ISDIR(st.st_mode)) return told + " is not a folder";
  if (st.st_uid != user) return told + " belongs to " + ownerText(st.st_uid);
  Fd folder(::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.valid()) return told + " cannot be opened: " + errnoText(errno);
  std::size_t entries = 0;
  return linkOrForeignIn(folder.get(), shown, user, 0, entries);
}

}  // namespace

DataFolderAudit::OwnFolders DataFolderAudit::checkOwnFolders(const std::filesystem::path& dataDir) {
  Fd data(::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!data.valid()) return {"it cannot be opened: " + errnoText(errno), {}};
  const std::filesystem::path told = DataFolder::shown(dataDir);
  // The engine keeps the pages' cookies and storage there and writes through whatever it finds.
  if (auto problem = ownFolderProblem(data.get(), CachesFolder::kWebEngineFolderName,
                                      told / CachesFolder::kWebEngineFolderName);
      !problem.empty()) {
    return {
        problem + "; the client uses only entries of its own there (move it away or give another --data-dir)",
        {}};
  }
  OwnFolders result;
  if (ownFolderProblem(data.get(), CachesFolder::kFolderName, told / CachesFolder::kFolderName).empty()) {
    return result;
  }
  // The caches are the client's copies of what it can fetch again: set aside as they are, for a person to
  // look at, they cost nothing, and the start goes on with new ones.
  for (int attempt = 1; attempt < 100; ++attempt) {
    std::string name = std::string(CachesFolder::kFolderName) + kDamagedCopyMarker + utcStampText();
    if (attempt > 1) name += "-" + std::to_string(attempt);
    if (::renameat2(data.get(), CachesFolder::kFolderName, data.get(), name.c_str(), RENAME_NOREPLACE) == 0) {
      ::mkdirat(data.get(), CachesFolder::kFolderName, 0700);
      result.setAside = name;
      return result;
    }
    if (errno != EEXIST) break;
  }
  return {base::printable((told / CachesFolder::kFolderName).string()) +
              " holds a link or another user's entry and cannot be set aside: " + errnoText(errno),
          {}};
}

std::string DataFolderAudit::entryOfAnotherUser(const std::filesystem::path& dataDir) {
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
      return base::printable(DataFolder::shown(entry)) + " belongs to another user (uid " +
             std::to_string(*owner) + ")";
    }
  }
  return {};
}

bool DataFolderAudit::isKnownEntry(std::string_view name) {
  const std::string setAside = std::string(CachesFolder::kFolderName) + kDamagedCopyMarker;
  return name == CachesFolder::kFolderName || name == CachesFolder::kWebEngineFolderName ||
         name == kPhotoAlbumFolderName || name == kRuntimeFolderName || name == DataFolderLock::kFileName ||
         isStoreFileName(name) || name.starts_with(setAside) || name.starts_with(kPageGuardFolderPrefix) ||
         name.starts_with(std::string(DataFolderLock::kFileName) + kTempMarker);
}

DataFolderAudit::Repair DataFolderAudit::secure(const std::filesystem::path& dataDir) {
  Repair repair;
  Fd folder(::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (!folder.valid() || ::fstat(folder.get(), &st) != 0) return repair;
  Walk walk;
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
  repair.keptForGroupBit = walk.keptForGroupBit;
  return repair;
}

}  // namespace store
