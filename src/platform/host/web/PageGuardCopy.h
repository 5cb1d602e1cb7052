#pragma once

#include <sys/stat.h>

#include <string>

namespace host {

// The guard the page processes load: a copy made once, at the engine's start, in a new folder that only
// the user can write, so that the one beside the module removed, updated or rebuilt in place never
// reaches a page process started later. Both go with the program.
struct GuardCopy {
  // The guard beside the module, as the warnings name it.
  std::string original;
  // The copy's folder, empty when there is none, and why.
  std::string folder;
  std::string problem;
  int folderFd = -1;
  struct stat folderAsMade {};
  struct stat fileAsMade {};

  GuardCopy() = default;
  GuardCopy(const GuardCopy&) = delete;
  GuardCopy& operator=(const GuardCopy&) = delete;
  ~GuardCopy();

  // Whether the copy is still the file made at the start, in its folder: a page process that starts now
  // takes the guard.
  bool intact() const;

  static bool sameFile(const struct stat& a, const struct stat& b);
};

// Copies the guard at `copy.original` into a new folder of its own, in the user's runtime folder or else
// beside the engine's data folder `engineData`; false, with the problem, when it cannot.
bool copyGuard(GuardCopy& copy, const std::string& engineData);

}  // namespace host
