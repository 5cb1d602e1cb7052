/*
 * Keeps one open descriptor of the data folder for the whole process, with the folder's real path,
 * and translates between that path and the /proc path that leads through the descriptor. Until
 * `hold` has run, the translations give back their input unchanged.
 */
#include "platform/store/DataFolder.h"

#include <unistd.h>

#include <string>

#include "platform/store/StoreFiles.h"

namespace store {
namespace {

struct Held {
  Fd folder{-1};
  std::filesystem::path real;
};

Held& held() {
  static Held the;
  return the;
}

}  // namespace

void DataFolder::hold(DataFolderWalk::Made& made) {
  held().folder = std::move(made.folder);
  held().real = made.path;
}

std::filesystem::path DataFolder::heldPath() {
  if (!held().folder.valid()) return {};
  // By the process's id, not "self": the web engine's own processes open these paths too.
  return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(held().folder.get());
}

// With /data/app held as descriptor 7 of process 42, "/proc/42/fd/7/a.db" is shown as
// "/data/app/a.db". Paths outside the folder stay as they are.
std::string DataFolder::shown(const std::filesystem::path& path) {
  const auto through = heldPath();
  if (through.empty()) return path.string();
  const auto rest = path.lexically_relative(through);
  if (rest.empty() || rest.begin()->string() == "..") return path.string();
  return rest == "." ? held().real.string() : (held().real / rest).string();
}

// The reverse of `shown`. The comparison is lexical, so a path that reaches the folder through a
// link is not recognised.
std::filesystem::path DataFolder::throughHeld(const std::filesystem::path& path) {
  const auto through = heldPath();
  if (through.empty() || held().real.empty()) return path;
  const auto rest = path.lexically_relative(held().real);
  if (rest.empty() || rest.begin()->string() == "..") return path;
  return rest == "." ? through : through / rest;
}

std::string DataFolder::toldInText(std::string_view text) {
  const std::string through = heldPath().string();
  if (through.empty()) return std::string(text);
  const std::string real = held().real.string();
  std::string told;
  // `at` moves past each match, replaced or not, so the loop ends and inserted text is never
  // searched again.
  for (std::size_t at = 0;;) {
    const std::size_t found = text.find(through, at);
    if (found == std::string_view::npos) {
      told.append(text.substr(at));
      return told;
    }
    const std::size_t end = found + through.size();
    // "/proc/1/fd/3" is not the start of "/proc/1/fd/31".
    const bool whole = end == text.size() || (text[end] < '0' || text[end] > '9');
    told.append(text.substr(at, found - at));
    told.append(whole ? real : through);
    at = end;
  }
}

}  // namespace store
