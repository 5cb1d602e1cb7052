#include "platform/store/KeyPlace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/base/Log.h"
#include "platform/store/CredentialFile.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/DataFolder.h"
#include "platform/store/SecretKeyring.h"
#include "platform/store/StoreFiles.h"

namespace store {
namespace {

// What a run says once, however many stores it opens.
std::atomic<bool> saidKeyIsBeside{false};
std::atomic<bool> saidThisRunOnly{false};

using Status = SecretKeyring::Status;

KeyringState stateOf(Status status) {
  switch (status) {
    case Status::found:
      return KeyringState::hasKey;
    case Status::absent:
      return KeyringState::answersWithout;
    case Status::locked:
      return KeyringState::locked;
    case Status::refused:
      return KeyringState::refuses;
    case Status::slow:
      return KeyringState::slow;
    case Status::unreachable:
      return KeyringState::unreachable;
    case Status::endsWithSession:
      return KeyringState::endsWithSession;
  }
  return KeyringState::unreachable;
}

}  // namespace

std::string fileSystemIdOf(const std::filesystem::path& dir) {
  struct statfs fs {};
  if (::statfs(dir.c_str(), &fs) == 0) {
    int words[2];
    static_assert(sizeof words == sizeof fs.f_fsid);
    std::memcpy(words, &fs.f_fsid, sizeof words);
    if (words[0] != 0 || words[1] != 0)
      return "fsid:" + std::to_string(static_cast<unsigned>(words[0])) + ":" +
             std::to_string(static_cast<unsigned>(words[1]));
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) return "dev:" + std::to_string(st.st_dev);
  return {};
}

namespace {

void syncFolderOf(const std::filesystem::path& file) {
  Fd fd(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

// One start's placing of the key: the facts it found and the steps of the decision.
class Placing {
 public:
  Placing(const std::filesystem::path& dir, CredentialFile& file, SecretKeyring* keyring,
          SecretKeyring::Deadline until)
      : dir_(dir), file_(file), keyring_(keyring), until_(until) {}

  ~Placing() {
    if (fileKey_) fileKey_->wipe();
    wipeText(keyringSecret_);
  }

  // A person's first store where the start made no key: a fresh key under a new id, the items of the old
  // one kept aside at the store's write.
  PlacedKey atFirstStore() {
    folder_ = identity(file_.contents().folderId);
    if (keyring_ == nullptr) {
      problem_ = "no keyring was asked";
      return makeFile(Recording::atNextWrite);
    }
    auto fresh = CredentialKey::random();
    auto id = newId();
    if (!fresh || !id) return {};
    auto stored = keepUnder(*id, *fresh);
    if (stored.status != Status::found) {
      fresh->wipe();
      problem_ = stored.problem;
      if (stored.status == Status::unreachable || stored.status == Status::endsWithSession)
        return makeFile(Recording::atNextWrite);
      return thisRunOnly();
    }
    recordAtNextWrite(*id, KeyHome::keyring);
    auto result = placed(*fresh);
    fresh->wipe();
    return result;
  }

  PlacedKey run() {
    folder_ = identity(file_.contents().folderId);
    const KeyFileState keyFile = readKeyFile();
    StoredItems items = file_.contents().items.empty() ? StoredItems::none : StoredItems::present;
    if (!file_.unread().empty()) items = StoredItems::unread;
    KeyringState state = KeyringState::unreachable;
    if (items == StoredItems::unread) {
      // Nothing is asked of a keyring for a store whose id cannot be read: what it found or made would be
      // for a folder the store does not name.
      problem_ = file_.unread();
    } else if (keyring_ == nullptr) {
      problem_ = "no keyring was asked";
    } else {
      auto found = keyring_->lookup(folder_, until_);
      state = stateOf(found.status);
      problem_ = found.problem;
      keyringSecret_ = std::move(found.secret);
      underOldIdentity_ = found.underOldIdentity;
      olderForm_ = found.olderForm;
      if (state == KeyringState::hasKey && !CredentialKey::fromBytes(keyringSecret_)) {
        // A secret of another size under the folder's identity is no key of ours: as if none were there.
        wipeText(keyringSecret_);
        state = KeyringState::answersWithout;
      }
      if (state == KeyringState::answersWithout && foldBack()) state = KeyringState::hasKey;
    }
    const KeyDecision decision = decideKeyPlace(state, keyFile, items);
    if (decision.setAsideKeyFile && !setAsideKeyFile()) return {};
    switch (decision.action) {
      case KeyAction::useKeyring:
        return useKeyring();
      case KeyAction::keepTheOneThatOpens:
        return keepTheOneThatOpens();
      case KeyAction::moveIntoKeyring:
        return moveIntoKeyring();
      case KeyAction::makeAtFirstStore:
        return noKeyYet();
      case KeyAction::useFile:
        return useFile();
      case KeyAction::makeFile:
        return makeFile();
      case KeyAction::fileWhereRecorded:
        if (file_.contents().keyHome == KeyHome::keyring) return thisRunOnly();
        return useFile();
      case KeyAction::newFileUnlessKeyring:
        return newFileUnlessKeyring(keyFile, items);
      case KeyAction::thisRunOnly:
        return thisRunOnly();
    }
    return thisRunOnly();
  }

 private:
  std::filesystem::path keyFilePath() const { return dir_ / CredentialStore::kKeyFileName; }

  SecretKeyring::FolderIdentity identity(const std::string& id) const {
    SecretKeyring::FolderIdentity folder{id, "", "", "", DataFolder::shown(dir_)};
    folder.fileSystem = fileSystemIdOf(dir_);
    struct stat st {};
    if (::stat(dir_.c_str(), &st) == 0) {
      folder.device = std::to_string(st.st_dev);
      folder.inode = std::to_string(st.st_ino);
    }
    return folder;
  }

  // Says once that stored items open under no key this start found; they stay as they are.
  void sayItemsLeft(const CredentialKey& key) {
    const auto& items = file_.contents().items;
    if (items.empty() || opensAny(key, items)) return;
    base::logWarning("credentials: no key found for " + DataFolder::shown(dir_) + " opens its " +
                     std::to_string(items.size()) +
                     " stored items; they are left as they are, read as absent and tried again at the next "
                     "start");
  }

  KeyFileState readKeyFile() {
    const auto path = keyFilePath();
    if (kindOf(path) == FileKind::missing) return KeyFileState::absent;
    auto bytes = readWholeFile(path);
    if (bytes) {
      fileKey_ = CredentialKey::fromBytes(*bytes);
      wipeText(*bytes);
    }
    if (!fileKey_) return KeyFileState::unusable;
    if (restrictToOwner(path))
      base::logWarning("credentials: " + path.string() + " was open to others; made it owner-only");
    return KeyFileState::present;
  }

  // Moves the key file aside; `why` says why, by default that it is unusable.
  bool setAsideKeyFile(const std::string& why = {}) {
    const auto path = keyFilePath();
    auto moved = moveAside(path);
    if (!moved) {
      file_.markUnwritable();
      base::logWarning("credentials: the key file " + path.string() +
                       " is unusable and could not be moved aside; nothing can be stored");
      return false;
    }
    if (fileKey_) fileKey_->wipe();
    fileKey_.reset();
    lost_ = why.empty() ? "the key file " + path.string() + " was unusable" : why;
    lost_ += " (moved " + path.string() + " to " + moved->string() + ")";
    return true;
  }

  void removeKeyFile() {
    // Items kept aside whose key lived beside them still need it.
    for (const auto& group : file_.contents().aside)
      if (group.keyHome == KeyHome::file) return;
    if (::unlink(keyFilePath().c_str()) != 0) {
      base::logWarning("credentials: the key of " + DataFolder::shown(dir_) +
                       " is in the desktop keyring, but " + keyFilePath().string() + " could not be removed");
      return;
    }
    syncFolderOf(keyFilePath());
  }

  // Records where the key lives and under which id; written at once where that changes what the file says.
  bool record(const std::string& id, KeyHome home) {
    file_.setRecord(id, home);
    const auto& now = file_.contents();
    if (now.folderId == id && now.keyHome == home) return true;
    if (!file_.writable()) return false;
    return file_.replace(now);
  }

  void sayKeyIsBeside() {
    if (keyring_ == nullptr || saidKeyIsBeside.exchange(true)) return;
    base::logWarning("credentials: no desktop keyring answers (" + problem_ + "); the secrets in " +
                     DataFolder::shown(dir_) + " are sealed by a key kept beside them, in " +
                     DataFolder::shown(keyFilePath()));
  }

  void sayLost(bool madeKey) {
    if (!lost_.empty()) base::logWarning("credentials: " + lost_ + (madeKey ? "; made a new key" : ""));
    lost_.clear();
  }

  PlacedKey placed(const CredentialKey& key) {
    PlacedKey result;
    result.key = key;
    return result;
  }

  std::optional<std::string> newId() {
    auto id = randomFolderId();
    if (!id) base::logWarning("credentials: no random folder id could be made; nothing can be stored");
    return id;
  }

  PlacedKey thisRunOnly() {
    sayLost(false);
    if (!saidThisRunOnly.exchange(true)) {
      if (!file_.unread().empty()) {
        base::logWarning("credentials: " + DataFolder::shown(file_.path()) + " cannot be read (" + problem_ +
                         "); it is left as it is, nothing stored is read and nothing is remembered after "
                         "this run (move it away to start anew)");
      } else {
        base::logWarning("credentials: the key of " + DataFolder::shown(dir_) + " cannot be had (" +
                         problem_ + "); nothing stored is read and nothing is remembered after this run");
      }
    }
    PlacedKey result;
    result.thisRunOnly = true;
    return result;
  }

  PlacedKey useKeyring() {
    auto key = *CredentialKey::fromBytes(keyringSecret_);
    sayLost(false);
    sayItemsLeft(key);
    const auto& items = file_.contents().items;
    const bool opens = items.empty() || opensAny(key, items);
    std::string id = folder_.id;
    if (underOldIdentity_) {
      // Kept again under the folder's id, which stays with the folder where its path does not.
      auto fresh = newId();
      if (!fresh) return {};
      auto again = folder_;
      again.id = *fresh;
      auto stored =
          keyring_->store(again, keyringSecret_, until_, SecretKeyring::Earlier::olderFormOfThisKey);
      wipeText(stored.secret);
      // Not kept again: this run still reads with it, and the next one finds it where it was.
      if (stored.status != Status::found) return placed(key);
      id = *fresh;
    } else if (olderForm_ && opens) {
      // The same key kept again in the form that names the file system, once it opened what it seals; the
      // older form goes, and a folder on a renumbered device keeps finding it.
      auto stored =
          keyring_->store(folder_, keyringSecret_, until_, SecretKeyring::Earlier::olderFormOfThisKey);
      wipeText(stored.secret);
    }
    record(id, KeyHome::keyring);
    return placed(key);
  }

  PlacedKey keepTheOneThatOpens() {
    auto key = *CredentialKey::fromBytes(keyringSecret_);
    const auto& items = file_.contents().items;
    if (items.empty() || opensAny(key, items)) {
      removeKeyFile();
      return useKeyring();
    }
    if (opensAny(*fileKey_, items)) return moveIntoKeyring();
    // Neither opens them: both keys and the items stay, for a key that turns up later.
    return useKeyring();
  }

  // A fresh key, so that a copy of the old key file (a backup) opens nothing written from now on; the items
  // are sealed anew under it and written before the old file goes.
  PlacedKey moveIntoKeyring() {
    const auto& items = file_.contents().items;
    auto fresh = CredentialKey::random();
    auto id = newId();
    if (!fresh || !id) return {};
    SealedItems resealed;
    for (const auto& [name, sealed] : items) {
      auto plain = openItem(*fileKey_, name, sealed);
      if (!plain) {
        // An item the file's key does not open is carried over as it is, for a key that opens it.
        resealed.emplace(name, sealed);
        continue;
      }
      auto again = sealItem(*fresh, name, *plain);
      wipeText(*plain);
      if (!again) {
        fresh->wipe();
        base::logWarning("credentials: could not seal the items anew; the key stays in " +
                         keyFilePath().string());
        return useFile();
      }
      resealed.emplace(name, std::move(*again));
    }
    auto stored = keepUnder(*id, *fresh);
    if (stored.status != Status::found) {
      fresh->wipe();
      if (stored.status == Status::unreachable || stored.status == Status::endsWithSession) {
        problem_ = stored.problem;
      } else {
        base::logWarning("credentials: the desktop keyring did not take the key in " +
                         keyFilePath().string() + " (" + stored.problem + "); it stays there");
        return useFile(false);
      }
      return useFile();
    }
    sayLost(false);
    file_.setRecord(*id, KeyHome::keyring);
    CredentialContents next = file_.contents();
    next.items = std::move(resealed);
    if (!file_.replace(std::move(next))) {
      // The keyring holds a key nothing is sealed under yet: the next start moves the file's key again.
      fresh->wipe();
      base::logWarning("credentials: the items of " + DataFolder::shown(dir_) +
                       " could not be sealed anew; the key stays in " + keyFilePath().string());
      file_.setRecord(folder_.id, KeyHome::file);
      return placed(*fileKey_);
    }
    removeKeyFile();
    base::logInfo("credentials: moved the key of " + DataFolder::shown(dir_) +
                  " into the desktop keyring, a fresh one, and sealed every item anew");
    auto result = placed(*fresh);
    fresh->wipe();
    return result;
  }

  PlacedKey noKeyYet() {
    sayLost(false);
    const auto& items = file_.contents().items;
    if (!items.empty()) {
      base::logWarning(
          "credentials: the desktop keyring has no key for the " + std::to_string(items.size()) +
          " stored items of " + DataFolder::shown(dir_) +
          "; they are left as they are, read as absent, and kept aside under their own id at the "
          "next login, for their key to open again");
    }
    PlacedKey result;
    result.atFirstStore = true;
    return result;
  }

  // A group kept aside whose key the keyring has, and that opens its items, is the folder's again.
  bool foldBack() {
    const auto& aside = file_.contents().aside;
    for (std::size_t i = 0; i < aside.size(); ++i) {
      auto found = keyring_->lookup(identity(aside[i].folderId), until_);
      auto key = found.status == Status::found ? CredentialKey::fromBytes(found.secret) : std::nullopt;
      if (!key || !opensAny(*key, aside[i].items)) {
        if (key) key->wipe();
        wipeText(found.secret);
        continue;
      }
      key->wipe();
      CredentialContents next = file_.contents();
      AsideItems back = std::move(next.aside[i]);
      next.aside.erase(next.aside.begin() + static_cast<std::ptrdiff_t>(i));
      const std::size_t others = next.items.size();
      if (others > 0)
        next.aside.insert(next.aside.begin(), AsideItems{next.folderId, next.keyHome, std::move(next.items)});
      next.items = std::move(back.items);
      file_.setRecord(back.folderId, KeyHome::keyring);
      if (!file_.writable() || !file_.replace(std::move(next))) {
        // Left as it was: this run reads nothing stored, and the next start tries again.
        file_.setRecord({}, KeyHome::unknown);
        wipeText(found.secret);
        return false;
      }
      keyringSecret_ = std::move(found.secret);
      folder_ = identity(back.folderId);
      olderForm_ = found.olderForm;
      underOldIdentity_ = false;
      base::logInfo(
          "credentials: the desktop keyring has the key of the items kept aside in " +
          DataFolder::shown(dir_) + "; they are the folder's again" +
          (others > 0 ? " (the " + std::to_string(others) + " items of another key kept aside)" : ""));
      return true;
    }
    return false;
  }

  // `sayBeside`: whether this is where no keyring answers (said once per run), not one that refused.
  PlacedKey useFile(bool sayBeside = true) {
    sayLost(false);
    if (sayBeside) sayKeyIsBeside();
    std::string id = folder_.id;
    if (id.empty()) {
      auto fresh = newId();
      if (!fresh) return {};
      id = *fresh;
    }
    record(id, KeyHome::file);
    return placed(*fileKey_);
  }

  // Keeps `key` in the keyring under the folder's identity with the new id `id`; what the keyring said.
  SecretKeyring::Lookup keepUnder(const std::string& id, const CredentialKey& key) {
    auto folder = folder_;
    folder.id = id;
    auto stored = keyring_->store(folder, key.view(), until_, SecretKeyring::Earlier::keep);
    wipeText(stored.secret);
    return stored;
  }

  enum class Recording { now, atNextWrite };

  // The first store's key is recorded by that store's write, which keeps the old id's items aside first.
  void recordAtNextWrite(const std::string& id, KeyHome home) {
    file_.setRecord(id, home);
    file_.keepItemsAsideAtNextWrite();
  }

  PlacedKey makeFile(Recording recording = Recording::now) {
    auto fresh = CredentialKey::random();
    auto id = newId();
    if (!fresh) base::logWarning("credentials: no random key could be made; nothing can be stored");
    if (!fresh || !id) return {};
    const auto path = keyFilePath();
    switch (createExclusiveFile(path, fresh->view())) {
      case CreateResult::created:
        fileKey_ = *fresh;
        break;
      // Another start made it first; its key is the one on disk, so it is the one to use.
      case CreateResult::exists:
        if (auto bytes = readWholeFile(path)) {
          fileKey_ = CredentialKey::fromBytes(*bytes);
          wipeText(*bytes);
        }
        break;
      case CreateResult::failed:
        break;
    }
    fresh->wipe();
    sayLost(true);
    if (!fileKey_) {
      base::logWarning("credentials: the key file " + path.string() +
                       " could not be made; nothing can be stored");
      return {};
    }
    sayKeyIsBeside();
    if (recording == Recording::atNextWrite) {
      recordAtNextWrite(*id, KeyHome::file);
    } else {
      sayItemsLeft(*fileKey_);
      record(*id, KeyHome::file);
    }
    return placed(*fileKey_);
  }

  PlacedKey newFileUnlessKeyring(KeyFileState keyFile, StoredItems items) {
    const KeyHome home = file_.contents().keyHome;
    // Items of a file that does not say where its key lives may be sealed by a key in the keyring.
    if (home == KeyHome::keyring || (items == StoredItems::present && home != KeyHome::file))
      return thisRunOnly();
    if (keyFile == KeyFileState::unusable && !setAsideKeyFile()) return {};
    if (keyFile == KeyFileState::absent && items == StoredItems::present)
      lost_ = "the key file " + keyFilePath().string() + " is missing";
    return makeFile();
  }

  const std::filesystem::path& dir_;
  CredentialFile& file_;
  SecretKeyring* keyring_;
  SecretKeyring::Deadline until_;
  SecretKeyring::FolderIdentity folder_;
  std::optional<CredentialKey> fileKey_;
  std::string keyringSecret_;
  bool underOldIdentity_ = false;
  bool olderForm_ = false;
  std::string problem_;
  // What was set aside or found unusable, said with what was done about it.
  std::string lost_;
};

}  // namespace

KeyDecision decideKeyPlace(KeyringState keyring, KeyFileState keyFile, StoredItems items) {
  if (items == StoredItems::unread) return {KeyAction::thisRunOnly};
  const bool unusable = keyFile == KeyFileState::unusable;
  const bool present = keyFile == KeyFileState::present;
  switch (keyring) {
    case KeyringState::hasKey:
      if (present) return {KeyAction::keepTheOneThatOpens};
      return {KeyAction::useKeyring, unusable};
    case KeyringState::answersWithout:
      if (present) return {KeyAction::moveIntoKeyring};
      return {KeyAction::makeAtFirstStore, unusable};
    case KeyringState::locked:
    case KeyringState::refuses:
    case KeyringState::slow:
      return {present ? KeyAction::fileWhereRecorded : KeyAction::thisRunOnly};
    case KeyringState::unreachable:
      return {present ? KeyAction::fileWhereRecorded : KeyAction::newFileUnlessKeyring};
    case KeyringState::endsWithSession:
      if (present) return {KeyAction::useFile};
      return {KeyAction::makeFile, unusable};
  }
  return {KeyAction::thisRunOnly};
}

PlacedKey placeKey(const std::filesystem::path& dir, CredentialFile& file, SecretKeyring* keyring,
                   std::chrono::steady_clock::time_point until) {
  return Placing(dir, file, keyring, until).run();
}

PlacedKey placeKeyAtFirstStore(const std::filesystem::path& dir, CredentialFile& file, SecretKeyring* keyring,
                               std::chrono::steady_clock::time_point until) {
  return Placing(dir, file, keyring, until).atFirstStore();
}

void resetKeyPlaceWarnings() {
  saidKeyIsBeside = false;
  saidThisRunOnly = false;
}

}  // namespace store
