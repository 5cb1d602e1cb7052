#include "platform/store/CredentialStore.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cassert>
#include <climits>
#include <map>
#include <mutex>

#include "platform/base/Json.h"
#include "platform/base/Log.h"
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

}  // namespace

struct CredentialStore::Impl {
  // Empty for a store kept in memory.
  std::filesystem::path dir;
  mutable std::mutex mutex;
  std::optional<Key> key;
  Items items;
  // Texts already opened, so a read that every request makes (the access token) costs no cipher work.
  // Written through by set, dropped by remove; an item that does not open is never kept here.
  std::map<std::string, std::string, std::less<>> opened;
  // False when writing would replace a file we could neither read nor move aside.
  bool writable = true;

  ~Impl() {
    if (key) OPENSSL_cleanse(key->data(), key->size());
    for (auto& entry : opened) forget(entry.second);
  }

  static void forget(std::string& text) { OPENSSL_cleanse(text.data(), text.size()); }

  void dropOpened(std::string_view name) {
    auto it = opened.find(name);
    if (it == opened.end()) return;
    forget(it->second);
    opened.erase(it);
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

  void loadItems() {
    const auto path = file();
    if (!isPresent(path)) return;
    auto bytes = readWholeFile(path);
    auto parsed = bytes ? parseItems(*bytes) : std::nullopt;
    if (parsed) {
      items = std::move(*parsed);
      if (restrictToOwner(path))
        base::logWarning("credentials: " + path.string() + " was open to others; made it owner-only");
      return;
    }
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

  // Uses the key beside the items, or makes one. Items sealed under a key that is gone can never open
  // again; they are moved aside with the file (never deleted, in case the key turns up) so that the
  // new key starts with an empty store.
  void loadOrMakeKey() {
    const auto path = keyFile();
    std::string lost;
    if (isPresent(path)) {
      key = readKey();
      if (key) {
        if (restrictToOwner(path))
          base::logWarning("credentials: " + path.string() + " was open to others; made it owner-only");
        return;
      }
      auto moved = moveAside(path);
      if (!moved) {
        base::logWarning("credentials: the key file " + path.string() +
                         " is unusable and could not be moved aside; nothing can be stored");
        return;
      }
      lost = "the key file " + path.string() + " was unusable (moved it to " + moved->string() + ")";
    } else if (!items.empty()) {
      lost = "the key file " + path.string() + " is missing";
    }

    if (!items.empty() && writable) {
      auto moved = moveAside(file());
      if (!moved) {
        writable = false;
        base::logWarning("credentials: " + lost + " and " + file().string() +
                         " could not be moved aside; nothing can be stored");
        return;
      }
      lost += "; the " + std::to_string(items.size()) + " stored items can no longer be opened and read " +
              "as absent (moved " + file().string() + " to " + moved->string() + ")";
      items.clear();
    }

    Key fresh;
    if (RAND_bytes(fresh.data(), kKeySize) != 1) {
      base::logWarning("credentials: no random key could be made; nothing can be stored");
      return;
    }
    std::string_view freshBytes(reinterpret_cast<const char*>(fresh.data()), fresh.size());
    switch (createExclusiveFile(path, freshBytes)) {
      case CreateResult::kCreated:
        key = fresh;
        break;
      // Another start made it first; its key is the one on disk, so it is the one to use.
      case CreateResult::kExists:
        key = readKey();
        break;
      case CreateResult::kFailed:
        break;
    }
    OPENSSL_cleanse(fresh.data(), fresh.size());
    if (!lost.empty()) base::logWarning("credentials: " + lost + "; made a new key");
    if (!key)
      base::logWarning("credentials: the key file " + path.string() +
                       " could not be made; nothing can be stored");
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

std::shared_ptr<CredentialStore> CredentialStore::open(const std::filesystem::path& dataDir) {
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
  } else {
    impl->loadItems();
    impl->loadOrMakeKey();
  }
  return std::shared_ptr<CredentialStore>(new CredentialStore(std::move(impl)));
}

bool CredentialStore::set(std::string_view key, std::string_view text) {
  std::lock_guard lock(impl_->mutex);
  if (!impl_->writable || !impl_->key) {
    base::logWarning("credentials: could not store " + quoted(key) + ": the store has no usable file or key");
    return false;
  }
  auto sealed = seal(*impl_->key, key, text);
  if (!sealed) {
    base::logWarning("credentials: could not seal " + quoted(key));
    return false;
  }
  Items next = impl_->items;
  next[std::string(key)] = base64Encode(*sealed);
  if (!impl_->persist(next)) {
    base::logWarning("credentials: could not store " + quoted(key) + ": the file could not be written");
    return false;
  }
  impl_->items = std::move(next);
  impl_->dropOpened(key);
  impl_->opened.emplace(std::string(key), std::string(text));
  return true;
}

std::optional<std::string> CredentialStore::get(std::string_view key) const {
  std::lock_guard lock(impl_->mutex);
  if (auto known = impl_->opened.find(key); known != impl_->opened.end()) return known->second;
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
  auto it = impl_->items.find(key);
  if (it == impl_->items.end()) return true;
  if (!impl_->writable) {
    base::logWarning("credentials: could not remove " + quoted(key) + ": the store has no usable file");
    return false;
  }
  Items next = impl_->items;
  next.erase(std::string(key));
  if (!impl_->persist(next)) {
    base::logWarning("credentials: could not remove " + quoted(key) + ": the file could not be written");
    return false;
  }
  impl_->items = std::move(next);
  impl_->dropOpened(key);
  return true;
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
}

}  // namespace store
