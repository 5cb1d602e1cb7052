#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace store {

// A place apart from the data folder for the key that seals its credentials: the desktop's keyring (the
// Secret Service: GNOME Keyring, KWallet), or a stand-in in tests. A secret is kept under the identity of
// one data folder: a random id kept in the folder with the folder's device and inode, never its path, so
// that the folder renamed or moved within its file system keeps its key while a copy, a restore elsewhere
// or another file system mounted at its place finds nothing.
class SecretKeyring {
 public:
  struct FolderIdentity {
    std::string id;      // empty for a folder whose file records none yet (the first format)
    std::string device;  // st_dev
    std::string inode;   // st_ino
    std::string path;    // shown in the keyring's label, and how the first format's keys were found
  };

  enum class Status {
    found,
    absent,
    // A collection that could hold the key is locked: what it holds cannot be known.
    locked,
    // A keyring answers but will not give or take the secret.
    refused,
    // No keyring answers here: no session bus, no service owning the name, or no answer within the time.
    unreachable,
    // The keyring answers without the key and could keep one only in a collection that ends with the
    // session (or in none at all).
    endsWithSession,
  };

  struct Lookup {
    Status status = Status::unreachable;
    std::string secret;   // when found
    std::string problem;  // what the keyring said, for the states other than found and absent
    // Found under the first format's identity (path and inode): to be kept again under the folder's id.
    bool underOldIdentity = false;
  };

  using Deadline = std::chrono::steady_clock::time_point;

  virtual ~SecretKeyring() = default;

  // Every call gives up by `until`: the calls of one start share one budget.
  virtual Lookup lookup(const FolderIdentity& folder, Deadline until) = 0;
  // Keeps `secret` as the folder's only one (keys kept for the same device and inode under another id, or
  // under the first format's identity, go) and gives found once the keyring holds it, or why not.
  virtual Lookup store(const FolderIdentity& folder, std::string_view secret, Deadline until) = 0;

  // The desktop's keyring. It is asked only where a session bus can be had without starting one
  // (DBUS_SESSION_BUS_ADDRESS set, or a bus socket of the user's in XDG_RUNTIME_DIR); it never asks the
  // person to unlock it.
  static std::shared_ptr<SecretKeyring> desktop();
};

}  // namespace store
