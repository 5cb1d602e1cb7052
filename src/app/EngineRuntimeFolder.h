#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>

// The runtime folder the web engine's sandbox takes for its sockets (and the page guard its copy): the
// user's XDG_RUNTIME_DIR where it can be trusted and is short enough, else a short folder of the user's
// own in the temporary folder. The engine names its sockets "webkitgtk/bus-proxy-XXXXXX" and
// "webkitgtk/a11y-proxy-XXXXXX" there, and a socket's whole path must fit in a socket address: a
// longer one is not found by the sandbox, whose launch then ends the program.
//
// Chosen in main, before any thread, since the choice is handed to the engine in the environment.
//
// clang-format off
//   XDG_RUNTIME_DIR                            | own folder "qinglan-UID" in the temporary folder   || the engine runs in
//   the user's, closed to others, short        | any                                                || XDG_RUNTIME_DIR, untouched
//   the user's, closed to others, too long;    | missing (made owner-only), the user's own (made    || the own folder
//     unset, relative, missing, another user's,|   owner-only), or a link the folder walk follows   ||
//     open to others, a link to any of these   |   to such a folder                                 ||
//   any but the first row                      | another user's, open to others, not a folder, or a || a fresh "qinglan-UID-XXXXXX"
//                                              |   link to any of these                             ||   beside it
//   any but the first row                      | neither can be made (no usable temporary folder)   || none: the reasons said
// clang-format on
class EngineRuntimeFolder {
 public:
  // The longest name the engine makes in the folder for a socket, with its slash.
  static constexpr std::size_t kEngineSocketTail = sizeof("/webkitgtk/a11y-proxy-XXXXXX") - 1;
  // The longest folder path whose sockets fit in a socket address (its last byte is the end).
  static std::size_t longestFolder();

  enum class Kind { users, own, fresh, none };
  struct Choice {
    Kind kind = Kind::none;
    std::filesystem::path folder;  // its real path; empty for none
    std::string why;               // why XDG_RUNTIME_DIR is not taken (and, for none, why no other is)
  };

  // `runtime` is XDG_RUNTIME_DIR (null when unset); `temporary` the temporary folder ("/tmp": TMPDIR may
  // name a long one). An own or fresh folder is left owner-only.
  static Choice choose(const char* runtime, const std::filesystem::path& temporary = "/tmp",
                       uid_t user = ::geteuid());
};
