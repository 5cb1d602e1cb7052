#pragma once

#include <string>

namespace host {

// Whether the web engine can make the sandbox its page processes run in. The engine starts each under
// bubblewrap, which needs new user, process and network namespaces; where the system refuses them (user
// namespaces turned off, a seccomp filter, a plain chroot) the engine ends the whole program at its
// first page. So before the first page the same program is run the same way once, and a refusal is
// said on the page instead.
//
// clang-format off
//   what the environment and the system say                         || answer
//   WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS set (not "0")           || can run: the person chose no sandbox
//   inside Flatpak (/.flatpak-info)                                 || can run: Flatpak's own sandbox is used
//   no bubblewrap program at its path                               || cannot: it is missing
//   bubblewrap ends with status 0                                   || can run
//   bubblewrap ends otherwise, or by a signal                       || cannot: its own first line says why
//   bubblewrap does not end within the bound                        || cannot: it did not end (it is killed)
// clang-format on
class EngineSandbox {
 public:
  static constexpr double kBound = 10.0;
  // Where the engine runs bubblewrap from: the path it was built with on Debian.
  static constexpr const char* kBubblewrap = "/usr/bin/bwrap";

  struct Answer {
    bool canRun = false;
    std::string why;  // the reason it cannot, for the terminal; empty when it can
  };

  // The check for this process, run once and kept.
  static const Answer& here();
  // The check itself, with `bubblewrap` as the program and `flatpakInfo` as Flatpak's mark, waiting
  // `bound` seconds at most.
  static Answer check(const char* bubblewrap = kBubblewrap, const char* flatpakInfo = "/.flatpak-info",
                      double bound = kBound);
};

}  // namespace host
