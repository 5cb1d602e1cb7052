#pragma once

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// File chores shared by the stores. Nothing here throws; failures are values.
namespace store {

// What the stores add to a file's name for a damaged copy moved aside ("<file>.corrupt-<UTC time>") and
// for the new contents before they replace the file ("<file>.tmp-<random>").
constexpr const char* kDamagedCopyMarker = ".corrupt-";
constexpr const char* kTempMarker = ".tmp-";

// Closes a descriptor on every path out of a function.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closing can report a delayed write error, so callers that wrote check it.
  bool close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }
  // Hands the descriptor to an owner that closes it itself (fdopendir).
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Makes `dir` and any missing parents, each owner-only; an existing folder is left as its owner set it.
bool ensurePrivateDirectory(const std::filesystem::path& dir);

// Renames `file` to "<file>.corrupt-<UTC time>" (a counter is added when that name is taken) and gives
// the new path. The old bytes are never deleted: a store that cannot use its file keeps it for a person
// to look at.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file);

// The whole contents of a regular file; nullopt when it is missing, not a regular file or unreadable.
// Symbolic links are not followed, and a named pipe or device never blocks the call.
std::optional<std::string> readWholeFile(const std::filesystem::path& file);

// Replaces `file` so that a reader sees the old or the new contents, never a mix, even across a power
// loss: an owner-only temp file beside it, fsync, rename, fsync of the folder.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

enum class CreateResult { kCreated, kExists, kFailed };

// Creates `file` owner-only with `bytes` only if nothing is at that path (O_EXCL), so two starts racing
// for it cannot both win.
CreateResult createExclusiveFile(const std::filesystem::path& file, std::string_view bytes);

enum class FileKind { kMissing, kRegular, kOther };

// What is at `file`, links not followed: a link, pipe, socket, device or folder is kOther.
FileKind kindOf(const std::filesystem::path& file);

// Narrows a file's mode to owner read and write when group or others have any access; true when it
// was narrowed.
bool restrictToOwner(const std::filesystem::path& file);

}  // namespace store
