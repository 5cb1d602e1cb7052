#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the credentials are sealed and how their file reads: pure functions of bytes, no file or keyring.
namespace store {

constexpr std::size_t kCredentialKeySize = 32;

// A key that seals the credentials; wiped by its owner when it goes.
struct CredentialKey {
  std::array<unsigned char, kCredentialKeySize> bytes{};
  std::string_view view() const { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }
  void wipe();
  // A fresh random key; nullopt when the random source fails.
  static std::optional<CredentialKey> random();
  // The key in `bytes` when it has the key's size.
  static std::optional<CredentialKey> fromBytes(std::string_view bytes);
};

// Item key -> base64 of nonce | ciphertext | tag, exactly as in the file, so a rewrite keeps items this run
// cannot open.
using SealedItems = std::map<std::string, std::string, std::less<>>;

// Where the key that sealed a file's items lives, as the file records it. Files of the first format
// record nothing.
enum class KeyHome { unknown, file, keyring };

// Items kept aside under the folder id they were sealed for: a person's act (a login) under a keyring
// without their key needed a new id and key, and these wait for their own key to answer again.
struct AsideItems {
  std::string folderId;
  KeyHome keyHome = KeyHome::unknown;
  SealedItems items;
  bool operator==(const AsideItems&) const = default;
};

// At most this many groups are kept aside; a further one drops the oldest.
constexpr std::size_t kMostAsideGroups = 8;

// What the credentials file holds: the folder's identity (a random id that stays with the folder, not
// with its path), where its key lives, the sealed items, and items kept aside under other ids, newest
// first.
struct CredentialContents {
  std::string folderId;
  KeyHome keyHome = KeyHome::unknown;
  SealedItems items;
  std::vector<AsideItems> aside;
};

// A fresh folder id: 32 hex digits.
std::optional<std::string> randomFolderId();

// Nullopt when the bytes are no credentials file of a known format, or its entries are not bounded.
std::optional<CredentialContents> parseCredentials(std::string_view bytes);
// Nullopt when an item's key cannot be written (not UTF-8).
std::optional<std::string> serializeCredentials(const CredentialContents& contents);

// Seals `plain` under `key` with a fresh random nonce, the item's `name` bound in, as the file keeps it
// (base64); nullopt when sealing fails.
std::optional<std::string> sealItem(const CredentialKey& key, std::string_view name, std::string_view plain);
// Opens what `sealItem` made; nullopt when the key, the name or any byte differ.
std::optional<std::string> openItem(const CredentialKey& key, std::string_view name, std::string_view sealed);

// Whether `key` opens at least one of `items`: all items of a file are sealed under one key, so one that
// opens tells which key is theirs, while a single altered item does not disown the rest.
bool opensAny(const CredentialKey& key, const SealedItems& items);

// Wipes a text that held a secret.
void wipeText(std::string& text);

}  // namespace store
