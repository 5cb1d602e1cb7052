#include "platform/store/DataFolderLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>

namespace store {
namespace {

// The run's lock and the writers' lock sit on bytes of their own, past nothing the file holds but the id.
constexpr off_t kRunByte = 0;
constexpr off_t kWriteByte = 1;

// A writer holds its lock for one file write; past this, the one holding it is taken to be stuck.
constexpr auto kWriteWait = std::chrono::seconds(5);
// The holder writes its id just after it takes the lock; a reader that came in between waits this long.
constexpr auto kIdWait = std::chrono::milliseconds(200);

std::string systemMessage(int error) {
  return std::generic_category().message(error);
}

Fd openLockFile(const std::filesystem::path& dataDir, std::string& error) {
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
  if ((st.st_mode & 077) != 0) ::fchmod(fd.get(), st.st_mode & 0600);
  return fd;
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

}  // namespace

DataFolderLock::Claim DataFolderLock::claimForRun(const std::filesystem::path& dataDir) {
  Claim claim;
  Fd fd = openLockFile(dataDir, claim.error);
  if (!fd.valid()) return claim;
  if (!lockByte(fd.get(), kRunByte)) {
    if (!isHeldElsewhere(errno)) {
      claim.error = (dataDir / kFileName).string() + " cannot be locked: " + systemMessage(errno);
      return claim;
    }
    const auto until = std::chrono::steady_clock::now() + kIdWait;
    pid_t id = writtenId(fd.get());
    while (id == 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      id = writtenId(fd.get());
    }
    claim.heldBy = id;
    return claim;
  }
  // One write, so a reader sees the old id or the new one; the old one's longer tail is cut after it.
  const std::string id = std::to_string(::getpid()) + "\n";
  if (::pwrite(fd.get(), id.data(), id.size(), 0) == static_cast<ssize_t>(id.size())) {
    [[maybe_unused]] int cut = ::ftruncate(fd.get(), static_cast<off_t>(id.size()));
  }
  claim.lock.reset(new DataFolderLock(std::move(fd)));
  return claim;
}

std::unique_ptr<DataFolderLock> DataFolderLock::lockForWriting(const std::filesystem::path& dataDir,
                                                               std::string& error) {
  Fd fd = openLockFile(dataDir, error);
  if (!fd.valid()) return nullptr;
  const auto until = std::chrono::steady_clock::now() + kWriteWait;
  auto pause = std::chrono::milliseconds(1);
  // As SQLite waits for a busy file: the other writer is done within a file write.
  while (!lockByte(fd.get(), kWriteByte)) {
    if (!isHeldElsewhere(errno)) {
      error = (dataDir / kFileName).string() + " cannot be locked: " + systemMessage(errno);
      return nullptr;
    }
    if (std::chrono::steady_clock::now() >= until) {
      error = "another writer has held " + (dataDir / kFileName).string() + " for too long";
      return nullptr;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  return std::unique_ptr<DataFolderLock>(new DataFolderLock(std::move(fd)));
}

}  // namespace store
