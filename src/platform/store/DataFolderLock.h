#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/store/StoreFiles.h"

namespace store {

// Advisory locks on one file of the data folder, as databases and browser profiles keep them. The kernel
// drops them when their descriptor closes, however the process ends, so no stale lock outlives a crash.
// Two kinds, on separate bytes of the file so that neither waits for the other:
// - the run's lock: one client per data folder, held from the start to the end of the run; the holder's
//   process id is written into the file, so a second client can say whose run it is;
// - a store's write lock: held for one read, change and write of a store file, so that two writers (two
//   store objects, or a client and a tool) never write back what the other changed meanwhile.
// The locks are open file description locks: two objects of one process exclude each other as two
// processes do.
class DataFolderLock {
 public:
  static constexpr const char* kFileName = "qinglan.lock";

  struct Claim {
    std::unique_ptr<DataFolderLock> lock;
    // Whether another run holds the folder.
    bool isHeld = false;
    // That run's process id, only when the file names one that is alive and a qinglan: a file of a run
    // long gone, or a lock held by something else, names nobody worth ending.
    std::optional<pid_t> heldBy;
    // Why the lock could not be taken, when it is neither taken nor held by another run.
    std::string error;
    bool ok() const { return lock != nullptr; }
  };
  // Takes the run's lock without waiting. A lock file others could open (and so hold a lock on for good)
  // or with more than one name (whose other name would get the process id) is first replaced by a new
  // owner-only file; the lock taken is always on the file the name leads to once it is taken, so two
  // clients racing that replacement never both get in.
  static Claim claimForRun(const std::filesystem::path& dataDir);

  // Whether `pid` is a live process of this program (the headless or the window one).
  static bool isLiveQinglan(pid_t pid);

  // Takes a store's write lock, waiting for another writer at most a few seconds; null (with `error`) when
  // it cannot be had.
  static std::unique_ptr<DataFolderLock> lockForWriting(const std::filesystem::path& dataDir,
                                                        std::string& error);

  ~DataFolderLock() = default;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

 private:
  explicit DataFolderLock(Fd fd) : fd_(std::move(fd)) {}
  Fd fd_;
};

}  // namespace store
