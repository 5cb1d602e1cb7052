#pragma once

#include <filesystem>
#include <string>

#include "platform/store/StoreFiles.h"

namespace store {

// The data folder found at start: walked from the root part by part, each folder checked before anything
// in it is used or made, so another user can neither choose nor swap the folder the client ends up in.
class DataFolderWalk {
 public:
  struct Made {
    std::filesystem::path path;  // the real folder, no link on the way
    std::string error;           // why there is none; empty when there is
    Fd folder{-1};               // the folder as checked, open for reading
    bool ok() const { return error.empty(); }
  };
  // The folder `dataDir` as given, checked part by part from the root (a relative path from the current
  // folder) and opened without ever following a link the check has not allowed, with any missing parts made
  // owner-only after the parts above them passed; its real path. A link is followed only when it is the
  // user's or root's and the folder holding it is closed to others' writing, or when it is the user's own
  // (as the kernel's protected links rule allows in a sticky folder); a folder on the way must be the user's
  // or root's and, when others can write it, sticky. An error, and nothing made, when it is no folder, the
  // user cannot enter or write it, it is not the user's, or another user (group or world) can write in it:
  // what they put there meanwhile cannot be known, so it is never narrowed; the error tells the `chmod`
  // that mends it.
  static Made make(const std::filesystem::path& dataDir);
  // The same check of an existing folder, making nothing; with `ownerOnly` the folder must also be closed to
  // group and others altogether (a runtime folder).
  static Made openExisting(const std::filesystem::path& dir, bool ownerOnly);

  // Why the start cannot go on without /proc, which holds the checked folder open for the whole run (the
  // stores and the web engine open it through /proc/<pid>/fd); empty when `procSelfFd` is there.
  static std::string procProblem(const std::filesystem::path& procSelfFd = "/proc/self/fd");
};

}  // namespace store
