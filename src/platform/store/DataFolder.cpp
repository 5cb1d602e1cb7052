#include "platform/store/DataFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "platform/base/Text.h"
#include "platform/store/CachesFolder.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/DataFolderLock.h"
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

// What the refusals of a folder others could change tell the user to do.
constexpr const char* kGiveAnotherFolder =
    "give --data-dir a folder only you can write, or leave --data-dir out for the default";

std::string modeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// "uid N (name)", the name where the system knows one.
std::string ownerText(uid_t uid) {
  std::string text = "uid " + std::to_string(uid);
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name) {
    text += " (" + base::printable(found->pw_name) + ")";
  }
  return text;
}

bool othersCanWrite(mode_t mode) {
  return (mode & (S_IWGRP | S_IWOTH)) != 0;
}

// Whether another user (root aside) could move `st`'s folder's entries away or put others in their place.
// A sticky folder lets others add entries but not rename or remove those of anyone else.
bool othersCanReplaceEntriesOf(const struct stat& st, uid_t user) {
  if (st.st_uid != user && st.st_uid != 0) return true;
  return othersCanWrite(st.st_mode) && (st.st_mode & S_ISVTX) == 0;
}

// The first entry of the open folder that is not one of the client's or not the user's; empty when there
// is none. `complete` is false when the folder holds more entries than the client ever makes there.
std::string entryNotTheClients(int folderFd, uid_t user, bool& complete) {
  std::string found;
  std::size_t listed = 0;
  complete = forEachEntry(folderFd, [&](const char* name) {
    if (++listed > kMaxDataFolderEntries) return false;
    struct stat st {};
    const bool theirs = ::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_uid != user;
    if (!DataFolder::isKnownEntry(name) || theirs) {
      found = base::printable(name);
      return false;
    }
    return true;
  });
  if (!found.empty()) complete = true;
  return found;
}

// Makes sure that only the user (and root) can change what the real folder `real` holds: every folder above
// it is the user's or root's and others cannot rename what is in it, and the folder is the user's and no one
// else can write in it. A folder others can write that holds only the client's own entries of the user's is
// narrowed to owner-only first. Every part is opened in turn without following a link, so what is checked
// is what the stores will open; SQLite and the web engine open by path, so a check of each entry at its use
// could not stand against another user changing the folder between the check and the open.
std::string keepPrivate(const std::filesystem::path& real) {
  const uid_t user = ::geteuid();
  Fd current(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::filesystem::path shown = "/";
  struct stat st {};
  if (!current.valid() || ::fstat(current.get(), &st) != 0) return std::generic_category().message(errno);
  std::vector<std::string> parts;
  for (const auto& part : real.relative_path()) {
    if (!part.empty()) parts.push_back(part.string());
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (othersCanReplaceEntriesOf(st, user)) {
      const std::string who =
          st.st_uid != user && st.st_uid != 0
              ? "belongs to " + ownerText(st.st_uid)
              : "can be written by other users (mode " + modeText(st.st_mode) + ") and is not sticky";
      return "the folder " + base::printable(shown.string()) + " above it " + who +
             ", so they could move the data folder away or put another in its place; " + kGiveAnotherFolder;
    }
    const bool last = i + 1 == parts.size();
    Fd next(::openat(current.get(), parts[i].c_str(),
                     (last ? O_RDONLY : O_PATH) | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid() || ::fstat(next.get(), &st) != 0) {
      const int error = errno;
      return base::printable((shown / parts[i]).string()) +
             " changed while it was checked: " + std::generic_category().message(error);
    }
    current = std::move(next);
    shown /= parts[i];
  }
  if (st.st_uid != user) {
    return "it belongs to " + ownerText(st.st_uid) + ", not to you (" + ownerText(user) + "); " +
           kGiveAnotherFolder;
  }
  if (!othersCanWrite(st.st_mode)) return {};
  const std::string open = "it is owned by " + ownerText(st.st_uid) + " with mode " + modeText(st.st_mode) +
                           ", so other users can write in it";
  bool complete = true;
  std::string foreign = entryNotTheClients(current.get(), user, complete);
  if (foreign.empty() && complete) {
    if (::fchmod(current.get(), st.st_mode & 07700) != 0) {
      return open + ", and it cannot be made owner-only (" + std::generic_category().message(errno) + "); " +
             kGiveAnotherFolder;
    }
    // What another user put there before the narrowing took effect stays theirs: the folder goes back as
    // it was and is refused.
    foreign = entryNotTheClients(current.get(), user, complete);
    if (foreign.empty() && complete) return {};
    ::fchmod(current.get(), st.st_mode & 07777);
  }
  return open + ", and it holds " +
         (foreign.empty() ? std::string("more entries than the client makes")
                          : "\"" + foreign + "\", which is not the client's own") +
         "; " + kGiveAnotherFolder;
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
  if (auto problem = keepPrivate(real); !problem.empty()) return {{}, std::move(problem)};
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
         name == kPhotoAlbumFolderName || name == DataFolderLock::kFileName || isStoreFileName(name);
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
