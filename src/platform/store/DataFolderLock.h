#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/store/StoreFiles.h"

namespace store {

// Advisory locks on the data folder and one file of it, as databases and browser profiles keep them. The
// kernel drops them when their descriptor closes, however the process ends, so no stale lock outlives a
// crash.
// - the run's lock: one client per data folder, held from the start to the end of the run, on the folder
//   itself (a copy, rename or removal of the lock file cannot take that away) and on a byte of the lock
//   file, the visible sign, into which the holder's process id is written;
// - a store's write lock: held for one read, change and write of a store file, on another byte of the file,
//   so that two writers (two store objects, or a client and a tool) never write back what the other
//   changed meanwhile, and neither waits for the run's lock.
// The locks are open file description locks: two objects of one process exclude each other as two
// processes do.
class DataFolderLock {
 public:
  static constexpr const char* kFileName = "qinglan.lock";

  struct Claim {
    std::unique_ptr<DataFolderLock> lock;
    // Whether another run holds the folder.
    bool isHeld = false;
    // That run's process id, only when it is alive and a qinglan: the holder of the folder's lock as the
    // kernel's list of locks tells it, else the id the file holds. A file of a run long gone, or a lock
    // held by something else, names nobody worth ending.
    std::optional<pid_t> heldBy;
    // Why the lock could not be taken, when it is neither taken nor held by another run.
    std::string error;
    bool ok() const { return lock != nullptr; }
  };
  // Takes the run's lock without waiting: first the folder's, then the file's. The lock is always tried
  // first: a file a live client holds is never replaced, whatever its names and mode.
  // clang-format off
  //
  // the folder's lock            | what happens
  // -----------------------------+------------------------------------------------------------------------
  // free                         | taken; then the lock file as below
  // held by a process of the     | refused: held, naming the holder where it is a live qinglan (the kernel's
  //   user's (a client), or one  | list of locks tells who, whatever became of the lock file: copied over,
  //   not to be told (outside    | replaced by a copy renamed over it, renamed or removed while it runs)
  //   this process's view)       |
  // held by another user's       | let be (whoever could once open the folder may hold it for good), with
  //   process                    | a warning naming it: the lock file alone keeps one client in, as below
  //
  // lock file                    | its run byte               | what happens
  // -----------------------------+----------------------------+------------------------------------------
  // missing                      | -                          | made owner-only, locked: in
  // the user's, owner-only       | free                       | locked: in (other names of it are the
  //                              |                            | user's own doing, as a hard link or
  //                              |                            | `cp -al` makes)
  // the user's, owner-only       | write-locked (a client)    | refused: held, naming the client where it
  //                              |                            | is a live qinglan
  // the user's, open to others   | free                       | locked, then a new owner-only file, locked
  //                              |                            | before it has the name, takes it: in
  //                              |                            | (whoever opened the old one may keep it
  //                              |                            | open for good)
  // the user's, open to others   | write-locked (a client)    | refused: held, the file left as it is
  // the user's, any mode         | read-locked (no client     | replaced as above under the replacements'
  //                              | takes one: someone who     | turn, only while the name still leads to
  //                              | could open it, for good)   | it: in
  // another user's               | -                          | not used: the start ends, naming it
  // no regular file              | -                          | not used: the start ends, naming it
  // replaced meanwhile           | -                          | opened again (at most 16 times)
  //
  // clang-format on
  // The replacements' turn (`qinglan.lock.tmp-replacing`, a lock on it) is held for one replacement and
  // removed by its holder before it lets go. A turn file found open to others, with another name or
  // read-locked is removed and a new one made, never waited for; one a replacer holds is waited for at
  // most 2 seconds. Every client checks, holding its lock, that the name leads to the file it holds.
  static Claim claimForRun(const std::filesystem::path& dataDir);

  // Whether `pid` is a live process of this program (the headless or the window one).
  static bool isLiveQinglan(pid_t pid);

  // Takes a store's write lock, waiting for another writer at most a few seconds; null (with `error`) when
  // it cannot be had. A writer never replaces the lock file (a run's lock is on it); one open to others is
  // narrowed to owner-only.
  static std::unique_ptr<DataFolderLock> lockForWriting(const std::filesystem::path& dataDir,
                                                        std::string& error);

  ~DataFolderLock() = default;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

 private:
  explicit DataFolderLock(Fd fd, Fd folder = Fd(-1)) : folder_(std::move(folder)), fd_(std::move(fd)) {}
  // The run's lock on the folder itself (none for a writer, or where another user holds it), let go
  // after the file's, so that the next client never finds the folder free and the file still held.
  Fd folder_;
  Fd fd_;
};

}  // namespace store
