#pragma once

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/CredentialFile.h"

namespace store {

class SecretKeyring;

// The device's secure items (passwords, the gesture pattern, the access token): text by key in an
// owner-only file of the data folder, each item sealed with AES-256-GCM under a random key of this
// installation, the item's key bound into its seal so an item copied under another key does not open. An
// item that does not open reads as absent, with a warning that names the key and nothing of the item.
// Where the key lives (the desktop's keyring, a file beside the items, or nowhere past this run) is decided
// at the start by the table in KeyPlace.h. Every change is a read, change and write of the file under the
// data folder's write lock (CredentialFile.h). Texts once opened stay in memory (wiped when replaced,
// removed, changed by another writer or the store goes), so reading an item again costs no cipher work.
// Safe to use from any thread.
class CredentialStore {
 public:
  static constexpr const char* kFileName = CredentialFile::kFileName;
  static constexpr const char* kKeyFileName = "credentials.key";

  // Opens (or makes) the store in `dataDir`, creating the folder owner-only and the key at first use.
  // Never null: when the folder or key cannot be made, reads give nothing and writes fail (warned).
  // Where the key is taken from, made or moved to follows the table in KeyPlace.h; every call to `keyring`
  // of this start ends within one budget. A run whose key cannot be had keeps what it stores for itself
  // (a removal takes one item out of what it keeps and out of the file) and says so once. Without a
  // keyring, a key file is kept silently.
  static std::shared_ptr<CredentialStore> open(const std::filesystem::path& dataDir,
                                               std::shared_ptr<SecretKeyring> keyring = nullptr);
  // A store that keeps nothing after it is gone, for tests of the layers above.
  static std::shared_ptr<CredentialStore> openInMemory();

  ~CredentialStore();
  CredentialStore(const CredentialStore&) = delete;
  CredentialStore& operator=(const CredentialStore&) = delete;

  // Who stores an item: a person (a login, a gesture pattern), or the client itself with what it fetches
  // again at every start (the access token). The latter makes no key where the start found none: it is
  // kept for this run only until a person stores something.
  enum class Origin { person, fetchedByTheClient };

  // Replaces the item of `key`; the file is replaced whole and synced before this returns. False (and
  // logged, without the text) when it could not be stored.
  bool set(std::string_view key, std::string_view text, Origin origin = Origin::person);
  std::optional<std::string> get(std::string_view key) const;
  // Removing an absent key succeeds.
  bool remove(std::string_view key);
  // Removes the items of every key in one rewrite of the file: a reader, or the next run after a crash,
  // finds all of them gone or none.
  bool removeKeys(std::initializer_list<std::string_view> keys);

  // The process-wide store: the app installs it at start, tests install one over a temp folder.
  static void installStandard(std::shared_ptr<CredentialStore> store);
  static CredentialStore& standard();
  // Also lets the next store opened say again, as at the start of a run, where its key lies.
  static void resetStandardForTesting();

 private:
  struct Impl;
  explicit CredentialStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace store
