/*
 * Turns one credential text into a sealed base64 string and back, and turns the contents of a
 * credentials file into JSON text and back. An item goes in through sealItem, which encrypts with
 * AES-256-GCM and then encodes; openItem undoes the two steps in reverse order. parseCredentials
 * and serializeCredentials carry the sealed strings as they are and need no key, so a file can be
 * rewritten without opening its items. The functions share no state, and failure comes back as
 * nullopt.
 */
#include "platform/store/CredentialSealing.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <memory>

#include "platform/base/Json.h"

namespace store {
namespace {

// A sealed item is nonce, ciphertext, tag, in that order. A text of 5 bytes gives 12 + 5 + 16 = 33
// bytes, which become 44 characters of base64.
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr std::size_t kFolderIdBytes = 16;
// The first format kept items only; the second adds the folder's id and where the key lives.
constexpr int kFirstFormat = 1;
constexpr int kFormat = 2;

constexpr const char* kKeyHomeFile = "file";
constexpr const char* kKeyHomeKeyring = "keyring";

// Frees the context on every return path, and with it the key material OpenSSL keeps inside.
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

// OpenSSL takes lengths as int. Leaving room for the nonce and the tag means that the length of
// the whole sealed buffer, which base64Encode casts to int, fits too.
bool fitsInt(std::size_t n) {
  return n <= static_cast<std::size_t>(INT_MAX) - kNonceSize - kTagSize;
}

// Builds the sealed bytes in one buffer, with nonce, ciphertext and tag each written in its place.
// The name goes in as additional authenticated data: the tag covers it, but it is not part of the
// result, so opening needs the same name again.
std::optional<std::string> seal(const CredentialKey& key, std::string_view name, std::string_view plain) {
  if (!fitsInt(plain.size()) || !fitsInt(name.size())) return std::nullopt;
  std::string out(kNonceSize + plain.size() + kTagSize, '\0');
  unsigned char* nonce = bytesOf(out);
  unsigned char* body = nonce + kNonceSize;
  unsigned char* tag = body + plain.size();
  // The nonce must be new for each sealing: GCM loses its protection when one key uses the same
  // nonce twice.
  if (RAND_bytes(nonce, kNonceSize) != 1) return std::nullopt;
  CipherContext ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  // The order matters: cipher, nonce length, then key and nonce; the name before the text; the tag
  // only after the final call. A null output pointer is what marks the name as authenticated data.
  // GCM's final call puts out no bytes, so `tag` is filled by the last call alone.
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
            EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), nonce) == 1 &&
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

// Anything shorter than 28 bytes cannot hold a nonce and a tag; exactly 28 is a sealed empty text.
// The body's cast to int holds because base64Decode refuses text longer than INT_MAX.
std::optional<std::string> openSealed(const CredentialKey& key, std::string_view name,
                                      std::string_view sealed) {
  if (sealed.size() < kNonceSize + kTagSize || !fitsInt(name.size())) return std::nullopt;
  std::string_view body = sealed.substr(kNonceSize, sealed.size() - kNonceSize - kTagSize);
  // Copied out because the call that sets the tag takes a pointer to non-const bytes.
  std::array<unsigned char, kTagSize> tag;
  std::copy_n(bytesOf(sealed) + kNonceSize + body.size(), kTagSize, tag.begin());
  std::string plain(body.size(), '\0');
  CipherContext ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  // The update call already writes decrypted bytes into `plain` before anything is verified. Only
  // the final call compares the tag, so `plain` may be handed out only when the whole chain
  // succeeded.
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), bytesOf(sealed)) == 1 &&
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

// The extra byte is for the terminating NUL that EVP_EncodeBlock writes. For 5 bytes the buffer is
// 4 * 2 + 1 = 9, the call returns 8, and the resize drops the NUL.
std::string base64Encode(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(bytesOf(out), bytesOf(bytes), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Eight characters ending in one '=' decode to 6 bytes, of which 5 are kept; with two '=' 4 are
// kept.
std::optional<std::string> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0 || text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(bytesOf(out), bytesOf(text), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // The decoder counts the padding as bytes.
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
  out.resize(static_cast<std::size_t>(n) - padding);
  return out;
}

// Accepts just the form randomFolderId makes: 32 lower-case hex digits. Upper-case digits are
// refused.
bool isFolderId(std::string_view id) {
  return id.size() == 2 * kFolderIdBytes && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// A name that is neither of the two gives `unknown`, which makes parseCredentials refuse the file.
KeyHome keyHomeOf(std::string_view name) {
  if (name == kKeyHomeFile) return KeyHome::file;
  if (name == kKeyHomeKeyring) return KeyHome::keyring;
  return KeyHome::unknown;
}

// `unknown` would come out as the file's name, so serializeCredentials checks for it before it
// records the folder's own key home.
const char* nameOf(KeyHome home) {
  return home == KeyHome::keyring ? kKeyHomeKeyring : kKeyHomeFile;
}

void readItems(const Json& from, SealedItems& into) {
  for (const auto& [name, value] : from.items())
    into[name] = value.is_string() ? value.get<std::string>() : "";
}

}  // namespace

// OPENSSL_cleanse is used because a plain memset of memory that is not read again may be optimised
// away. The struct has no destructor that does this, so each copy of a key needs its own call.
void CredentialKey::wipe() {
  OPENSSL_cleanse(bytes.data(), bytes.size());
}

std::optional<CredentialKey> CredentialKey::random() {
  CredentialKey key;
  if (RAND_bytes(key.bytes.data(), kCredentialKeySize) != 1) {
    key.wipe();
    return std::nullopt;
  }
  return key;
}

// The size must match exactly; a shorter or longer input is refused, not padded or cut.
std::optional<CredentialKey> CredentialKey::fromBytes(std::string_view bytes) {
  if (bytes.size() != kCredentialKeySize) return std::nullopt;
  CredentialKey key;
  std::copy(bytes.begin(), bytes.end(), key.bytes.begin());
  return key;
}

void wipeText(std::string& text) {
  OPENSSL_cleanse(text.data(), text.size());
}

std::optional<std::string> randomFolderId() {
  std::array<unsigned char, kFolderIdBytes> raw{};
  if (RAND_bytes(raw.data(), raw.size()) != 1) return std::nullopt;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string id;
  // The high half of each byte comes first, so 0x3f becomes "3f" and 16 bytes give the 32 digits
  // isFolderId asks for.
  for (unsigned char b : raw) {
    id += kDigits[b >> 4];
    id += kDigits[b & 0xf];
  }
  return id;
}

// Strict about the structure and lenient about single items: a missing or mistyped field, or a bad
// group kept aside, refuses the whole file, while an item with a wrong value costs only that item.
std::optional<CredentialContents> parseCredentials(std::string_view bytes) {
  auto parsed = base::parseOutsideJson(bytes);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const Json& doc = *parsed;
  auto format = doc.find("format");
  auto items = doc.find("items");
  if (format == doc.end() || !format->is_number_integer() || items == doc.end() || !items->is_object())
    return std::nullopt;
  const int version = format->get<int>();
  if (version != kFirstFormat && version != kFormat) return std::nullopt;
  CredentialContents contents;
  // The first format leaves the folder id empty and the key home unknown, which is how
  // serializeCredentials knows to write the first format again.
  if (version == kFormat) {
    auto folder = doc.find("folder");
    auto keyHome = doc.find("key");
    if (folder == doc.end() || !folder->is_string() || !isFolderId(folder->get<std::string>()) ||
        keyHome == doc.end() || !keyHome->is_string())
      return std::nullopt;
    contents.folderId = folder->get<std::string>();
    contents.keyHome = keyHomeOf(keyHome->get<std::string>());
    if (contents.keyHome == KeyHome::unknown) return std::nullopt;
  }
  // An entry of the wrong kind is kept as one that will not open, so it reads as absent with a warning.
  readItems(*items, contents.items);
  // The list is optional, but in a first-format file it is an error, and so is a ninth group.
  // Groups are appended in file order, which keeps the newest first.
  if (auto aside = doc.find("aside"); aside != doc.end()) {
    if (version != kFormat || !aside->is_array() || aside->size() > kMostAsideGroups) return std::nullopt;
    for (const auto& group : *aside) {
      if (!group.is_object()) return std::nullopt;
      auto id = group.find("folder");
      auto home = group.find("key");
      auto kept = group.find("items");
      if (id == group.end() || !id->is_string() || !isFolderId(id->get<std::string>()) ||
          home == group.end() || !home->is_string() || kept == group.end() || !kept->is_object())
        return std::nullopt;
      AsideItems into{id->get<std::string>(), keyHomeOf(home->get<std::string>()), {}};
      if (into.keyHome == KeyHome::unknown) return std::nullopt;
      readItems(*kept, into.items);
      contents.aside.push_back(std::move(into));
    }
  }
  return contents;
}

std::optional<std::string> serializeCredentials(const CredentialContents& contents) {
  // A file that does not say where its key lives is written in the first format, as it was read.
  const bool recorded = contents.keyHome != KeyHome::unknown && isFolderId(contents.folderId);
  Json doc = {{"format", recorded ? kFormat : kFirstFormat}};
  if (recorded) {
    doc["folder"] = contents.folderId;
    doc["key"] = nameOf(contents.keyHome);
  }
  // Set even when there are no items, since parseCredentials refuses a file without an "items"
  // object.
  doc["items"] = Json::object();
  for (const auto& [name, sealed] : contents.items) doc["items"][name] = sealed;
  // Items kept aside have an id of their own, which only the second format can name.
  if (recorded && !contents.aside.empty()) {
    doc["aside"] = Json::array();
    for (const auto& group : contents.aside) {
      Json kept = {{"folder", group.folderId}, {"key", nameOf(group.keyHome)}, {"items", Json::object()}};
      for (const auto& [name, sealed] : group.items) kept["items"][name] = sealed;
      doc["aside"].push_back(std::move(kept));
    }
  }
  try {
    return doc.dump(1);
  } catch (const Json::exception&) {
    // A key name that is not UTF-8 cannot be written as JSON.
    return std::nullopt;
  }
}

// Sealing the same text twice gives different strings because of the fresh nonce, so sealed items
// cannot be compared to find equal texts.
std::optional<std::string> sealItem(const CredentialKey& key, std::string_view name, std::string_view plain) {
  auto sealed = seal(key, name, plain);
  if (!sealed) return std::nullopt;
  return base64Encode(*sealed);
}

// Bad base64, a wrong key and a failed tag all give the same nullopt; the caller cannot tell them
// apart.
std::optional<std::string> openItem(const CredentialKey& key, std::string_view name,
                                    std::string_view sealed) {
  auto raw = base64Decode(sealed);
  if (!raw) return std::nullopt;
  return openSealed(key, name, *raw);
}

// Stops at the first item that opens and wipes its text, as only the fact of opening is needed.
// False for an empty map too, so it does not by itself prove that the key is wrong.
bool opensAny(const CredentialKey& key, const SealedItems& items) {
  for (const auto& [name, sealed] : items) {
    if (auto plain = openItem(key, name, sealed)) {
      wipeText(*plain);
      return true;
    }
  }
  return false;
}

}  // namespace store
