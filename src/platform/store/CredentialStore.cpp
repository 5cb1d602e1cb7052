#include "platform/store/CredentialStore.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <cassert>
#include <climits>
#include <functional>
#include <map>
#include <mutex>

#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/store/DataFolder.h"
#include "platform/store/DataFolderLock.h"
#include "platform/store/SecretKeyring.h"
#include "platform/store/StoreFiles.h"

namespace store {
namespace {

constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr int kFormat = 1;

using Key = std::array<unsigned char, kKeySize>;
// Item key -> base64 of nonce | ciphertext | tag, exactly as in the file, so a rewrite keeps items
// this run cannot open.
using Items = std::map<std::string, std::string, std::less<>>;

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

const unsigned char* bytesOf(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}
unsigned char* bytesOf(std::string& s) {
  return reinterpret_cast<unsigned char*>(s.data());
}

bool fitsInt(size_t n) {
  return n <= static_cast<size_t>(INT_MAX) - kNonceSize - kTagSize;
}

// Seals `plain` under `key` with a fresh random nonce; `name` is bound in as associated data.
std::optional<std::string> seal(const Key& key, std::string_view name, std::string_view plain) {
  if (!fitsInt(plain.size()) || !fitsInt(name.size())) return std::nullopt;
  std::string out(kNonceSize + plain.size() + kTagSize, '\0');
  unsigned char* nonce = bytesOf(out);
  unsigned char* body = nonce + kNonceSize;
  unsigned char* tag = body + plain.size();
  if (RAND_bytes(nonce, kNonceSize) != 1) return std::nullopt;
  CipherContext ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
            EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) == 1 &&
            (name.empty() || EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytesOf(name),
                                               static_cast<int>(name.size())) == 1) &&
            (plain.empty() ||
             EVP_EncryptUpdate(ctx.get(), body, &len, bytesOf(plain), static_cast<int>(plain.size())) == 1) &&
            EVP_EncryptFinal_ex(ctx.get(), tag, &len) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
  if (!ok) {
    OPENSSL_cleanse(out.data(), out.size());
    return std::nullopt;
  }
  return out;
}

// Opens what `seal` made; nullopt when the key, the name, the nonce, the text or the tag differ.
std::optional<std::string> openSealed(const Key& key, std::string_view name, std::string_view sealed) {
  if (sealed.size() < kNonceSize + kTagSize || !fitsInt(name.size())) return std::nullopt;
  std::string_view body = sealed.substr(kNonceSize, sealed.size() - kNonceSize - kTagSize);
  std::array<unsigned char, kTagSize> tag;
  std::copy_n(bytesOf(sealed) + kNonceSize + body.size(), kTagSize, tag.begin());
  std::string plain(body.size(), '\0');
  CipherContext ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), bytesOf(sealed)) == 1 &&
            (name.empty() || EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytesOf(name),
                                               static_cast<int>(name.size())) == 1) &&
            (body.empty() || EVP_DecryptUpdate(ctx.get(), bytesOf(plain), &len, bytesOf(body),
                                               static_cast<int>(body.size())) == 1) &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
            EVP_DecryptFinal_ex(ctx.get(), bytesOf(plain) + plain.size(), &len) == 1;
  if (!ok) {
    // Text that failed its tag is not to be trusted or kept.
    OPENSSL_cleanse(plain.data(), plain.size());
    return std::nullopt;
  }
  return plain;
}

std::string base64Encode(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(bytesOf(out), bytesOf(bytes), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0 || text.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(bytesOf(out), bytesOf(text), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // The decoder counts the padding as bytes.
  size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

std::optional<Items> parseItems(const std::string& bytes) {
  auto parsed = base::parseOutsideJson(bytes);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const Json& doc = *parsed;
  auto format = doc.find("format");
  auto items = doc.find("items");
  if (format == doc.end() || !format->is_number_integer() || format->get<int>() != kFormat ||
      items == doc.end() || !items->is_object()) {
    return std::nullopt;
  }
  Items result;
  // An entry of the wrong kind is kept as one that will not open, so it reads as absent with a warning.
  for (auto& [name, value] : items->items()) result[name] = value.is_string() ? value.get<std::string>() : "";
  return result;
}

std::optional<std::string> serialize(const Items& items) {
  Json doc = {{"format", kFormat}, {"items", Json::object()}};
  for (const auto& [name, sealed] : items) doc["items"][name] = sealed;
  try {
    return doc.dump(1);
  } catch (const Json::exception&) {
    // A key name that is not UTF-8 cannot be written as JSON.
    return std::nullopt;
  }
}

bool isPresent(const std::filesystem::path& file) {
  struct stat st;
  return ::lstat(file.c_str(), &st) == 0;
}

std::string quoted(std::string_view key) {
  return "\"" + std::string(key) + "\"";
}

std::mutex& standardMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<CredentialStore>& standardSlot() {
  static std::shared_ptr<CredentialStore> store;
  return store;
}

// How a read of the file deals with one that is no credential store.
enum class Reading {
  kAtOpen,     // moved aside, and a file open to others narrowed
  kUnderLock,  // moved aside: the write that follows starts a fresh file
  kLook,       // read as empty: only a writer, under the lock, moves a file
};

std::string_view bytesOf(const Key& key) {
  return {reinterpret_cast<const char*>(key.data()), key.size()};
}

void syncFolderOf(const std::filesystem::path& file) {
  Fd fd(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

bool sameFileState(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Whether this run has said that the key lies beside the secrets: once is enough.
std::atomic<bool> saidKeyIsBeside{false};

}  // namespace

struct CredentialStore::Impl {
  // Where the key of this run is.
  enum class KeyPlace {
    // A file beside the items: no keyring answers here, or none was asked.
    kFile,
    // The desktop's keyring, under the data folder's identity.
    kKeyring,
    // Nowhere that lasts: the keyring is locked or refused. Texts stored in this run are kept in memory
    // only; what the file holds stays as it is (it opens again once the keyring gives the key), but a
    // removal still takes it out of the file, so a logout holds whatever the keyring does.
    kThisRunOnly,
  };

  // Empty for a store kept in memory.
  std::filesystem::path dir;
  mutable std::mutex mutex;
  std::optional<Key> key;
  KeyPlace place = KeyPlace::kFile;
  // The items as the file held them when last read or written.
  Items items;
  // The file as last read or written, held open so that its inode is not given to another file while a
  // look compares it with what the name holds now. Invalid when there was none.
  Fd seen{-1};
  struct stat seenState {};
  // Texts already opened, so a read that every request makes (the access token) costs no cipher work.
  // Written through by set, dropped by remove and whenever another writer changed the file; an item that
  // does not open is never kept here. With the key kept for this run only, the texts of this run.
  std::map<std::string, std::string, std::less<>> opened;
  // False when writing would replace a file we could neither read nor move aside.
  bool writable = true;

  ~Impl() {
    if (key) OPENSSL_cleanse(key->data(), key->size());
    forgetAllOpened();
  }

  static void forget(std::string& text) { OPENSSL_cleanse(text.data(), text.size()); }

  void dropOpened(std::string_view name) {
    auto it = opened.find(name);
    if (it == opened.end()) return;
    forget(it->second);
    opened.erase(it);
  }

  void forgetAllOpened() {
    for (auto& entry : opened) forget(entry.second);
    opened.clear();
  }

  std::filesystem::path file() const { return dir / kFileName; }
  std::filesystem::path keyFile() const { return dir / kKeyFileName; }

  std::string entryOfAnotherUser() const {
    for (const auto& entry : {file(), keyFile()}) {
      if (auto owner = otherUsersOwner(entry)) {
        return entry.string() + " belongs to another user (uid " + std::to_string(*owner) + ")";
      }
    }
    return {};
  }

  bool persist(const Items& next) {
    if (dir.empty()) return true;
    auto bytes = serialize(next);
    return bytes && writeFileAtomically(file(), *bytes);
  }

  // Whether the name now holds another file than the one last read or written (or one was added or
  // taken away): another writer changed the items since.
  bool fileChanged() const {
    struct stat now {};
    const bool present = ::lstat(file().c_str(), &now) == 0;
    if (!seen.valid()) return present;
    return !present || !sameFileState(now, seenState);
  }

  void noteWritten() {
    Fd fd(::open(file().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.valid() && ::fstat(fd.get(), &seenState) == 0) {
      seen = std::move(fd);
    } else {
      seen = Fd(-1);
    }
  }

  // Reads the items as the file holds them now; the texts opened before are forgotten, since another
  // writer may have changed or removed them.
  void readItems(Reading reading) {
    forgetAllOpened();
    items.clear();
    seen = Fd(-1);
    const auto path = file();
    if (!isPresent(path)) return;
    Fd opened(-1);
    auto bytes = readWholeFile(path, opened);
    auto parsed = bytes ? parseItems(*bytes) : std::nullopt;
    if (parsed) {
      items = std::move(*parsed);
      if (::fstat(opened.get(), &seenState) == 0) seen = std::move(opened);
      if (reading == Reading::kAtOpen && restrictToOwner(path))
        base::logWarning("credentials: " + path.string() + " was open to others; made it owner-only");
      return;
    }
    if (reading == Reading::kLook) return;
    auto moved = moveAside(path);
    if (!moved) {
      writable = false;
      base::logWarning("credentials: " + path.string() +
                       " is not a credential store and could not be moved aside; nothing can be stored");
      return;
    }
    base::logWarning("credentials: " + path.string() + " is not a credential store; moved it to " +
                     moved->string() + " and started empty");
  }

  enum class Outcome { kWritten, kUnchanged, kFailed };

  // Applies `change` to the items as the file holds them now, under the folder's write lock, and writes
  // the result: what another writer changed since this store last looked is kept, never written over.
  // `change` gives false when it changed nothing.
  Outcome rewrite(std::string_view name, const char* what, const std::function<bool(Items&)>& change) {
    if (!writable) {
      Items next = items;
      if (!change(next)) return Outcome::kUnchanged;
      base::logWarning(std::string("credentials: could not ") + what + " " + quoted(name) +
                       ": the store has no usable file");
      return Outcome::kFailed;
    }
    std::unique_ptr<DataFolderLock> lock;
    if (!dir.empty()) {
      std::string error;
      lock = DataFolderLock::lockForWriting(dir, error);
      if (!lock) {
        base::logWarning(std::string("credentials: could not ") + what + " " + quoted(name) + ": " + error);
        return Outcome::kFailed;
      }
      readItems(Reading::kUnderLock);
      if (!writable) {
        base::logWarning(std::string("credentials: could not ") + what + " " + quoted(name) +
                         ": the store has no usable file");
        return Outcome::kFailed;
      }
    }
    Items next = items;
    if (!change(next)) return Outcome::kUnchanged;
    if (!persist(next)) {
      base::logWarning(std::string("credentials: could not ") + what + " " + quoted(name) +
                       ": the file could not be written");
      return Outcome::kFailed;
    }
    items = std::move(next);
    if (!dir.empty()) noteWritten();
    return Outcome::kWritten;
  }

  std::optional<Key> readKey() const {
    auto bytes = readWholeFile(keyFile());
    if (!bytes || bytes->size() != kKeySize) {
      if (bytes) OPENSSL_cleanse(bytes->data(), bytes->size());
      return std::nullopt;
    }
    Key k;
    std::copy(bytes->begin(), bytes->end(), k.begin());
    OPENSSL_cleanse(bytes->data(), bytes->size());
    return k;
  }

  // The key file beside the items, when it is usable; one that is not is moved aside (false, with
  // `lost` saying so, when that fails too: nothing can be stored then).
  bool readKeyFile(std::optional<Key>& found, std::string& lost) {
    const auto path = keyFile();
    if (!isPresent(path)) return true;
    found = readKey();
    if (found) {
      if (restrictToOwner(path))
        base::logWarning("credentials: " + path.string() + " was open to others; made it owner-only");
      return true;
    }
    auto moved = moveAside(path);
    if (!moved) {
      base::logWarning("credentials: the key file " + path.string() +
                       " is unusable and could not be moved aside; nothing can be stored");
      return false;
    }
    lost = "the key file " + path.string() + " was unusable (moved it to " + moved->string() + ")";
    return true;
  }

  // Items sealed under a key that is gone can never open again; they are moved aside with the file (never
  // deleted, in case the key turns up) so that a new key starts with an empty store. False when the file
  // cannot be moved: nothing can be stored then.
  bool setAsideUnopenable(std::string& lost) {
    if (items.empty() || !writable) return writable;
    auto moved = moveAside(file());
    if (!moved) {
      writable = false;
      base::logWarning("credentials: " + lost + " and " + file().string() +
                       " could not be moved aside; nothing can be stored");
      return false;
    }
    lost += "; the " + std::to_string(items.size()) + " stored items can no longer be opened and read " +
            "as absent (moved " + file().string() + " to " + moved->string() + ")";
    items.clear();
    seen = Fd(-1);
    return true;
  }

  static std::optional<Key> randomKey() {
    Key fresh;
    if (RAND_bytes(fresh.data(), kKeySize) != 1) {
      OPENSSL_cleanse(fresh.data(), fresh.size());
      base::logWarning("credentials: no random key could be made; nothing can be stored");
      return std::nullopt;
    }
    return fresh;
  }

  // Uses the key beside the items, or makes one.
  void loadOrMakeKey() {
    const auto path = keyFile();
    std::string lost;
    if (!readKeyFile(key, lost)) return;
    if (key) return;
    if (lost.empty() && !items.empty()) lost = "the key file " + path.string() + " is missing";
    if (!setAsideUnopenable(lost)) return;

    auto fresh = randomKey();
    if (!fresh) return;
    switch (createExclusiveFile(path, bytesOf(*fresh))) {
      case CreateResult::created:
        key = fresh;
        break;
      // Another start made it first; its key is the one on disk, so it is the one to use.
      case CreateResult::exists:
        key = readKey();
        break;
      case CreateResult::failed:
        break;
    }
    OPENSSL_cleanse(fresh->data(), fresh->size());
    if (!lost.empty()) base::logWarning("credentials: " + lost + "; made a new key");
    if (!key)
      base::logWarning("credentials: the key file " + path.string() +
                       " could not be made; nothing can be stored");
  }

  SecretKeyring::FolderIdentity identity() const {
    struct stat st {};
    SecretKeyring::FolderIdentity folder{DataFolder::shown(dir), ""};
    if (::stat(dir.c_str(), &st) == 0) folder.inode = std::to_string(st.st_ino);
    return folder;
  }

  void sayKeyIsBeside(const std::string& problem) {
    if (saidKeyIsBeside.exchange(true)) return;
    base::logWarning("credentials: no desktop keyring answers (" + problem + "); the secrets in " +
                     DataFolder::shown(dir) + " are sealed by a key kept beside them, in " +
                     DataFolder::shown(keyFile()));
  }

  void keepForThisRunOnly(const std::string& problem) {
    place = KeyPlace::kThisRunOnly;
    if (key) OPENSSL_cleanse(key->data(), key->size());
    key.reset();
    base::logWarning("credentials: the desktop keyring did not give the key of " + DataFolder::shown(dir) +
                     " (" + problem + "); nothing stored is read and nothing is remembered after this run");
  }

  // Takes the key from the keyring, moves a key file found beside the items into it, or makes a key there;
  // keeps the key file where no keyring answers.
  void takeKeyFromKeyring(SecretKeyring& keyring) {
    const auto folder = identity();
    auto found = keyring.lookup(folder);
    if (found.status == SecretKeyring::Status::kUnreachable) {
      sayKeyIsBeside(found.problem);
      loadOrMakeKey();
      return;
    }
    if (found.status == SecretKeyring::Status::kRefused) {
      keepForThisRunOnly(found.problem);
      return;
    }
    place = KeyPlace::kKeyring;
    std::string lost;
    std::optional<Key> fileKey;
    if (!readKeyFile(fileKey, lost)) {
      forget(found.secret);
      return;
    }
    // A key file is the key the items were last sealed under (a run where no keyring answered made it):
    // it replaces what the keyring held, and goes once the keyring has it.
    if (fileKey) {
      forget(found.secret);
      key = fileKey;
      OPENSSL_cleanse(fileKey->data(), fileKey->size());
      auto stored = keyring.store(folder, bytesOf(*key));
      forget(stored.secret);
      if (stored.status == SecretKeyring::Status::kUnreachable) {
        place = KeyPlace::kFile;
        sayKeyIsBeside(stored.problem);
        return;
      }
      if (stored.status != SecretKeyring::Status::kFound) {
        place = KeyPlace::kFile;
        base::logWarning("credentials: the desktop keyring did not take the key in " + keyFile().string() +
                         " (" + stored.problem + "); it stays there");
        return;
      }
      if (::unlink(keyFile().c_str()) != 0) {
        base::logWarning("credentials: the key of " + DataFolder::shown(dir) +
                         " is in the desktop keyring now, but " + keyFile().string() +
                         " could not be removed");
        return;
      }
      syncFolderOf(keyFile());
      base::logInfo("credentials: moved the key in " + keyFile().string() + " into the desktop keyring");
      return;
    }
    if (found.status == SecretKeyring::Status::kFound && found.secret.size() == kKeySize) {
      Key k;
      std::copy(found.secret.begin(), found.secret.end(), k.begin());
      forget(found.secret);
      key = k;
      OPENSSL_cleanse(k.data(), k.size());
      return;
    }
    forget(found.secret);
    if (lost.empty() && !items.empty()) {
      lost = "the key of " + DataFolder::shown(dir) + " is neither in the desktop keyring nor in " +
             DataFolder::shown(keyFile());
    }
    if (!setAsideUnopenable(lost)) return;
    auto fresh = randomKey();
    if (!fresh) return;
    auto stored = keyring.store(folder, bytesOf(*fresh));
    forget(stored.secret);
    if (stored.status == SecretKeyring::Status::kUnreachable) {
      OPENSSL_cleanse(fresh->data(), fresh->size());
      place = KeyPlace::kFile;
      sayKeyIsBeside(stored.problem);
      if (!lost.empty()) base::logWarning("credentials: " + lost);
      loadOrMakeKey();
      return;
    }
    if (!lost.empty()) base::logWarning("credentials: " + lost + "; made a new key");
    if (stored.status != SecretKeyring::Status::kFound) {
      OPENSSL_cleanse(fresh->data(), fresh->size());
      keepForThisRunOnly(stored.problem);
      return;
    }
    key = fresh;
    OPENSSL_cleanse(fresh->data(), fresh->size());
  }
};

CredentialStore::CredentialStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CredentialStore::~CredentialStore() = default;

std::shared_ptr<CredentialStore> CredentialStore::openInMemory() {
  auto impl = std::make_unique<Impl>();
  Key k;
  if (RAND_bytes(k.data(), kKeySize) == 1) impl->key = k;
  OPENSSL_cleanse(k.data(), k.size());
  return std::shared_ptr<CredentialStore>(new CredentialStore(std::move(impl)));
}

std::shared_ptr<CredentialStore> CredentialStore::open(const std::filesystem::path& dataDir,
                                                       std::shared_ptr<SecretKeyring> keyring) {
  auto impl = std::make_unique<Impl>();
  impl->dir = dataDir;
  if (!ensurePrivateDirectory(dataDir)) {
    impl->writable = false;
    base::logWarning("credentials: the folder " + dataDir.string() +
                     " could not be made; nothing can be stored");
  } else if (const std::string foreign = impl->entryOfAnotherUser(); !foreign.empty()) {
    // Items sealed under a key another user made, or written into their file, would be theirs to read.
    impl->writable = false;
    base::logWarning("credentials: " + foreign + "; it is left as it is and nothing can be stored");
  } else if (std::string error; auto lock = DataFolderLock::lockForWriting(dataDir, error)) {
    // The repairs of the start (a damaged file set aside, a key moved) are writes like any other.
    impl->readItems(Reading::kAtOpen);
    if (keyring) {
      impl->takeKeyFromKeyring(*keyring);
    } else {
      impl->loadOrMakeKey();
    }
  } else {
    impl->writable = false;
    base::logWarning("credentials: " + error + "; nothing can be stored");
  }
  return std::shared_ptr<CredentialStore>(new CredentialStore(std::move(impl)));
}

bool CredentialStore::set(std::string_view key, std::string_view text) {
  std::lock_guard lock(impl_->mutex);
  if (impl_->place == Impl::KeyPlace::kThisRunOnly) {
    impl_->dropOpened(key);
    impl_->opened.emplace(std::string(key), std::string(text));
    return true;
  }
  if (!impl_->writable || !impl_->key) {
    base::logWarning("credentials: could not store " + quoted(key) + ": the store has no usable file or key");
    return false;
  }
  auto sealed = seal(*impl_->key, key, text);
  if (!sealed) {
    base::logWarning("credentials: could not seal " + quoted(key));
    return false;
  }
  const std::string encoded = base64Encode(*sealed);
  const auto outcome = impl_->rewrite(key, "store", [&](Items& next) {
    next[std::string(key)] = encoded;
    return true;
  });
  if (outcome == Impl::Outcome::kFailed) return false;
  impl_->dropOpened(key);
  impl_->opened.emplace(std::string(key), std::string(text));
  return true;
}

std::optional<std::string> CredentialStore::get(std::string_view key) const {
  std::lock_guard lock(impl_->mutex);
  const bool fromFile = impl_->place != Impl::KeyPlace::kThisRunOnly;
  if (fromFile && !impl_->dir.empty() && impl_->fileChanged()) impl_->readItems(Reading::kLook);
  if (auto known = impl_->opened.find(key); known != impl_->opened.end()) return known->second;
  if (!fromFile) return std::nullopt;
  auto it = impl_->items.find(key);
  if (it == impl_->items.end()) return std::nullopt;
  std::optional<std::string> plain;
  if (impl_->key) {
    auto sealed = base64Decode(it->second);
    if (sealed) plain = openSealed(*impl_->key, key, *sealed);
  }
  if (!plain) {
    base::logWarning("credentials: the item " + quoted(key) +
                     " did not open (altered, or sealed under another key or name); it reads as absent");
    return plain;
  }
  impl_->opened.emplace(std::string(key), *plain);
  return plain;
}

bool CredentialStore::remove(std::string_view key) {
  std::lock_guard lock(impl_->mutex);
  // Even a text kept for this run only goes from the file too: an earlier run may have stored it there.
  impl_->dropOpened(key);
  const auto outcome =
      impl_->rewrite(key, "remove", [&](Items& next) { return next.erase(std::string(key)) > 0; });
  return outcome != Impl::Outcome::kFailed;
}

bool CredentialStore::removeKeys(std::initializer_list<std::string_view> keys) {
  std::lock_guard lock(impl_->mutex);
  std::string names;
  for (const auto key : keys) {
    impl_->dropOpened(key);
    names += (names.empty() ? "" : ", ") + std::string(key);
  }
  const auto outcome = impl_->rewrite(names, "remove", [&](Items& next) {
    bool changed = false;
    for (const auto key : keys) changed = next.erase(std::string(key)) > 0 || changed;
    return changed;
  });
  return outcome != Impl::Outcome::kFailed;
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
  saidKeyIsBeside = false;
}

}  // namespace store
