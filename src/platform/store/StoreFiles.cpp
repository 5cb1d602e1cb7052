#include "platform/store/StoreFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace store {
namespace {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A rename is only durable once the folder that holds the name is on disk.
void syncDirectory(const std::filesystem::path& dir) {
  Fd fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

std::string utcStamp() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

// Renames without ever replacing what is at `to`; false with errno EEXIST when the name is taken.
bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // Some file systems lack the flag; a check before the rename is the best they allow.
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// The client's caches are a few folders deep and hold thousands of files at most; past these bounds the
// rest is left as it is rather than walked for good.
constexpr int kMaxWalkDepth = 16;
constexpr std::size_t kMaxWalkEntries = 100'000;

// The folder `name` of the open folder, opened without following a link, when it is the user's.
Fd openOwnSubfolder(int folderFd, const char* name) {
  Fd fd(::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || st.st_uid != ::geteuid()) return Fd(-1);
  return fd;
}

// A removal's allowance of entries for one go, and what it did with it.
struct Removal {
  std::size_t budget;
  std::size_t removed = 0;
  bool reachedAll = true;
  // Takes one entry from the allowance; false, noting that entries were left unvisited, when none is left.
  bool take() {
    if (budget == 0) {
      reachedAll = false;
      return false;
    }
    --budget;
    return true;
  }
};

void removeEntryWithin(int folderFd, const char* name, int depth, Removal& removal) {
  if (!removal.take()) return;
  struct stat st {};
  if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    if (::unlinkat(folderFd, name, 0) == 0) ++removal.removed;
    return;
  }
  if (depth >= kMaxWalkDepth) return;
  Fd folder = openOwnSubfolder(folderFd, name);
  if (!folder.valid()) return;
  forEachEntry(folder.get(), [&](const char* inner) {
    removeEntryWithin(folder.get(), inner, depth + 1, removal);
    return removal.reachedAll;
  });
  if (::unlinkat(folderFd, name, AT_REMOVEDIR) == 0) ++removal.removed;
}

void removeEntriesWithin(int folderFd, const char* emptiedOnly, Removal& removal) {
  // Names are gathered first: removing while a listing runs may make it skip entries.
  std::vector<std::string> names;
  const bool listedAll = forEachEntry(folderFd, [&](const char* name) {
    names.emplace_back(name);
    return names.size() < removal.budget;
  });
  if (!listedAll) removal.reachedAll = false;
  for (const auto& name : names) {
    if (emptiedOnly != nullptr && name == emptiedOnly) {
      Fd kept = openOwnSubfolder(folderFd, name.c_str());
      if (kept.valid() && removal.take()) {
        removeEntriesWithin(kept.get(), nullptr, removal);
        continue;
      }
    }
    removeEntryWithin(folderFd, name.c_str(), 0, removal);
  }
}

// Sizes near the file system's limit (sparse files) would overflow a plain sum.
std::int64_t addSaturating(std::int64_t total, std::int64_t more) {
  if (more <= 0) return total;
  return total > std::numeric_limits<std::int64_t>::max() - more ? std::numeric_limits<std::int64_t>::max()
                                                                 : total + more;
}

void measureWithin(int folderFd, int depth, bool countFolders, std::size_t& entries, EntriesMeasure& measure,
                   const char* foldersUncounted) {
  forEachEntry(folderFd, [&](const char* name) {
    if (++entries > kMaxWalkEntries) {
      measure.complete = false;
      return false;
    }
    struct stat st {};
    if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
    const bool isFolder = S_ISDIR(st.st_mode);
    const bool uncounted =
        isFolder && foldersUncounted != nullptr && std::strcmp(name, foldersUncounted) == 0;
    if (!isFolder || (countFolders && !uncounted)) {
      measure.bytes = addSaturating(measure.bytes, static_cast<std::int64_t>(st.st_size));
      ++measure.entries;
    }
    if (!isFolder) return true;
    if (depth + 1 >= kMaxWalkDepth) {
      measure.complete = false;
      return true;
    }
    Fd folder(::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.valid()) {
      measureWithin(folder.get(), depth + 1, countFolders && !uncounted, entries, measure, nullptr);
    }
    return true;
  });
}

// Opens the folder `name` of the open folder (making it owner-only when missing and asked to) and
// checks it is a folder of the user's and no link.
}  // namespace

OwnFolder openOwnFolderAt(int parentFd, const std::string& name, const std::filesystem::path& shown,
                          bool create) {
  if (create && ::mkdirat(parentFd, name.c_str(), 0700) != 0 && errno != EEXIST) {
    return {Fd(-1), shown.string() + " cannot be made: " + std::generic_category().message(errno)};
  }
  struct stat st {};
  if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    const int error = errno;
    return {Fd(-1), shown.string() + " cannot be reached: " + std::generic_category().message(error),
            error == ENOENT};
  }
  if (S_ISLNK(st.st_mode)) return {Fd(-1), shown.string() + " is a link"};
  if (!S_ISDIR(st.st_mode)) return {Fd(-1), shown.string() + " is not a folder"};
  Fd fd(::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // Checked again as opened: the name may have been swapped since the look at it.
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
    return {Fd(-1), shown.string() + " cannot be opened: " + std::generic_category().message(errno)};
  }
  if (st.st_uid != ::geteuid()) {
    return {Fd(-1), shown.string() + " belongs to another user (uid " + std::to_string(st.st_uid) + ")"};
  }
  return {std::move(fd), {}};
}

std::optional<uid_t> otherUsersOwner(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || st.st_uid == ::geteuid()) return std::nullopt;
  return st.st_uid;
}

OwnFolder openOwnFolder(const std::filesystem::path& base, const std::filesystem::path& within, bool create) {
  if (create && !ensurePrivateDirectory(base)) {
    return {Fd(-1), base.string() + " cannot be made: " + std::generic_category().message(errno)};
  }
  OwnFolder current{Fd(::open(base.empty() ? "." : base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), {}};
  if (!current.ok()) {
    const int error = errno;
    return {Fd(-1), base.string() + " cannot be opened: " + std::generic_category().message(error),
            error == ENOENT};
  }
  std::filesystem::path shown = base;
  for (const auto& part : within.relative_path()) {
    const std::string name = part.string();
    if (name.empty() || name == ".") continue;
    shown /= part;
    if (name == "..") return {Fd(-1), shown.string() + " leaves the folder"};
    current = openOwnFolderAt(current.fd.get(), name, shown, create);
    if (!current.ok()) return current;
  }
  return current;
}

OwnFolder openOwnFolder(const std::filesystem::path& path) {
  const auto clean = path.lexically_normal();
  const auto name = clean.has_filename() ? clean.filename() : clean.parent_path().filename();
  const auto parent = clean.has_filename() ? clean.parent_path() : clean.parent_path().parent_path();
  if (name.empty() || name == "..") return {Fd(-1), path.string() + " names no folder"};
  return openOwnFolder(parent, name, false);
}

bool forEachEntry(int folderFd, const std::function<bool(const char* name)>& each) {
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

void removeEntryAt(int folderFd, const char* name) {
  Removal removal{kMaxWalkEntries};
  removeEntryWithin(folderFd, name, 0, removal);
}

void removeEntriesAt(int folderFd, const char* emptiedOnly) {
  removeEntriesAt(folderFd, emptiedOnly, kMaxWalkEntries);
}

RemovalStep removeEntriesAt(int folderFd, const char* emptiedOnly, std::size_t budget) {
  Removal removal{budget};
  removeEntriesWithin(folderFd, emptiedOnly, removal);
  return {removal.removed, removal.reachedAll};
}

EntriesMeasure measureEntriesAt(int folderFd, const char* foldersUncounted) {
  std::size_t entries = 0;
  EntriesMeasure measure;
  measureWithin(folderFd, 0, true, entries, measure, foldersUncounted);
  return measure;
}

std::int64_t sizeOfEntriesAt(int folderFd) {
  return measureEntriesAt(folderFd).bytes;
}

std::string utcStampText() {
  return utcStamp();
}

bool ensurePrivateDirectory(const std::filesystem::path& dir) {
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return true;
  if (dir.has_parent_path() && dir.parent_path() != dir && !ensurePrivateDirectory(dir.parent_path())) {
    return false;
  }
  if (::mkdir(dir.c_str(), 0700) == 0) return true;
  // Another start (or a worker of this one) may have made it between the check and the mkdir.
  return errno == EEXIST && std::filesystem::is_directory(dir, ec);
}

// What is set aside stays out of others' reach for as long as it is kept: a file, folder or named pipe
// loses group and others' access (a pipe another user opened later could still be written to through
// it). A link is left as it is: it has no access of its own, and what it leads to is not the client's.
// Changed by name, never opened, so a pipe cannot hold the start.
static void keepToOwner(const std::filesystem::path& aside) {
  struct stat st {};
  if (::lstat(aside.c_str(), &st) != 0 || st.st_uid != ::geteuid() || S_ISLNK(st.st_mode)) return;
  if ((st.st_mode & 077) != 0 && ::fchmodat(AT_FDCWD, aside.c_str(), st.st_mode & 07700, 0) != 0) return;
}

std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file) {
  const std::string base = file.string() + kDamagedCopyMarker + utcStamp();
  for (int attempt = 1; attempt < 1000; ++attempt) {
    std::filesystem::path target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    if (renameNoReplace(file, target)) {
      keepToOwner(target);
      syncDirectory(file.parent_path());
      return target;
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
  Fd opened(-1);
  return readWholeFile(file, opened);
}

std::optional<std::string> readWholeFile(const std::filesystem::path& file, Fd& opened) {
  // Without O_NONBLOCK a named pipe put in the file's place would hold the start in open() for good.
  Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<std::uintmax_t>(st.st_size) > kMostStoreFileBytes) return std::nullopt;
  std::string bytes;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    // It may grow while it is read.
    if (bytes.size() + static_cast<size_t>(n) > kMostStoreFileBytes) return std::nullopt;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  opened = std::move(fd);
  return bytes;
}

bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
  std::string temp = file.string() + kTempMarker + "XXXXXX";
  // mkstemp creates the file 0600, so the new contents are never readable by others, not even briefly.
  Fd fd(::mkstemp(temp.data()));
  if (!fd.valid()) return false;
  bool ok = writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  ok = fd.close() && ok;
  if (ok) ok = ::rename(temp.c_str(), file.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  syncDirectory(file.parent_path());
  return true;
}

CreateResult createExclusiveFile(const std::filesystem::path& file, std::string_view bytes) {
  Fd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) return errno == EEXIST ? CreateResult::exists : CreateResult::failed;
  bool ok = writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  ok = fd.close() && ok;
  if (!ok) {
    // A short file would later be taken for a damaged one; better no file than a wrong one.
    ::unlink(file.c_str());
    return CreateResult::failed;
  }
  syncDirectory(file.parent_path());
  return CreateResult::created;
}

FileKind kindOf(const std::filesystem::path& file) {
  struct stat st;
  if (::lstat(file.c_str(), &st) != 0) return errno == ENOENT ? FileKind::missing : FileKind::other;
  return S_ISREG(st.st_mode) ? FileKind::regular : FileKind::other;
}

bool restrictToOwner(const std::filesystem::path& file) {
  // Opened and checked as opened, never through a link: what is narrowed is the file looked at.
  Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if ((st.st_mode & 077) == 0 || st.st_uid != ::geteuid()) return false;
  return ::fchmod(fd.get(), st.st_mode & 0600) == 0;
}

}  // namespace store
