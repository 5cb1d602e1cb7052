#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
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
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.release();
    }
    return *this;
  }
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

// The current UTC time as the damaged copies' names give it ("20240101T000000Z").
std::string utcStampText();

// Makes `dir` and any missing parents, each owner-only; an existing folder is left as its owner set it.
bool ensurePrivateDirectory(const std::filesystem::path& dir);

// Renames `file` to "<file>.corrupt-<UTC time>" (a counter is added when that name is taken) and gives
// the new path. The old bytes are never deleted: a store that cannot use its file keeps it for a person
// to look at, owner-only (a link stays as it is).
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file);

// A store file larger than this is damaged: what the stores keep (a few sealed items, a key) is far
// smaller, and nothing put in a store's place is read into memory whole.
inline constexpr std::size_t kMostStoreFileBytes = 4 * 1024 * 1024;

// The whole contents of a regular file; nullopt when it is missing, not a regular file, unreadable or
// larger than kMostStoreFileBytes. Symbolic links are not followed, and a named pipe or device never
// blocks the call.
std::optional<std::string> readWholeFile(const std::filesystem::path& file);
// The same, keeping the file open in `opened` (when it was read), so the caller can later tell whether the
// name still holds this file: while it is open its inode is not given to another.
std::optional<std::string> readWholeFile(const std::filesystem::path& file, Fd& opened);

// Replaces `file` so that a reader sees the old or the new contents, never a mix, even across a power
// loss: an owner-only temp file beside it, fsync, rename, fsync of the folder.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

enum class CreateResult { created, exists, failed };

// Creates `file` owner-only with `bytes` only if nothing is at that path (O_EXCL), so two starts racing
// for it cannot both win.
CreateResult createExclusiveFile(const std::filesystem::path& file, std::string_view bytes);

enum class FileKind { missing, regular, other };

// What is at `file`, links not followed: a link, pipe, socket, device or folder is `other`.
FileKind kindOf(const std::filesystem::path& file);

// Narrows a regular file's mode to owner read and write when group or others have any access and it is the
// user's own; true when it was narrowed. A link is not followed.
bool restrictToOwner(const std::filesystem::path& file);

// The owner of what is at `path` (links not followed) when it is not the running user; nullopt when it is
// the user's or nothing is there. A store another user made is never read, written or narrowed.
std::optional<uid_t> otherUsersOwner(const std::filesystem::path& path);

// A folder of the user's opened beneath a trusted one: every part of `within` is opened without following
// a link and must be a folder of the running user. `problem` says why there is none ("… is a link",
// "… belongs to another user", "… is not a folder", or the system's word), naming the part.
struct OwnFolder {
  Fd fd{-1};
  std::string problem;
  bool missing = false;  // a part is not there (and was not to be made)
  bool ok() const { return fd.valid(); }
};
// With `create`, missing parts are made owner-only.
OwnFolder openOwnFolder(const std::filesystem::path& base, const std::filesystem::path& within, bool create);
// The folder `name` of the open folder opened as above; `shown` is its path for the problem's words.
OwnFolder openOwnFolderAt(int folderFd, const std::string& name, const std::filesystem::path& shown,
                          bool create);
// The folder `path` itself opened as above: its last part must be the user's folder and no link; the
// folders above it are taken as they are.
OwnFolder openOwnFolder(const std::filesystem::path& path);

// Calls `each(name)` for the entries of the open folder but "." and "..", until it gives false; false
// when the listing stopped early.
bool forEachEntry(int folderFd, const std::function<bool(const char* name)>& each);

// Removes the entry `name` of the open folder and, when it is a folder of the user's, what it holds,
// deepest first, each failure passed over so the rest still goes. A link is removed itself, never what it
// points to; a folder of another user is left. The walk is bounded in depth and in entries.
void removeEntryAt(int folderFd, const char* name);
// Removes every entry of the open folder as `removeEntryAt` does; the folder itself stays, and so does
// the folder named `emptiedOnly` (when given, and a folder of the user's), which is only emptied.
void removeEntriesAt(int folderFd, const char* emptiedOnly = nullptr);
// What one bounded go of a removal did: how many entries went, and whether it reached every entry (what is
// left then cannot be removed: another user's folder, one past the depth bound), or stopped at its
// allowance with entries it did not visit.
struct RemovalStep {
  std::size_t removed = 0;
  bool reachedAll = true;
};
// The same removal visiting at most `budget` entries, so a very large folder is emptied in steps that each
// take a bounded time; the next step starts over from what is left.
RemovalStep removeEntriesAt(int folderFd, const char* emptiedOnly, std::size_t budget);

// The sizes of the entries below an open folder, summed without overflow (at most the largest int64), and
// how many there are; `complete` is false when the walk's bounds left some unvisited.
struct EntriesMeasure {
  std::int64_t bytes = 0;
  std::size_t entries = 0;
  bool complete = true;
};
// Files and folders alike count, a link as itself (never followed); in the folder named `foldersUncounted`
// (when given) only what is no folder counts, not that folder nor those in it. The walk is bounded as the
// removal's.
EntriesMeasure measureEntriesAt(int folderFd, const char* foldersUncounted = nullptr);
// The bytes of that measure, every folder counted.
std::int64_t sizeOfEntriesAt(int folderFd);

}  // namespace store
