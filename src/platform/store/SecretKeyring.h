#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace store {

// A place apart from the data folder for the key that seals its credentials: the desktop's keyring (the
// Secret Service: GNOME Keyring, KWallet), or a stand-in in tests. A secret is kept under the identity of
// one data folder: its real path and its inode, so that a copy of the folder, elsewhere or put back in
// its place, finds nothing.
class SecretKeyring {
 public:
  struct FolderIdentity {
    std::string path;
    std::string inode;
  };

  enum class Status {
    kFound,
    kAbsent,
    // No keyring answers here at all (no session bus, no Secret Service on it): the key stays beside
    // the credentials, as on a machine without a desktop.
    kUnreachable,
    // A keyring answers but will not give or take the secret: it is locked, refused, failed or took too
    // long. Nothing is remembered across runs then.
    kRefused,
  };

  struct Lookup {
    Status status = Status::kUnreachable;
    std::string secret;   // when found
    std::string problem;  // what the keyring said, for kUnreachable and kRefused
  };

  virtual ~SecretKeyring() = default;

  virtual Lookup lookup(const FolderIdentity& folder) = 0;
  // Keeps `secret` as the only one of the folder's path (one kept for an earlier folder of that path goes)
  // and gives kFound once the keyring holds it, or why not.
  virtual Lookup store(const FolderIdentity& folder, std::string_view secret) = 0;

  // The desktop's keyring. It is asked only where a session bus can be had without starting one
  // (DBUS_SESSION_BUS_ADDRESS set, or a bus socket of the user's in XDG_RUNTIME_DIR), and every call
  // gives up after a few seconds; it never asks the person to unlock it.
  static std::shared_ptr<SecretKeyring> desktop();
};

}  // namespace store
