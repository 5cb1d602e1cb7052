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
  // Takes the run's lock without waiting. The lock is always tried first: a file a live client holds is
  // never replaced, whatever its names and mode.
  //
  // clang-format off
  // lock file                    | its run byte               | what happens
  // -----------------------------+----------------------------+------------------------------------------------
  // missing                      | -                          | made owner-only, locked: in
  // the user's, owner-only       | free                       | locked: in (other names of it are the user's
  //                              |                            | own doing, as a hard link or `cp -al` makes)
  // the user's, owner-only       | write-locked (a client)    | refused: held, naming the client where it is
  //                              |                            | a live qinglan
  // the user's, open to others   | free                       | locked, then a new owner-only file, locked
  //                              |                            | before it has the name, takes it: in (whoever
  //                              |                            | opened the old one may keep it open for good)
  // the user's, open to others   | write-locked (a client)    | refused: held, the file left as it is
  // the user's, any mode         | read-locked (no client     | replaced as above under the replacements'
  //                              | takes one: someone who     | turn, only while the name still leads to it:
  //                              | could open it, for good)   | in
  // another user's               | -                          | not used: the start ends, naming it
  // no regular file              | -                          | not used: the start ends, naming it
  // replaced meanwhile           | -                          | opened again (at most 16 times)
  // clang-format on
  //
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
  explicit DataFolderLock(Fd fd) : fd_(std::move(fd)) {}
  Fd fd_;
};

}  // namespace store
