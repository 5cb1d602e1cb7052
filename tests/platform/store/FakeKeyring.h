#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/store/KeyPlace.h"
#include "platform/store/SecretKeyring.h"

namespace storetest {

// A keyring that does as it is told, to try the store's part without a desktop: each state a keyring can
// answer in, and what was asked of it.
class FakeKeyring : public store::SecretKeyring {
 public:
  // `refuses` and `slow` hold what they hold but give none of it: a read refused, or one that did not
  // come in time.
  enum class Mode { answers, locked, refuses, slow, unreachable, endsWithSession, refusesToStore };
  Mode mode = Mode::answers;
  // The secrets by "id file-system inode".
  std::map<std::string, std::string> secrets;
  std::vector<Deadline> deadlines;
  int stores = 0;

  static std::string entryOf(const FolderIdentity& folder) {
    return folder.id + " " + folder.fileSystem + " " + folder.inode;
  }
  // The entry of `dir` under the folder id `id`.
  static std::string entryOf(const std::filesystem::path& dir, const std::string& id) {
    struct stat st {};
    ::stat(dir.c_str(), &st);
    return id + " " + store::fileSystemIdOf(dir) + " " + std::to_string(st.st_ino);
  }

  Lookup lookup(const FolderIdentity& folder, Deadline until) override {
    deadlines.push_back(until);
    if (auto refusal = refused()) return *refusal;
    auto it = secrets.find(entryOf(folder));
    if (it != secrets.end()) {
      if (mode == Mode::refuses) return {Status::refused, {}, "reading the key: access denied", false, false};
      if (mode == Mode::slow) return {Status::slow, {}, "reading the key: no answer in time", false, false};
      return {Status::found, it->second, {}, false, false};
    }
    if (mode == Mode::endsWithSession) return {Status::endsWithSession, {}, "ends with the session", false};
    return {Status::absent, {}, {}, false};
  }

  Lookup store(const FolderIdentity& folder, std::string_view secret, Deadline until,
               Earlier earlier) override {
    deadlines.push_back(until);
    ++stores;
    if (auto refusal = refused()) return *refusal;
    if (mode == Mode::endsWithSession) return {Status::endsWithSession, {}, "ends with the session", false};
    if (mode == Mode::refusesToStore) return {Status::refused, {}, "refused", false};
    // No other key goes: the fake keeps one form only, so an older form of this key is this entry.
    (void)earlier;
    secrets[entryOf(folder)] = std::string(secret);
    return {Status::found, std::string(secret), {}, false};
  }

 private:
  std::optional<Lookup> refused() const {
    switch (mode) {
      case Mode::locked:
        return Lookup{Status::locked, {}, "the desktop keyring is locked", false};
      case Mode::unreachable:
        return Lookup{Status::unreachable, {}, "no session bus", false};
      default:
        return std::nullopt;
    }
  }
};

}  // namespace storetest
