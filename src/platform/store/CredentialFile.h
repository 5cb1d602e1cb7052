#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/store/CredentialSealing.h"
#include "platform/store/StoreFiles.h"

namespace store {

// The credentials file of a data folder as the store last read or wrote it. Every change is a read,
// change and write under the data folder's write lock, so what another writer (another client, another
// store object) changed meanwhile is never written over. Not thread-safe: its store serialises the calls.
class CredentialFile {
 public:
  static constexpr const char* kFileName = "credentials.db";

  // How a read deals with a file that is no credentials file.
  enum class Reading {
    // Left as it is and read as empty, `unread` saying why (a start never writes over what it cannot
    // read); a file open to others narrowed.
    atOpen,
    // Moved aside: the write that follows starts a fresh file. A file this run could not read at its
    // start is left as it is instead, and read as empty.
    underLock,
    look,  // read as empty: only a writer, under the lock, moves a file
  };
  enum class Outcome { written, unchanged, failed };

  // An empty `dir` keeps the contents in memory only.
  explicit CredentialFile(std::filesystem::path dir) : dir_(std::move(dir)) {}

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path path() const { return dir_ / kFileName; }
  bool inMemory() const { return dir_.empty(); }
  const CredentialContents& contents() const { return contents_; }

  // Why the file found at the start could not be read ("it is a link", "it is damaged", ...); empty when
  // it was read or there was none.
  const std::string& unread() const { return unread_; }

  // False once the file can neither be read nor moved aside: writing would replace what nobody read.
  bool writable() const { return writable_; }
  void markUnwritable() { writable_ = false; }

  // Reads the contents as the file holds them now.
  void read(Reading reading);
  // Whether the name now holds another file than the one last read or written (or one was added or
  // taken away): another writer changed the items since. A write of this process is seen at once; on the
  // main loop's thread another process's write is looked for once per turn of the loop, off it at every
  // call.
  bool changedSinceSeen();

  // Applies `change` to the contents as the file holds them now, under the folder's write lock, and writes
  // the result; `change` gives false when it changed nothing. `name` and `what` word the warning. `reread`
  // is called when the file was read anew (what was opened from the old contents is stale then).
  Outcome rewrite(std::string_view name, const char* what,
                  const std::function<bool(CredentialContents&)>& change,
                  const std::function<void()>& reread);

  // Writes `next` whole; the caller holds the folder's write lock.
  bool replace(CredentialContents next);

  // The folder's id and where its key lives, as this run placed the key: every later write records
  // them, whatever an earlier file said. Not set in a run that keeps its texts for itself only, whose
  // writes keep the file's own record.
  void setRecord(std::string folderId, KeyHome home) {
    recordId_ = std::move(folderId);
    recordHome_ = home;
  }

  // The next rewrite first keeps the items of the file's own id aside under that id (the record names
  // another one), before its change: a person's first store under a key the start did not have.
  void keepItemsAsideAtNextWrite() { keepAside_ = true; }

  // Moves the file aside, never deleting it, in case its key turns up; `lost` grows by what was done.
  // False when it could not be moved: nothing can be stored then.
  bool setAside(std::string& lost);

 private:
  void noteWritten();
  // Moves `next`'s items aside under its id where the record names another; whether it did.
  bool keepItemsAside(CredentialContents& next) const;

  std::filesystem::path dir_;
  CredentialContents contents_;
  // The file as last read or written, held open so that its inode is not given to another file while a
  // look compares it with what the name holds now. Invalid when there was none.
  Fd seen_{-1};
  struct stat seenState_ {};
  bool writable_ = true;
  std::string unread_;
  // The last read found a file it could not read and left it in place.
  bool leftUnread_ = false;
  // The turn of the main loop, and the count of this process's writes, at the last look at the file.
  bool looked_ = false;
  std::uint64_t lookedTurn_ = 0;
  std::uint64_t lookedWrites_ = 0;
  std::string recordId_;
  KeyHome recordHome_ = KeyHome::unknown;
  bool keepAside_ = false;
};

// An item's key as warnings name it; never its text.
std::string quotedItemName(std::string_view name);

}  // namespace store
