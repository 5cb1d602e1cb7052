#include "platform/store/StoreFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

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

}  // namespace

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

std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file) {
  const std::string base = file.string() + kDamagedCopyMarker + utcStamp();
  for (int attempt = 1; attempt < 1000; ++attempt) {
    std::filesystem::path target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    if (renameNoReplace(file, target)) {
      syncDirectory(file.parent_path());
      return target;
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
  // Without O_NONBLOCK a named pipe put in the file's place would hold the start in open() for good.
  Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string bytes;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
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
  if (!fd.valid()) return errno == EEXIST ? CreateResult::kExists : CreateResult::kFailed;
  bool ok = writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  ok = fd.close() && ok;
  if (!ok) {
    // A short file would later be taken for a damaged one; better no file than a wrong one.
    ::unlink(file.c_str());
    return CreateResult::kFailed;
  }
  syncDirectory(file.parent_path());
  return CreateResult::kCreated;
}

FileKind kindOf(const std::filesystem::path& file) {
  struct stat st;
  if (::lstat(file.c_str(), &st) != 0) return errno == ENOENT ? FileKind::kMissing : FileKind::kOther;
  return S_ISREG(st.st_mode) ? FileKind::kRegular : FileKind::kOther;
}

bool restrictToOwner(const std::filesystem::path& file) {
  struct stat st;
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if ((st.st_mode & 077) == 0) return false;
  return ::chmod(file.c_str(), st.st_mode & 0600) == 0;
}

}  // namespace store
