#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace store {

// A place apart from the data folder for the key that seals its credentials: the desktop's keyring (the
// Secret Service: GNOME Keyring, KWallet), or a stand-in in tests. A secret is kept under the identity of
// one data folder: a random id kept in the folder with the folder's file system and inode, never its path,
// so that the folder renamed or moved within its file system keeps its key while a copy or a restore
// elsewhere (a new inode) finds nothing. The id and the inode find the key; the file system's id (as statfs
// gives it) only orders what they find, since some file systems (XFS, exFAT, f2fs) give their device
// number there, which another loop device or USB disks plugged in another order change under the same disk.
class SecretKeyring {
 public:
  struct FolderIdentity {
    std::string id;          // empty for a folder whose file records none yet (the first format)
    std::string fileSystem;  // the file system's id (f_fsid), or its device number where it gives none
    std::string device;      // st_dev: recorded only, never looked up by
    std::string inode;       // st_ino
    std::string path;        // shown in the keyring's label, and how the first format's keys were found
  };

  enum class Status {
    found,
    absent,
    // A collection that could hold the key is locked: what it holds cannot be known.
    locked,
    // A keyring answers but will not give or take the secret (a read it refused included).
    refused,
    // The keyring holds an item for the folder whose secret did not come within the start's time.
    slow,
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
    // Found in a form other than the current one (kept before the file system's id was recorded, or
    // under another file system id: the same disk renumbered): kept again in the current form, the same
    // secret, once it opened the folder's items.
    bool olderForm = false;
  };

  using Deadline = std::chrono::steady_clock::time_point;

  virtual ~SecretKeyring() = default;

  // Every call gives up by `until`: the calls of one start share one budget. The items are searched
  // without their secrets, and each found item's secret is then read on its own within the budget, so a
  // read refused or cut off is told as such, never taken for a keyring without the key.
  virtual Lookup lookup(const FolderIdentity& folder, Deadline until) = 0;
  // What a store does with keys kept earlier for the same folder. No other key is ever removed by the
  // client's start: one that opens nothing now may open items a person puts back, or ones kept aside.
  enum class Earlier {
    keep,
    // The same secret kept before in an older form (without the file system's id, under another file
    // system id, or under the first format's path) goes once the new form reads back.
    olderFormOfThisKey,
  };
  // Keeps `secret` under the folder's identity and gives found once the keyring holds it, or why not.
  virtual Lookup store(const FolderIdentity& folder, std::string_view secret, Deadline until,
                       Earlier earlier) = 0;

  // The desktop's keyring. It is asked only where a session bus can be had without starting one
  // (DBUS_SESSION_BUS_ADDRESS set, or a bus socket of the user's in XDG_RUNTIME_DIR); it never asks the
  // person to unlock it.
  static std::shared_ptr<SecretKeyring> desktop();
};

}  // namespace store
