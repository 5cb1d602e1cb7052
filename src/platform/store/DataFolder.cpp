#include "platform/store/DataFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <deque>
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

// A link is followed this many times at most on the way, as the kernel bounds it.
constexpr int kMostLinks = 40;

std::string errnoText(int error) {
  return std::generic_category().message(error);
}

// One part of the way still to walk; parts read from a link's target, or from the current folder's own
// way, are never made when missing, as the kernel makes no folder where a dangling link points.
struct Part {
  std::string name;
  bool fromLink = false;
};

void pushParts(std::deque<Part>& pending, const std::filesystem::path& path, bool fromLink) {
  std::vector<Part> parts;
  for (const auto& part : path.relative_path()) {
    if (!part.empty()) parts.push_back({part.string(), fromLink});
  }
  pending.insert(pending.begin(), parts.begin(), parts.end());
}

// The folders walked so far, from the root: each open as a place (O_PATH), with its real path.
struct Chain {
  std::vector<Fd> fds;
  std::vector<std::filesystem::path> paths;
  int fd() const { return fds.back().get(); }
  const std::filesystem::path& path() const { return paths.back(); }
  void push(Fd fd, std::filesystem::path path) {
    fds.push_back(std::move(fd));
    paths.push_back(std::move(path));
  }
  void popTo(std::size_t size) {
    while (fds.size() > size) {
      fds.pop_back();
      paths.pop_back();
    }
  }
};

// Walks `given` as given, part by part, checking each folder before anything in it is used or made.
// The chain ends at the folder itself; an error says why there is none.
std::string walk(const std::filesystem::path& given, bool create, Chain& chain) {
  const uid_t user = ::geteuid();
  Fd root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root.valid()) return errnoText(errno);
  chain.push(std::move(root), "/");
  std::deque<Part> pending;
  pushParts(pending, given, false);
  if (given.is_relative()) {
    // The current folder's own way is checked as any other: the user may stand in a folder others can change.
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return "the current folder cannot be known: " + errnoText(errno);
    pushParts(pending, cwd, true);
  }
  int links = 0;
  while (!pending.empty()) {
    const Part part = std::move(pending.front());
    pending.pop_front();
    if (part.name == ".") continue;
    if (part.name == "..") {
      // The folder above was checked on the way down.
      if (chain.fds.size() > 1) chain.popTo(chain.fds.size() - 1);
      continue;
    }
    struct stat holder {};
    if (::fstat(chain.fd(), &holder) != 0) return errnoText(errno);
    if (othersCanReplaceEntriesOf(holder, user)) {
      const std::string who =
          holder.st_uid != user && holder.st_uid != 0
              ? "belongs to " + ownerText(holder.st_uid)
              : "can be written by other users (mode " + modeText(holder.st_mode) + ") and is not sticky";
      return "the folder " + base::printable(chain.path().string()) + " above it " + who +
             ", so they could move the data folder away or put another in its place; " + kGiveAnotherFolder;
    }
    const std::filesystem::path next = chain.path() / part.name;
    const std::string nextShown = base::printable(next.string());
    struct stat st {};
    if (::fstatat(chain.fd(), part.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      const int error = errno;
      if (error != ENOENT || !create || part.fromLink) return nextShown + ": " + errnoText(error);
      if (::mkdirat(chain.fd(), part.name.c_str(), 0700) != 0 && errno != EEXIST) {
        return nextShown + " cannot be made: " + errnoText(errno);
      }
      if (::fstatat(chain.fd(), part.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return nextShown + ": " + errnoText(errno);
      }
    }
    if (S_ISLNK(st.st_mode)) {
      // Another user who could put a link here, or change one, would choose the folder.
      const bool open = othersCanWrite(holder.st_mode);
      if (st.st_uid != user && (st.st_uid != 0 || open)) {
        return nextShown + " is a link of " + ownerText(st.st_uid) + " in " +
               (open ? std::string("a folder other users can write")
                     : "a folder of " + ownerText(holder.st_uid)) +
               "; a link is followed only when it is yours, or root's in a folder others cannot write; " +
               kGiveAnotherFolder;
      }
      if (++links > kMostLinks) return nextShown + ": " + errnoText(ELOOP);
      std::vector<char> target(PATH_MAX + 1);
      const ssize_t n = ::readlinkat(chain.fd(), part.name.c_str(), target.data(), target.size() - 1);
      if (n <= 0) return nextShown + " changed while it was checked: " + errnoText(errno);
      const std::filesystem::path to(std::string(target.data(), static_cast<std::size_t>(n)));
      if (to.is_absolute()) chain.popTo(1);
      pushParts(pending, to, true);
      continue;
    }
    if (!S_ISDIR(st.st_mode)) return nextShown + " is not a folder";
    Fd fd(::openat(chain.fd(), part.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || opened.st_dev != st.st_dev ||
        opened.st_ino != st.st_ino) {
      return nextShown + " changed while it was checked";
    }
    chain.push(std::move(fd), next);
  }
  return {};
}

DataFolder::Made openChecked(const std::filesystem::path& given, bool create, bool ownerOnly) {
  const uid_t user = ::geteuid();
  Chain chain;
  if (auto problem = walk(given, create, chain); !problem.empty()) return {{}, std::move(problem)};
  const std::string through = "/proc/self/fd/" + std::to_string(chain.fd());
  if (::access(through.c_str(), R_OK | W_OK | X_OK) != 0) {
    const int error = errno;
    if (error == EACCES) return {{}, "it cannot be entered or written (permission denied)"};
    return {{}, errnoText(error)};
  }
  Fd folder(::openat(chain.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (!folder.valid() || ::fstat(folder.get(), &st) != 0) return {{}, errnoText(errno)};
  const std::string real = base::printable(chain.path().string());
  if (st.st_uid != user) {
    return {{},
            "it belongs to " + ownerText(st.st_uid) + ", not to you (" + ownerText(user) + "); " +
                kGiveAnotherFolder};
  }
  if (othersCanWrite(st.st_mode)) {
    return {{},
            "it is owned by " + ownerText(st.st_uid) + " with mode " + modeText(st.st_mode) +
                ", so other users can write in it and may have put anything there; look at what it "
                "holds, then make it yours alone with: chmod go-w " +
                real};
  }
  if (ownerOnly && (st.st_mode & 077) != 0) {
    return {{},
            "it is open to other users (mode " + modeText(st.st_mode) +
                "); make it yours alone with: chmod go-rwx " + real};
  }
  return {chain.path(), {}, std::move(folder)};
}

struct Held {
  Fd folder{-1};
  std::filesystem::path real;
};

Held& held() {
  static Held the;
  return the;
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

DataFolder::Made DataFolder::make(const std::filesystem::path& dataDir) {
  return openChecked(dataDir, true, false);
}

DataFolder::Made DataFolder::openExisting(const std::filesystem::path& dir, bool ownerOnly) {
  return openChecked(dir, false, ownerOnly);
}

void DataFolder::hold(Made& made) {
  held().folder = std::move(made.folder);
  held().real = made.path;
}

std::filesystem::path DataFolder::heldPath() {
  if (!held().folder.valid()) return {};
  // By the process's id, not "self": the web engine's own processes open these paths too.
  return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(held().folder.get());
}

std::string DataFolder::shown(const std::filesystem::path& path) {
  const auto through = heldPath();
  if (through.empty()) return path.string();
  const auto rest = path.lexically_relative(through);
  if (rest.empty() || rest.begin()->string() == "..") return path.string();
  return rest == "." ? held().real.string() : (held().real / rest).string();
}

std::filesystem::path DataFolder::throughHeld(const std::filesystem::path& path) {
  const auto through = heldPath();
  if (through.empty() || held().real.empty()) return path;
  const auto rest = path.lexically_relative(held().real);
  if (rest.empty() || rest.begin()->string() == "..") return path;
  return rest == "." ? through : through / rest;
}

DataFolder::OwnFolders DataFolder::checkOwnFolders(const std::filesystem::path& dataDir) {
  Fd data(::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!data.valid()) return {"it cannot be opened: " + errnoText(errno), {}};
  const std::filesystem::path told = shown(dataDir);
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
      return base::printable(shown(entry)) + " belongs to another user (uid " + std::to_string(*owner) + ")";
    }
  }
  return {};
}

bool DataFolder::isKnownEntry(std::string_view name) {
  const std::string setAside = std::string(CachesFolder::kFolderName) + kDamagedCopyMarker;
  return name == CachesFolder::kFolderName || name == CachesFolder::kWebEngineFolderName ||
         name == kPhotoAlbumFolderName || name == DataFolderLock::kFileName || isStoreFileName(name) ||
         name.starts_with(setAside) || name.starts_with(kPageGuardFolderPrefix);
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
  repair.keptForGroupBit = walk.keptForGroupBit;
  return repair;
}

}  // namespace store
