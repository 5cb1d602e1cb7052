#include "platform/store/CredentialStore.h"

#include <cassert>
#include <map>
#include <mutex>

#include "platform/base/Log.h"
#include "platform/store/DataFolderLock.h"
#include "platform/store/KeyPlace.h"
#include "platform/store/SecretKeyring.h"
#include "platform/store/StoreFiles.h"

namespace store {
namespace {

using Texts = std::map<std::string, std::string, std::less<>>;

std::mutex& standardMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<CredentialStore>& standardSlot() {
  static std::shared_ptr<CredentialStore> store;
  return store;
}

void forget(Texts& texts, std::string_view name) {
  auto it = texts.find(name);
  if (it == texts.end()) return;
  wipeText(it->second);
  texts.erase(it);
}

void forgetAll(Texts& texts) {
  for (auto& entry : texts) wipeText(entry.second);
  texts.clear();
}

void keep(Texts& texts, std::string_view name, std::string_view text) {
  forget(texts, name);
  texts.emplace(std::string(name), std::string(text));
}

}  // namespace

struct CredentialStore::Impl {
  explicit Impl(std::filesystem::path dir) : file(std::move(dir)) {}

  CredentialFile file;
  mutable std::mutex mutex;
  std::optional<CredentialKey> key;
  // The key could not be had: nothing stored is read, and what the run stores stays in `runOnly`.
  bool thisRunOnly = false;
  // The keyring answered without the folder's key: the first store makes one (KeyPlace.h).
  bool keyAtFirstStore = false;
  std::shared_ptr<SecretKeyring> keyring;
  // Texts already opened, so a read that every request makes (the access token) costs no cipher work.
  // Written through by set, dropped by remove and whenever another writer changed the file; an item that
  // does not open is never kept here.
  Texts opened;
  // What a run that keeps its texts for itself stored, and what the client fetched itself while the folder
  // had no key yet; no read of the file touches it.
  Texts runOnly;

  ~Impl() {
    if (key) key->wipe();
    forgetAll(opened);
    forgetAll(runOnly);
  }

  std::string entryOfAnotherUser() const {
    for (const auto& entry : {file.path(), file.dir() / kKeyFileName}) {
      if (auto owner = otherUsersOwner(entry)) {
        return entry.string() + " belongs to another user (uid " + std::to_string(*owner) + ")";
      }
    }
    return {};
  }
};

CredentialStore::CredentialStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CredentialStore::~CredentialStore() = default;

std::shared_ptr<CredentialStore> CredentialStore::openInMemory() {
  auto impl = std::make_unique<Impl>(std::filesystem::path());
  impl->key = CredentialKey::random();
  return std::shared_ptr<CredentialStore>(new CredentialStore(std::move(impl)));
}

std::shared_ptr<CredentialStore> CredentialStore::open(const std::filesystem::path& dataDir,
                                                       std::shared_ptr<SecretKeyring> keyring) {
  // All keyring calls of a start share one budget, so a keyring that stalls costs the start that at most.
  const auto until = std::chrono::steady_clock::now() + kKeyringBudget;
  auto impl = std::make_unique<Impl>(dataDir);
  if (!ensurePrivateDirectory(dataDir)) {
    impl->file.markUnwritable();
    base::logWarning("credentials: the folder " + dataDir.string() +
                     " could not be made; nothing can be stored");
  } else if (const std::string foreign = impl->entryOfAnotherUser(); !foreign.empty()) {
    // Items sealed under a key another user made, or written into their file, would be theirs to read.
    impl->file.markUnwritable();
    base::logWarning("credentials: " + foreign + "; it is left as it is and nothing can be stored");
  } else if (std::string error; auto lock = DataFolderLock::lockForWriting(dataDir, error)) {
    // The repairs of the start (a damaged file set aside, a key moved) are writes like any other.
    impl->file.read(CredentialFile::Reading::atOpen);
    if (impl->file.writable()) {
      auto placed = placeKey(dataDir, impl->file, keyring.get(), until);
      impl->key = placed.key;
      impl->thisRunOnly = placed.thisRunOnly;
      impl->keyAtFirstStore = placed.atFirstStore;
      if (placed.atFirstStore) impl->keyring = std::move(keyring);
      if (placed.key) placed.key->wipe();
    }
  } else {
    impl->file.markUnwritable();
    base::logWarning("credentials: " + error + "; nothing can be stored");
  }
  return std::shared_ptr<CredentialStore>(new CredentialStore(std::move(impl)));
}

bool CredentialStore::set(std::string_view key, std::string_view text, Origin origin) {
  std::lock_guard lock(impl_->mutex);
  if (impl_->keyAtFirstStore && origin == Origin::fetchedByTheClient) {
    keep(impl_->runOnly, key, text);
    return true;
  }
  if (impl_->keyAtFirstStore) {
    // A person stores something: now a key is worth making. The keyring gets a budget of its own.
    impl_->keyAtFirstStore = false;
    auto placed = placeKeyAtFirstStore(impl_->file.dir(), impl_->file, impl_->keyring.get(),
                                       std::chrono::steady_clock::now() + kKeyringBudget);
    impl_->keyring.reset();
    impl_->key = placed.key;
    impl_->thisRunOnly = placed.thisRunOnly;
    if (placed.key) placed.key->wipe();
  }
  if (impl_->thisRunOnly) {
    keep(impl_->runOnly, key, text);
    return true;
  }
  if (!impl_->file.writable() || !impl_->key) {
    base::logWarning("credentials: could not store " + quotedItemName(key) +
                     ": the store has no usable file or key");
    return false;
  }
  // What was kept for this run before a person stored something is superseded by what is written now.
  forget(impl_->runOnly, key);
  auto sealed = sealItem(*impl_->key, key, text);
  if (!sealed) {
    base::logWarning("credentials: could not seal " + quotedItemName(key));
    return false;
  }
  const auto outcome = impl_->file.rewrite(
      key, "store",
      [&](CredentialContents& next) {
        next.items[std::string(key)] = *sealed;
        return true;
      },
      [&] { forgetAll(impl_->opened); });
  if (outcome == CredentialFile::Outcome::failed) return false;
  keep(impl_->opened, key, text);
  return true;
}

std::optional<std::string> CredentialStore::get(std::string_view key) const {
  std::lock_guard lock(impl_->mutex);
  if (auto it = impl_->runOnly.find(key); it != impl_->runOnly.end()) return it->second;
  if (impl_->thisRunOnly) return std::nullopt;
  auto& file = impl_->file;
  if (!file.inMemory() && file.changedSinceSeen()) {
    // Another writer may have changed or removed what was opened.
    forgetAll(impl_->opened);
    file.read(CredentialFile::Reading::look);
  }
  if (auto known = impl_->opened.find(key); known != impl_->opened.end()) return known->second;
  const auto& items = file.contents().items;
  auto it = items.find(key);
  if (it == items.end()) return std::nullopt;
  std::optional<std::string> plain;
  if (impl_->key) plain = openItem(*impl_->key, key, it->second);
  if (!plain) {
    base::logWarning("credentials: the item " + quotedItemName(key) +
                     " did not open (altered, or sealed under another key or name); it reads as absent");
    return plain;
  }
  impl_->opened.emplace(std::string(key), *plain);
  return plain;
}

bool CredentialStore::remove(std::string_view key) {
  return removeKeys({key});
}

bool CredentialStore::removeKeys(std::initializer_list<std::string_view> keys) {
  std::lock_guard lock(impl_->mutex);
  // A text kept for this run goes alone; the file loses the item too, since an earlier run may have stored
  // it there.
  std::string names;
  for (const auto key : keys) {
    forget(impl_->runOnly, key);
    forget(impl_->opened, key);
    names += (names.empty() ? "" : ", ") + std::string(key);
  }
  const auto outcome = impl_->file.rewrite(
      names, "remove",
      [&](CredentialContents& next) {
        bool changed = false;
        for (const auto key : keys) changed = next.items.erase(std::string(key)) > 0 || changed;
        return changed;
      },
      [&] { forgetAll(impl_->opened); });
  return outcome != CredentialFile::Outcome::failed;
}

void CredentialStore::installStandard(std::shared_ptr<CredentialStore> store) {
  std::lock_guard lock(standardMutex());
  standardSlot() = std::move(store);
}

CredentialStore& CredentialStore::standard() {
  std::lock_guard lock(standardMutex());
  auto& slot = standardSlot();
  if (!slot) {
    assert(false && "CredentialStore::installStandard must run before standard()");
    base::logWarning("credentials: no standard store was installed; using one in memory");
    slot = openInMemory();
  }
  return *slot;
}

void CredentialStore::resetStandardForTesting() {
  std::lock_guard lock(standardMutex());
  standardSlot().reset();
  // A test's run starts as a run of the program does.
  resetKeyPlaceWarnings();
}

}  // namespace store
