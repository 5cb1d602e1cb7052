#include "app/SessionBusSearch.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/base/Environment.h"

bool sessionBusCanBeFound(const char* address, const char* runtimeDir, const char* path) {
  if (address) return true;  // set, even empty or wrong: the user gave it, and GLib searches no further
  if (runtimeDir && *runtimeDir) {
    const std::string socket = std::string(runtimeDir) + "/bus";
    if (::access(socket.c_str(), F_OK) == 0) return true;
  }
  std::string_view folders = path ? path : "/bin:/usr/bin";
  while (true) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    // An empty entry is the current folder, as for any search of the PATH.
    const std::string program = (folder.empty() ? std::string(".") : std::string(folder)) + "/dbus-launch";
    if (::access(program.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    folders.remove_prefix(colon + 1);
  }
}

void skipSessionBusSearchThatCannotSucceed() {
  if (!sessionBusCanBeFound(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"),
                            std::getenv("PATH")))
    base::setEnvironment("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus);
}
