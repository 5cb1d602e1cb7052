#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/store/SecretKeyring.h"

namespace storetest {

// A keyring that does as it is told, to try the store's part without a desktop: each state a keyring can
// answer in, and what was asked of it.
class FakeKeyring : public store::SecretKeyring {
 public:
  enum class Mode { answers, locked, refuses, unreachable, endsWithSession, refusesToStore };
  Mode mode = Mode::answers;
  // The secrets by "id device inode".
  std::map<std::string, std::string> secrets;
  std::vector<Deadline> deadlines;
  int stores = 0;

  static std::string entryOf(const FolderIdentity& folder) {
    return folder.id + " " + folder.device + " " + folder.inode;
  }
  // The entry of `dir` under the folder id `id`.
  static std::string entryOf(const std::filesystem::path& dir, const std::string& id) {
    struct stat st {};
    ::stat(dir.c_str(), &st);
    return id + " " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino);
  }

  Lookup lookup(const FolderIdentity& folder, Deadline until) override {
    deadlines.push_back(until);
    if (auto refusal = refused()) return *refusal;
    auto it = secrets.find(entryOf(folder));
    if (it != secrets.end()) return {Status::found, it->second, {}, false};
    if (mode == Mode::endsWithSession) return {Status::endsWithSession, {}, "ends with the session", false};
    return {Status::absent, {}, {}, false};
  }

  Lookup store(const FolderIdentity& folder, std::string_view secret, Deadline until) override {
    deadlines.push_back(until);
    ++stores;
    if (auto refusal = refused()) return *refusal;
    if (mode == Mode::endsWithSession) return {Status::endsWithSession, {}, "ends with the session", false};
    if (mode == Mode::refusesToStore) return {Status::refused, {}, "refused", false};
    // The folder's earlier keys go: the same device and inode under another id.
    const std::string place = " " + folder.device + " " + folder.inode;
    std::erase_if(secrets, [&](const auto& entry) { return entry.first.ends_with(place); });
    secrets[entryOf(folder)] = std::string(secret);
    return {Status::found, std::string(secret), {}, false};
  }

 private:
  std::optional<Lookup> refused() const {
    switch (mode) {
      case Mode::locked:
        return Lookup{Status::locked, {}, "the desktop keyring is locked", false};
      case Mode::refuses:
        return Lookup{Status::refused, {}, "access denied", false};
      case Mode::unreachable:
        return Lookup{Status::unreachable, {}, "no session bus", false};
      default:
        return std::nullopt;
    }
  }
};

}  // namespace storetest
