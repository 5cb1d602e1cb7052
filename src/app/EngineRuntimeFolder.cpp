#include "app/EngineRuntimeFolder.h"

#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/store/DataFolderWalk.h"

namespace {

// Why `folder` cannot hold the engine's sockets: a socket path there would not fit. Empty when it can.
std::string tooLong(const std::filesystem::path& folder) {
  const std::size_t length = folder.native().size();
  if (length <= EngineRuntimeFolder::longestFolder()) return {};
  return "its path " + folder.string() + " is " + std::to_string(length) +
         " bytes long, and the web engine's sockets there would not fit in a socket address (at most " +
         std::to_string(EngineRuntimeFolder::longestFolder()) + " bytes for the folder)";
}

// The folder, checked as a runtime folder (the user's own, closed to others, no link on the way) and
// short enough; its real path, or why not.
store::DataFolderWalk::Made checkedRuntime(const std::filesystem::path& folder) {
  auto checked = store::DataFolderWalk::openExisting(folder, true);
  if (checked.ok()) {
    if (std::string why = tooLong(checked.path); !why.empty()) checked.error = std::move(why);
  }
  return checked;
}

// The folder `folder`, made owner-only where missing and closed to others where the user's own, then
// checked as a runtime folder.
store::DataFolderWalk::Made ownFolder(const std::filesystem::path& folder) {
  auto made = store::DataFolderWalk::make(folder);
  if (!made.ok()) return made;
  // Checked as the user's and no link: held open, it is narrowed where it is.
  if (::fchmod(made.folder.get(), 0700) != 0) {
    made.error = std::string("it cannot be closed to others (") + std::strerror(errno) + ")";
    return made;
  }
  return checkedRuntime(made.path);
}

}  // namespace

std::size_t EngineRuntimeFolder::longestFolder() {
  return sizeof(sockaddr_un::sun_path) - 1 - kEngineSocketTail;
}

EngineRuntimeFolder::Choice EngineRuntimeFolder::choose(const char* runtime,
                                                        const std::filesystem::path& temporary, uid_t user) {
  Choice choice;
  if (!runtime || !*runtime) {
    choice.why = "XDG_RUNTIME_DIR is not set";
  } else if (runtime[0] != '/') {
    choice.why = "XDG_RUNTIME_DIR is not an absolute path";
  } else {
    const auto checked = checkedRuntime(runtime);
    if (checked.ok()) {
      choice.kind = Kind::users;
      choice.folder = checked.path;
      return choice;
    }
    choice.why = "XDG_RUNTIME_DIR " + std::string(runtime) + " cannot be used: " + checked.error;
  }
  const std::string name = "qinglan-" + std::to_string(user);
  const auto own = ownFolder(temporary / name);
  if (own.ok()) {
    choice.kind = Kind::own;
    choice.folder = own.path;
    return choice;
  }
  // Another user may have taken the name first: a fresh folder of a name no one can foresee is the user's,
  // checked all the same from the root.
  std::string fresh = (temporary / (name + "-XXXXXX")).string();
  std::string freshProblem;
  if (::mkdtemp(fresh.data())) {
    const auto checked = checkedRuntime(fresh);
    if (checked.ok()) {
      choice.kind = Kind::fresh;
      choice.folder = checked.path;
      choice.why += "; " + (temporary / name).string() + " cannot be used either: " + own.error;
      return choice;
    }
    ::rmdir(fresh.c_str());
    freshProblem = checked.error;
  } else {
    freshProblem = std::strerror(errno);
  }
  choice.why += "; nor can a folder of the user's own be made in " + temporary.string() + " (" + own.error +
                "; a fresh one: " + freshProblem + ")";
  return choice;
}
