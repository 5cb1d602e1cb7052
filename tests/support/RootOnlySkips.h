#pragma once

// Every case allowed to skip in a CI run, with why: each needs a power of the user that a run may lack,
// and that no package can give. Root makes another user's files and links and plays other users; a
// user who is not root is needed where permissions must bite. A CI run as root (Debian's containers)
// skips only the last kind. A skip of a case whose power the run has is a fault, and fails where CI is
// set.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <iterator>

#include "support/Skip.h"

namespace support {

enum class RootOnly {
  anotherUsersEntry,
  anotherUsersLink,
  foreignGroupFolder,
  playAnotherUser,
  attachADisk,
  unreadableFile
};

struct RootOnlySkip {
  RootOnly which;
  bool needsRoot;  // false: the case needs a user who is not root
  const char* why;
};

inline constexpr RootOnlySkip kRootOnlySkips[] = {
    {RootOnly::anotherUsersEntry, true, "an entry of another user: only the superuser can give a file away"},
    {RootOnly::anotherUsersLink, true, "a link of another user: only the superuser can make one"},
    {RootOnly::foreignGroupFolder, true,
     "a folder of a group the user is not in: only the superuser can give it to that group"},
    {RootOnly::playAnotherUser, true, "a run as another user: only the superuser can take another user id"},
    {RootOnly::attachADisk, true,
     "a file system attached through loop devices: only the superuser can attach and mount one"},
    {RootOnly::unreadableFile, false, "a file its user cannot read: permissions do not stop the superuser"},
};

// One row per enumerator, in its order, so a case names its row and nothing else.
constexpr bool rootOnlyTableIsWhole() {
  for (std::size_t i = 0; i < std::size(kRootOnlySkips); ++i)
    if (static_cast<std::size_t>(kRootOnlySkips[i].which) != i) return false;
  return std::size(kRootOnlySkips) == static_cast<std::size_t>(RootOnly::unreadableFile) + 1;
}
static_assert(rootOnlyTableIsWhole(), "kRootOnlySkips needs one row per RootOnly, in order");

inline const RootOnlySkip& rootOnlySkip(RootOnly which) {
  return kRootOnlySkips[static_cast<std::size_t>(which)];
}

// The run has the power the case needs, so its skip hides a fault: a failure where CI is set.
inline bool rootOnlySkipUnexpected(RootOnly which) {
  return rootOnlySkip(which).needsRoot == (::geteuid() == 0);
}

inline ::testing::TestPartResult::Type rootOnlyOutcome(RootOnly which) {
  return rootOnlySkipUnexpected(which) && inCi() ? ::testing::TestPartResult::kFatalFailure
                                                 : ::testing::TestPartResult::kSkip;
}

inline const char* rootOnlyPrefix(RootOnly which) {
  if (!rootOnlySkipUnexpected(which)) return "";
  return ::geteuid() == 0 ? "the run is the superuser's, yet the case could not have its power"
                          : "the run is not the superuser's, as the case needs";
}

}  // namespace support

// Skips the case for want of the power `which` (a support::RootOnly) names, with the table's why; more
// may follow with `<<`. Only in a function that returns nothing.
#define QINGLAN_SKIP_ROOT_ONLY(which)                                            \
  return GTEST_MESSAGE_AT_(__FILE__, __LINE__, ::support::rootOnlyPrefix(which), \
                           ::support::rootOnlyOutcome(which))                    \
         << ::support::rootOnlySkip(which).why
