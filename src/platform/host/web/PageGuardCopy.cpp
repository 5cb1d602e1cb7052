#include "platform/host/web/PageGuardCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/host/web/WebKitExtension.h"
#include "platform/store/DataFolder.h"
#include "platform/store/DataFolderAudit.h"

namespace host {

GuardCopy::~GuardCopy() {
  if (folderFd < 0) return;
  ::unlinkat(folderFd, kWebKitExtensionFile, 0);
  ::close(folderFd);
  ::rmdir(folder.c_str());
}

bool GuardCopy::intact() const {
  struct stat now {};
  if (folderFd < 0 || ::lstat(folder.c_str(), &now) != 0 || !sameFile(now, folderAsMade)) return false;
  return ::fstatat(folderFd, kWebKitExtensionFile, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
         sameFile(now, fileAsMade) && now.st_size == fileAsMade.st_size &&
         now.st_mtim.tv_sec == fileAsMade.st_mtim.tv_sec && now.st_mtim.tv_nsec == fileAsMade.st_mtim.tv_nsec;
}

bool GuardCopy::sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT);
}

namespace {

// Where the guard's copy goes: a folder no one but the user (and root) can change, checked as the data
// folder is, so no one can swap the copy's folder between its making and a page process's start. The
// user's runtime folder when it is the user's own and closed to others, else the data folder (the one
// holding the engine's folder); never the temporary folder. Empty, with the problem, when there is none.
std::filesystem::path privateBase(const std::string& data, std::string& problem) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string runtimeProblem = "XDG_RUNTIME_DIR is not set";
  if (runtime && runtime[0] == '/') {
    const auto checked = store::DataFolderWalk::openExisting(runtime, true);
    if (checked.ok()) return checked.path;
    runtimeProblem = "the runtime folder " + std::string(runtime) + " cannot be used: " + checked.error;
  } else if (runtime && *runtime) {
    runtimeProblem = "XDG_RUNTIME_DIR is not an absolute path";
  }
  if (!data.empty()) {
    const auto checked =
        store::DataFolderWalk::openExisting(std::filesystem::path(data).parent_path(), false);
    if (checked.ok()) return checked.path;
    problem = "has no folder of the user's own to be copied into (" + runtimeProblem +
              "; the data folder cannot be used: " + checked.error + ")";
    return {};
  }
  problem = "has no folder of the user's own to be copied into (" + runtimeProblem +
            ", and the engine has no data folder)";
  return {};
}

// The guard's bytes, read without following a link at its place; nothing when it is not a regular file.
std::optional<std::string> readGuard(const std::string& path, std::string& problem) {
  constexpr off_t kLargest = 64 * 1024 * 1024;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    problem = "is missing";
    return std::nullopt;
  }
  struct stat st {};
  std::optional<std::string> bytes;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargest) {
    problem = "is missing (not a file)";
  } else {
    bytes.emplace();
    char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 || bytes->size() + static_cast<std::size_t>(n) > static_cast<std::size_t>(kLargest)) {
        problem = "cannot be read";
        bytes.reset();
        break;
      }
      bytes->append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return bytes;
}

bool writeAll(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool copyGuard(GuardCopy& copy, const std::string& engineData) {
  const auto bytes = readGuard(copy.original, copy.problem);
  if (!bytes) return false;
  const auto base = privateBase(engineData, copy.problem);
  if (base.empty()) return false;
  // The process's id in the name tells a copy of a live run from one a crashed run left.
  std::string name = (base / (std::string(store::DataFolderAudit::kPageGuardFolderPrefix) +
                              std::to_string(::getpid()) + "-XXXXXX"))
                         .string();
  if (!::mkdtemp(name.data())) {
    copy.problem = std::string("cannot be copied (") + std::strerror(errno) + ")";
    return false;
  }
  copy.folder = name;
  copy.folderFd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  bool made = copy.folderFd >= 0 && ::fstat(copy.folderFd, &copy.folderAsMade) == 0 &&
              copy.folderAsMade.st_uid == ::geteuid() && (copy.folderAsMade.st_mode & 077) == 0;
  if (!made) {
    copy.problem = "cannot be copied (its folder " + name + " is not the user's own)";
  } else {
    const int out = ::openat(copy.folderFd, kWebKitExtensionFile,
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0500);
    made = out >= 0 && writeAll(out, *bytes) && ::fstat(out, &copy.fileAsMade) == 0;
    if (!made) copy.problem = std::string("cannot be copied (") + std::strerror(errno) + ")";
    if (out >= 0) ::close(out);
  }
  if (!made) {
    if (copy.folderFd >= 0) {
      ::unlinkat(copy.folderFd, kWebKitExtensionFile, 0);
      ::close(copy.folderFd);
      copy.folderFd = -1;
    }
    ::rmdir(name.c_str());
    copy.folder.clear();
  }
  return made;
}

}  // namespace host
