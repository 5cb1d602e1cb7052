#include "platform/store/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/base/Log.h"

namespace store {
namespace {

// The run's lock and the writers' lock sit on bytes of their own, past nothing the file holds but the id.
constexpr off_t kRunByte = 0;
constexpr off_t kWriteByte = 1;

// A writer holds its lock for one file write; past this, the one holding it is taken to be stuck.
constexpr auto kWriteWait = std::chrono::seconds(5);
// The holder writes its id just after it takes the lock; a reader that came in between waits this long.
constexpr auto kIdWait = std::chrono::milliseconds(200);
// A lock file replaced under a client's hands sends it back to open the new one; past this many times
// something keeps replacing it.
constexpr int kMostAttempts = 16;
// How long a replacement of an unsafe lock file waits for another one under way.
constexpr auto kReplaceWait = std::chrono::seconds(2);

std::string systemMessage(int error) {
  return std::generic_category().message(error);
}

// Takes the write lock on `byte` without waiting; false with errno when another holds it.
bool lockByte(int fd, off_t byte) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = byte;
  range.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &range) == 0;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the lock file's name still leads to the open file `fd`.
bool isNamed(const std::filesystem::path& dataDir, int fd) {
  struct stat named {};
  struct stat held {};
  const auto path = dataDir / DataFolderLock::kFileName;
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &held) == 0 && sameFile(named, held);
}

// Whether the only lock that keeps `byte` of `fd` from this process is a read lock. No client takes one;
// anyone who could open the file (another user, while it was open to them) can, and keep it for good.
bool heldByAReader(int fd, off_t byte) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = byte;
  range.l_len = 1;
  return ::fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type == F_RDLCK;
}

// The lock file, opened (made owner-only when missing); `openToOthers` when its group or others may open
// it: whoever opened it then may keep a descriptor of it for good. Other names of it are no matter: only
// the user can add one in a folder only the user can change, and protected hard links keep other users
// from linking to the user's file elsewhere.
Fd openLockFile(const std::filesystem::path& dataDir, bool& openToOthers, std::string& error) {
  const auto path = dataDir / DataFolderLock::kFileName;
  Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
  if (!fd.valid()) {
    error = path.string() + " cannot be opened: " + systemMessage(errno);
    return fd;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    error = path.string() + " cannot be read: " + systemMessage(errno);
    return Fd(-1);
  }
  if (!S_ISREG(st.st_mode)) {
    error = path.string() + " is not a regular file";
    return Fd(-1);
  }
  // Another user's lock file would let them keep the user from every run.
  if (st.st_uid != ::geteuid()) {
    error = path.string() + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    return Fd(-1);
  }
  openToOthers = (st.st_mode & 077) != 0;
  return fd;
}

// What a replacement of an unsafe lock file came to.
struct Replacement {
  Fd locked{-1};       // the new file in the name's place, `byte` locked: the caller is in
  bool retry = false;  // another client replaced it first: open the name again
  std::string error;
};

bool isHeldElsewhere(int error);

// The turn of the replacements, held for one replacement and removed by its holder before it lets go, so
// none is left behind. A turn file another could have opened (open to others, with another name, or held
// by a read lock, which no client takes) may be held by them for good: it is removed and a new one made,
// never waited for.
class ReplacementTurn {
 public:
  explicit ReplacementTurn(const std::filesystem::path& dataDir)
      : path_(dataDir / (std::string(DataFolderLock::kFileName) + kTempMarker + "replacing")) {}
  ~ReplacementTurn() {
    // Removed while still held: a client waiting on this file finds it gone once it has it, and starts over.
    if (fd_.valid() && isNamedHere()) ::unlink(path_.c_str());
  }
  ReplacementTurn(const ReplacementTurn&) = delete;
  ReplacementTurn& operator=(const ReplacementTurn&) = delete;

  // Takes the turn, waiting at most `until` for a client that holds it; `error` says why not.
  bool take(std::chrono::steady_clock::time_point until, std::string& error) {
    for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
      fd_ =
          Fd(::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
      struct stat st {};
      if (!fd_.valid() || ::fstat(fd_.get(), &st) != 0) {
        error = systemMessage(errno);
        return false;
      }
      if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        error =
            path_.string() + (S_ISREG(st.st_mode) ? " belongs to another user" : " is not a regular file");
        fd_ = Fd(-1);
        return false;
      }
      if ((st.st_mode & 077) != 0 || st.st_nlink != 1) {
        dropFound();
        continue;
      }
      bool gone = false;
      while (!lockByte(fd_.get(), 0)) {
        const int lockError = errno;
        if (!isHeldElsewhere(lockError)) {
          error = systemMessage(lockError);
          fd_ = Fd(-1);
          return false;
        }
        if (heldByAReader(fd_.get(), 0) || !isNamedHere()) {
          gone = true;
          break;
        }
        if (std::chrono::steady_clock::now() >= until) {
          error = "another replacement takes too long";
          fd_ = Fd(-1);
          return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (gone) {
        dropFound();
        continue;
      }
      // Its last holder removed it before letting go: a lock on a file without the name is no turn.
      if (isNamedHere()) return true;
      fd_ = Fd(-1);
    }
    error = path_.string() + " keeps being replaced";
    return false;
  }

 private:
  bool isNamedHere() const {
    struct stat named {};
    struct stat held {};
    return ::lstat(path_.c_str(), &named) == 0 && ::fstat(fd_.get(), &held) == 0 && sameFile(named, held);
  }
  // Removes the turn file found, while the name still leads to it, so the next attempt makes a new one.
  void dropFound() {
    if (isNamedHere()) ::unlink(path_.c_str());
    fd_ = Fd(-1);
  }

  std::filesystem::path path_;
  Fd fd_{-1};
};

// Puts a new owner-only file, already holding the lock on `byte`, in the place of the unsafe file `old`.
// Replacements are made one at a time, under a turn of their own: two replacers exchanging names at once
// could otherwise give the name back to a file that a third one already took for its own. Only a replacer
// ever changes the name, and only while it still leads to the unsafe file.
Replacement replaceLockFile(const std::filesystem::path& dataDir, int old, off_t byte) {
  const auto path = dataDir / DataFolderLock::kFileName;
  Replacement result;
  struct stat oldSt {};
  if (::fstat(old, &oldSt) != 0) {
    result.error = path.string() + " cannot be read: " + systemMessage(errno);
    return result;
  }
  ReplacementTurn turn(dataDir);
  std::string turnError;
  if (!turn.take(std::chrono::steady_clock::now() + kReplaceWait, turnError)) {
    result.error = path.string() + " cannot be replaced: " + turnError;
    return result;
  }
  // Another replacer may have been first: the name then leads to its file, which is safe.
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0 || !sameFile(named, oldSt)) {
    result.retry = true;
    return result;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto temp = dataDir / (std::string(DataFolderLock::kFileName) + kTempMarker +
                                 std::to_string(::getpid()) + "-" + std::to_string(attempt));
    Fd fd(::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
    if (!fd.valid() && errno == EEXIST) continue;
    // Locked before it has the name, so nobody finds it unlocked.
    if (!fd.valid() || ::fchmod(fd.get(), 0600) != 0 || !lockByte(fd.get(), byte) ||
        ::rename(temp.c_str(), path.c_str()) != 0) {
      result.error = path.string() + " cannot be replaced: " + systemMessage(errno);
      if (fd.valid()) ::unlink(temp.c_str());
      return result;
    }
    result.locked = std::move(fd);
    return result;
  }
  result.error = path.string() + " cannot be replaced: too many files in its way";
  return result;
}

bool isHeldElsewhere(int error) {
  return error == EAGAIN || error == EACCES;
}

// The id the run's holder wrote, 0 while there is none yet.
pid_t writtenId(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  pid_t id = 0;
  for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (id > 100'000'000) return 0;
    id = id * 10 + (text[i] - '0');
  }
  return id;
}

// The id the run's holder wrote, waiting a moment for a holder that has just taken its lock.
pid_t awaitWrittenId(int fd) {
  const auto until = std::chrono::steady_clock::now() + kIdWait;
  pid_t id = writtenId(fd);
  while (id == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    id = writtenId(fd);
  }
  return id;
}

// The same from the lock file the name leads to now, made by nobody when missing.
pid_t idWrittenIn(const std::filesystem::path& dataDir) {
  Fd file(::open((dataDir / DataFolderLock::kFileName).c_str(),
                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  return file.valid() ? awaitWrittenId(file.get()) : 0;
}

// The kernel's list of locks is a line per lock; far fewer than this many bytes on any machine.
constexpr std::size_t kMostLockListBytes = 4 * 1024 * 1024;

// The process that took the whole-file lock on the open folder `folder`, as the kernel's list of locks
// tells it; 0 when it cannot be told (no /proc, a holder outside this process's view).
pid_t folderLockHolder(int folder) {
  struct stat st {};
  if (::fstat(folder, &st) != 0) return 0;
  char device[64];
  std::snprintf(device, sizeof device, "%02x:%02x:%llu", ::major(st.st_dev), ::minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  const std::string_view wanted = device;
  Fd list(::open("/proc/locks", O_RDONLY | O_CLOEXEC));
  if (!list.valid()) return 0;
  std::string text;
  char chunk[8192];
  ssize_t n = 0;
  while (text.size() < kMostLockListBytes && (n = ::read(list.get(), chunk, sizeof chunk)) > 0) {
    text.append(chunk, static_cast<std::size_t>(n));
  }
  // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line holds "->".
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (line.find("FLOCK") == std::string_view::npos || line.find("->") != std::string_view::npos) continue;
    std::string_view fields[6];
    std::size_t count = 0;
    for (std::size_t at = 0; at < line.size() && count < 6;) {
      const std::size_t from = line.find_first_not_of(' ', at);
      if (from == std::string_view::npos) break;
      const std::size_t to = std::min(line.find(' ', from), line.size());
      fields[count++] = line.substr(from, to - from);
      at = to;
    }
    if (count < 6 || fields[5] != wanted) continue;
    pid_t pid = 0;
    const auto [end2, error] = std::from_chars(fields[4].data(), fields[4].data() + fields[4].size(), pid);
    if (error == std::errc() && end2 == fields[4].data() + fields[4].size()) return pid;
  }
  return 0;
}

// Whether `pid` is a process of another user (root too, when this one is not root).
bool isAnotherUsersProcess(pid_t pid) {
  if (pid <= 0) return false;
  struct stat st {};
  if (::stat(("/proc/" + std::to_string(pid)).c_str(), &st) == 0) return st.st_uid != ::geteuid();
  // A /proc that hides other users' processes still lets a signal's permission tell.
  return ::kill(pid, 0) != 0 && errno == EPERM;
}

}  // namespace

DataFolderLock::Claim DataFolderLock::claimForRun(const std::filesystem::path& dataDir) {
  Claim claim;
  // The folder's own lock: whatever is done to the lock file while a client runs (copied over, renamed,
  // removed, as a sync tool does), the folder stays the one it holds.
  Fd folder(::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC));
  if (!folder.valid()) {
    claim.error = dataDir.string() + " cannot be opened: " + systemMessage(errno);
    return claim;
  }
  if (::flock(folder.get(), LOCK_EX | LOCK_NB) != 0) {
    const int lockError = errno;
    if (lockError != EWOULDBLOCK) {
      claim.error = dataDir.string() + " cannot be locked: " + systemMessage(lockError);
      return claim;
    }
    const pid_t holder = folderLockHolder(folder.get());
    // Another user who could once open the folder may hold its lock for good; the lock file alone then
    // keeps one client in, as below.
    if (isAnotherUsersProcess(holder)) {
      base::logWarning("data folder: " + dataDir.string() +
                       " is held locked by another user's process (pid " + std::to_string(holder) +
                       ") that could open it once; only " + kFileName +
                       " keeps a second client out, which a copy or rename of it undoes: close the folder "
                       "to others (chmod go-rwx) and end that process, or give another --data-dir");
      folder = Fd(-1);
    } else {
      claim.isHeld = true;
      // Where the kernel's list does not tell, the file still names the holder unless it was replaced.
      const pid_t id = holder > 0 ? holder : idWrittenIn(dataDir);
      if (id > 0 && isLiveQinglan(id)) claim.heldBy = id;
      return claim;
    }
  }
  for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
    bool openToOthers = false;
    Fd fd = openLockFile(dataDir, openToOthers, claim.error);
    if (!fd.valid()) return claim;
    // The lock is tried before anything else: a file a live client holds is never replaced.
    bool replace = false;
    if (lockByte(fd.get(), kRunByte)) {
      // A lock on a file the name no longer leads to keeps nobody out.
      if (!isNamed(dataDir, fd.get())) continue;
      // No client holds it, this one aside; but whoever could open it may hold a descriptor of it for
      // good. The old one is held until the new one has its name, so no other client gets in meanwhile.
      replace = openToOthers;
    } else {
      if (!isHeldElsewhere(errno)) {
        claim.error = (dataDir / kFileName).string() + " cannot be locked: " + systemMessage(errno);
        return claim;
      }
      // The holder may have replaced the file since this one was opened: its lock is on the new one.
      if (!isNamed(dataDir, fd.get())) continue;
      // Held by a read lock, which no client takes: by someone who could open the file, for good.
      replace = heldByAReader(fd.get(), kRunByte);
      if (!replace) {
        const pid_t id = awaitWrittenId(fd.get());
        claim.isHeld = true;
        if (id > 0 && isLiveQinglan(id)) claim.heldBy = id;
        return claim;
      }
    }
    if (replace) {
      Replacement replaced = replaceLockFile(dataDir, fd.get(), kRunByte);
      if (replaced.retry) continue;
      if (!replaced.locked.valid()) {
        claim.error = std::move(replaced.error);
        return claim;
      }
      fd = std::move(replaced.locked);
      // Another client's replacement may have taken the new file's name away meanwhile.
      if (!isNamed(dataDir, fd.get())) continue;
    }
    // One write, so a reader sees the old id or the new one; the old one's longer tail is cut after it.
    const std::string id = std::to_string(::getpid()) + "\n";
    if (::pwrite(fd.get(), id.data(), id.size(), 0) == static_cast<ssize_t>(id.size())) {
      [[maybe_unused]] int cut = ::ftruncate(fd.get(), static_cast<off_t>(id.size()));
    }
    claim.lock.reset(new DataFolderLock(std::move(fd), std::move(folder)));
    return claim;
  }
  claim.error = (dataDir / kFileName).string() + " keeps being replaced";
  return claim;
}

bool DataFolderLock::isLiveQinglan(pid_t pid) {
  if (pid <= 0 || (::kill(pid, 0) != 0 && errno != EPERM)) return false;
  const std::string proc = "/proc/" + std::to_string(pid);
  // The kernel tells a program's name by its first 15 characters.
  auto isOurs = [](std::string_view name) {
    return name == "qinglan" || name == "qinglan-window" || name == "qinglan-headless" ||
           name == "qinglan-headles";
  };
  std::error_code error;
  const auto exe = std::filesystem::read_symlink(proc + "/exe", error);
  if (!error) return isOurs(exe.filename().string());
  // Another user's process hides its program; its name is still told.
  Fd comm(::open((proc + "/comm").c_str(), O_RDONLY | O_CLOEXEC));
  char name[32] = {};
  const ssize_t n = comm.valid() ? ::read(comm.get(), name, sizeof name - 1) : -1;
  if (n <= 0) return false;
  std::string_view text(name, static_cast<std::size_t>(n));
  if (text.ends_with('\n')) text.remove_suffix(1);
  return isOurs(text);
}

std::unique_ptr<DataFolderLock> DataFolderLock::lockForWriting(const std::filesystem::path& dataDir,
                                                               std::string& error) {
  const auto until = std::chrono::steady_clock::now() + kWriteWait;
  auto pause = std::chrono::milliseconds(1);
  for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
    bool openToOthers = false;
    Fd fd = openLockFile(dataDir, openToOthers, error);
    if (!fd.valid()) return nullptr;
    // As SQLite waits for a busy file: the other writer is done within a file write. A writer never
    // replaces the file: the run's lock, this client's or another's, is on it.
    while (!lockByte(fd.get(), kWriteByte)) {
      const int lockError = errno;
      if (!isHeldElsewhere(lockError)) {
        error = (dataDir / kFileName).string() + " cannot be locked: " + systemMessage(lockError);
        return nullptr;
      }
      if (std::chrono::steady_clock::now() >= until) {
        error = "another writer has held " + (dataDir / kFileName).string() + " for too long";
        return nullptr;
      }
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    // A lock on a file the name no longer leads to keeps nobody out.
    if (!isNamed(dataDir, fd.get())) continue;
    if (openToOthers) {
      [[maybe_unused]] int narrowed = ::fchmod(fd.get(), 0600);
    }
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(std::move(fd)));
  }
  error = (dataDir / kFileName).string() + " keeps being replaced";
  return nullptr;
}

}  // namespace store
