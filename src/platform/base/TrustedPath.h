#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace base {

// Whether a file the program reads for its own use (its settings, its resources) could be another user's
// doing. Such a file is read only when it and every folder above it belong to the user or root: the file
// (or resources folder) and the folder holding it closed to others' writing, every folder further up
// closed too or sticky (as /tmp is: others may add entries there, never rename or remove the user's).
// A link on the way must be the user's or root's, and is followed and checked as the way itself.
//
// clang-format off
//   what is on the way                                      | read
//   --------------------------------------------------------+-----------------------------------------
//   the file, every folder: the user's or root's, closed    | yes
//   a folder further up others can write, sticky (/tmp)     | yes
//   the file or a folder another user's                     | no: "… belongs to uid N (name)"
//   the file, or the folder holding it, group or others can | no: "… can be written by other users
//     write (sticky or not)                                 |   (mode NNNN)"
//   a folder further up others can write, not sticky        | no: the same, "and is not sticky"
//   a link of another user                                  | no: "… is a link of uid N (name)"
//   a part that cannot be looked at (permission denied)     | no: the system's word, naming the part
//   a part missing, or no folder where one is needed        | nothing to check: the read fails on its own
// clang-format on
//
// Empty when the file may be read (or is not there); otherwise one phrase naming the part and why, for
// "X is not used: …".
std::string whyOthersControl(const std::filesystem::path& path);

// What a refusal tells the user of the rule.
inline constexpr const char* kTrustRule =
    "only what is yours or root's, in folders that only you or root can change, is read";

// A mode's permission bits as `chmod` takes them ("0755").
std::string modeText(mode_t mode);
// Whether the group or others may write.
bool othersCanWrite(mode_t mode);

// "uid N (name)", the name where the system knows one.
std::string ownerText(uid_t uid);

}  // namespace base
