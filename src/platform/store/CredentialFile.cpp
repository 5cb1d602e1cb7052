/*
 * Keeps the contents of a credentials file in memory and in step with the file on disk, which
 * other store objects and processes may write too. rewrite is the way to change it: it takes the
 * data folder's lock, reads the file again, applies the change to a copy and hands that to
 * replace, which writes the file before it updates memory. read and noteWritten record the state
 * of the file last seen, and changedSinceSeen compares the disk with that record. Once writable_
 * is false, rewrite stores nothing.
 */
#include "platform/store/CredentialFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/store/DataFolderLock.h"

namespace store {
namespace {

// Writes of any credentials file by this process, so that every store object sees another's write at once.
std::atomic<std::uint64_t> writesInProcess{0};

// Does not follow links, so a link with no target is still present and goes on to be read and
// explained, not taken for an empty store.
bool isPresent(const std::filesystem::path& file) {
  struct stat st;
  return ::lstat(file.c_str(), &st) == 0;
}

// A replaced file differs in its inode. One edited in place to the same size still differs in its
// times, which are compared to the nanosecond.
bool sameFileState(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Why a credentials file that did not parse could not be read, in a few words.
std::string whyUnread(const std::filesystem::path& file) {
  // The order matters: links and special files are ruled out before the size is judged, and damage
  // is the answer left once the file could be opened.
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return "it cannot be looked at: " + std::string(std::strerror(errno));
  if (S_ISLNK(st.st_mode)) return "it is a link";
  if (!S_ISREG(st.st_mode)) return "it is no regular file";
  if (static_cast<std::uintmax_t>(st.st_size) > kMostStoreFileBytes) return "it is larger than any store";
  // Non-blocking, so that the open does not hang if a pipe has taken the file's place since the
  // check above.
  Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return "it cannot be opened: " + std::string(std::strerror(errno));
  return "it is damaged";
}

}  // namespace

std::string quotedItemName(std::string_view name) {
  return "\"" + std::string(name) + "\"";
}

void CredentialFile::read(Reading reading) {
  // Everything is reset first, so a missing file reads as an empty store, and its later appearance
  // counts as a change.
  contents_ = {};
  seen_ = Fd(-1);
  leftUnread_ = false;
  const auto file = path();
  if (!isPresent(file)) return;
  Fd opened(-1);
  auto bytes = readWholeFile(file, opened);
  auto parsed = bytes ? parseCredentials(*bytes) : std::nullopt;
  if (parsed) {
    contents_ = std::move(*parsed);
    // The state is taken from the descriptor that was read, so it fits these bytes even if the
    // path was replaced meanwhile. Keeping the descriptor open also stops the inode number from
    // being reused for a new file.
    if (::fstat(opened.get(), &seenState_) == 0) seen_ = std::move(opened);
    if (reading == Reading::atOpen && restrictToOwner(file))
      base::logWarning("credentials: " + file.string() + " was open to others; made it owner-only");
    return;
  }
  if (reading == Reading::atOpen) {
    // At open a file that does not parse is left in place with the reason noted; a filled unread_
    // later keeps it from being moved or overwritten.
    unread_ = whyUnread(file);
    return;
  }
  leftUnread_ = true;
  // The file is moved aside only on a read under the lock, and only when unread_ is empty. A mere
  // look changes nothing on disk.
  if (reading == Reading::look || !unread_.empty()) return;
  auto moved = moveAside(file);
  if (!moved) {
    writable_ = false;
    base::logWarning("credentials: " + file.string() +
                     " is not a credential store and could not be moved aside; nothing can be stored");
    return;
  }
  base::logWarning("credentials: " + file.string() + " is not a credential store; moved it to " +
                   moved->string() + " and started empty");
}

bool CredentialFile::changedSinceSeen() {
  // Every request signs with the token, and a look at the file per signature cost as much as the rest of
  // the signing: within one turn of the main loop, another process's write is as good as not yet made.
  auto& loop = base::RunLoop::main();
  // The acquire pairs with the release in replace. The counter is shared by the whole process, so
  // a write through another store object also ends the shortcut below.
  const std::uint64_t writes = writesInProcess.load(std::memory_order_acquire);
  if (loop.isCurrentThread()) {
    const std::uint64_t turn = loop.callbacksRun();
    // Fifty calls in one turn with no write between them look at the file once. A change is
    // therefore reported once in a turn, and the caller has to act on that answer. Other threads
    // skip the shortcut and look each time.
    if (looked_ && turn == lookedTurn_ && writes == lookedWrites_) return false;
    looked_ = true;
    lookedTurn_ = turn;
    lookedWrites_ = writes;
  }
  struct stat now {};
  const bool present = ::lstat(path().c_str(), &now) == 0;
  // No file was seen last time, so the only possible change is that one is there now.
  if (!seen_.valid()) return present;
  return !present || !sameFileState(now, seenState_);
}

// Records the file just written as seen, so that the store does not take its own write for
// another's. If that fails, seen_ is left invalid and the next look reports a change, which costs
// only another read.
void CredentialFile::noteWritten() {
  Fd fd(::open(path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.valid() && ::fstat(fd.get(), &seenState_) == 0) {
    seen_ = std::move(fd);
  } else {
    seen_ = Fd(-1);
  }
}

bool CredentialFile::replace(CredentialContents next) {
  // While the home of the key is unknown, the id and home already in the contents are kept.
  if (recordHome_ != KeyHome::unknown) {
    next.folderId = recordId_;
    next.keyHome = recordHome_;
  }
  if (!inMemory()) {
    auto bytes = serializeCredentials(next);
    // The file is written before contents_ changes, so after a failure memory still holds the old
    // contents.
    if (!bytes || !writeFileAtomically(path(), *bytes)) return false;
  }
  contents_ = std::move(next);
  if (!inMemory()) {
    noteWritten();
    writesInProcess.fetch_add(1, std::memory_order_release);
  }
  return true;
}

CredentialFile::Outcome CredentialFile::rewrite(std::string_view name, const char* what,
                                                const std::function<bool(CredentialContents&)>& change,
                                                const std::function<void()>& reread) {
  const auto cannot = [&](const std::string& why) {
    base::logWarning(std::string("credentials: could not ") + what + " " + quotedItemName(name) + ": " + why);
    return Outcome::failed;
  };
  if (!writable_) {
    // The change is tried on a copy only to learn whether it would do anything: a request with no
    // effect is unchanged, not failed.
    CredentialContents next = contents_;
    if (!change(next)) return Outcome::unchanged;
    return cannot("the store has no usable file");
  }
  // Held until the function returns, so no other holder of the lock can write between the read,
  // the change and the write.
  std::unique_ptr<DataFolderLock> lock;
  if (!inMemory()) {
    std::string error;
    lock = DataFolderLock::lockForWriting(dir_, error);
    if (!lock) return cannot(error);
    reread();
    read(Reading::underLock);
    if (!writable_) return cannot("the store has no usable file");
  }
  CredentialContents next = contents_;
  // Runs before the change, so that new items go into the emptied list and not among those being
  // put aside.
  const bool keepingAside = keepAside_ && keepItemsAside(next);
  // The change runs in either case; items put aside are reason enough to write even when it
  // altered nothing.
  if (!change(next) && !keepingAside) return Outcome::unchanged;
  if (leftUnread_ && !unread_.empty())
    return cannot(path().string() + " could not be read and is left as it is");
  if (!replace(std::move(next))) return cannot("the file could not be written");
  // Cleared only after a successful write, so a failed one tries again next time.
  keepAside_ = false;
  return Outcome::written;
}

bool CredentialFile::keepItemsAside(CredentialContents& next) const {
  // Nothing to do without items, when they already belong to this folder's id, or when they have
  // no id to be filed under.
  if (next.items.empty() || next.folderId == recordId_ || next.folderId.empty()) return false;
  // The same id kept aside earlier (a file put back) is the same folder's: the newer items take its place.
  std::erase_if(next.aside, [&](const AsideItems& group) { return group.folderId == next.folderId; });
  // New groups go in at the front, so the last is the oldest. With a bound of 3 and groups C, B,
  // A, adding D drops A and leaves D, C, B.
  if (next.aside.size() >= kMostAsideGroups) {
    base::logWarning("credentials: " + std::to_string(next.aside.back().items.size()) +
                     " items kept aside in " + path().string() +
                     " the longest are dropped, for a newer group");
    next.aside.pop_back();
  }
  const std::size_t count = next.items.size();
  next.aside.insert(next.aside.begin(), AsideItems{next.folderId, next.keyHome, std::move(next.items)});
  // A moved-from list has no promised contents, so it is emptied explicitly.
  next.items.clear();
  base::logInfo("credentials: the " + std::to_string(count) + " items of " + path().string() +
                " that no key here opens are kept aside under their own id");
  return true;
}

bool CredentialFile::setAside(std::string& lost) {
  // With no items there is nothing to move, and the answer is just whether the store can be
  // written.
  if (contents_.items.empty() || !writable_) return writable_;
  auto moved = moveAside(path());
  if (!moved) {
    writable_ = false;
    base::logWarning("credentials: " + lost + " and " + path().string() +
                     " could not be moved aside; nothing can be stored");
    return false;
  }
  // The caller's text is added to, not replaced, so several losses can be told in one message.
  if (!lost.empty()) lost += "; ";
  lost += "the " + std::to_string(contents_.items.size()) +
          " stored items can no longer be opened and read " + "as absent (moved " + path().string() + " to " +
          moved->string() + ")";
  contents_.items.clear();
  // The file seen is no longer at the path. With none seen and none there, changedSinceSeen
  // reports no change.
  seen_ = Fd(-1);
  return true;
}

}  // namespace store
