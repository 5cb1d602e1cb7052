#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/store/CredentialSealing.h"

namespace store {

class CredentialFile;
class SecretKeyring;

// Where the key that seals the credentials lives, decided once at the start of a run from what the
// desktop's keyring answers, what the key file beside the items is and what the store holds.
//
// The rule: a start that cannot read something leaves it as it is. No start deletes a key, deletes or sets
// aside items it could not open, or writes over a store it could not read. A key goes only when the items
// it seals are gone by a person's act (a logout, a new account's login replacing them, the data folder
// removed). Items that no answering place opens stay in the store, untouched, read as absent and tried
// again at the next start; a new item of the same name (a new login) replaces them there. A keyring that is
// locked, refuses, is slow or is unreachable never has a key made, moved or overwritten for items it may
// hold the key of: the run then keeps what it stores in memory and says so once. The file records where
// its key lives, so a run without the keyring never makes a new key for items the keyring's key sealed. A
// collection that ends with the session is never used for the key: the next session would find no key.
// A key file is set aside (moved, never deleted) only when it holds no key at all (of the wrong size, or
// no regular file).
//
// clang-format off
// keyring           | key file | items    | what happens
// ------------------+----------+----------+----------------------------------------------------------------
// has the key       | present  | none     | keyring's key; the key file goes
// has the key       | present  | present  | the key that opens the items is kept: the keyring's (the file
//                   |          |          | goes) or the file's (moved in afresh); neither: the keyring's,
//                   |          |          | the items and the key file left as they are
// has the key       | absent   | none     | keyring's key
// has the key       | absent   | present  | keyring's key; items it does not open left as they are
// has the key       | unusable | none     | file set aside; keyring's key
// has the key       | unusable | present  | file set aside; keyring's key; items left as they are
// answers without   | present  | none     | moved in: a fresh key in the keyring, then the file goes
// answers without   | present  | present  | moved in: a fresh key in the keyring, every item the file's key
//                   |          |          | opens sealed anew under it and written (the others kept as
//                   |          |          | they are), then the file goes
// answers without   | absent   | none     | a fresh key made in the keyring
// answers without   | absent   | present  | a fresh key made in the keyring; the items left as they are
// answers without   | unusable | none     | file set aside; a fresh key made in the keyring
// answers without   | unusable | present  | file set aside; a fresh key in the keyring; items left
// locked            | present  | none     | the file's key where the file records its key beside it;
//                   |          |          | otherwise this run only
// locked            | present  | present  | the same
// locked            | absent   | none     | this run only
// locked            | absent   | present  | this run only
// locked            | unusable | none     | this run only, the file left as it is
// locked            | unusable | present  | this run only, the file left as it is
// refuses           | (all six rows as locked: a read the person or the service refused included)
// slow              | (all six rows as locked: the secret of a found item did not come in time)
// unreachable       | present  | none     | the file's key where the file records its key beside it;
//                   |          |          | otherwise this run only
// unreachable       | present  | present  | the same
// unreachable       | absent   | none     | a new key file, unless the file records the keyring
// unreachable       | absent   | present  | a new key file where the file records its key beside it (no
//                   |          |          | keyring could hold it), the items left; otherwise this run only
// unreachable       | unusable | none     | file set aside and a new key file, unless the file records the
//                   |          |          | keyring (this run only then)
// unreachable       | unusable | present  | file set aside and a new key file where the file records its
//                   |          |          | key beside it, the items left; otherwise this run only
// ends with session | present  | none     | the file's key
// ends with session | present  | present  | the file's key
// ends with session | absent   | none     | a new key file
// ends with session | absent   | present  | a new key file; the items left as they are
// ends with session | unusable | none     | file set aside; a new key file
// ends with session | unusable | present  | file set aside; a new key file; the items left as they are
// any               | any      | unread   | this run only: the store (a link, a pipe, unreadable, too long,
//                   |          |          | damaged), the key file and the keyring are left as they are,
//                   |          |          | and the keyring is not asked
// clang-format on
//
// "This run only": nothing stored is read, what the run stores is kept in memory, and a removal still
// reaches the file (a logout holds whatever the keyring does) where the file can be read. A store given no
// keyring at all (tests, tools) is one whose keyring is unreachable, and does not say that its key lies
// beside the items. A new key made in the keyring leaves the folder's earlier keys there unless nothing
// in the folder can be sealed under them (no items, no copy set aside): so a key found again later still
// opens what it sealed.
enum class KeyringState { hasKey, answersWithout, locked, refuses, slow, unreachable, endsWithSession };
enum class KeyFileState { present, absent, unusable };
enum class StoredItems { none, present, unread };

enum class KeyAction {
  // The keyring's key, with the items it opens; a key file beside it goes.
  useKeyring,
  // Both keys exist: the one that opens the items stays.
  keepTheOneThatOpens,
  // The file's key opens the items; they are sealed anew under a fresh key kept in the keyring.
  moveIntoKeyring,
  makeInKeyring,
  useFile,
  makeFile,
  // Only where the file records that its key lives beside it (or is of the first format and a key file
  // is there); this run only otherwise.
  fileWhereRecorded,
  // As above for an absent or unusable key file: a new key file where nothing records the keyring.
  newFileUnlessKeyring,
  thisRunOnly,
};

struct KeyDecision {
  KeyAction action;
  bool setAsideKeyFile = false;
  bool operator==(const KeyDecision&) const = default;
};

// The table above, row by row.
KeyDecision decideKeyPlace(KeyringState keyring, KeyFileState keyFile, StoredItems items);

// How long every keyring call of one start may take together.
constexpr std::chrono::seconds kKeyringBudget{5};

struct PlacedKey {
  std::optional<CredentialKey> key;
  bool thisRunOnly = false;
};

// Carries out the decision for the data folder `dir` at the start of a run, under the folder's write
// lock, on `file` as just read. The keyring's calls all end by `until`. Null `keyring`: none is asked.
PlacedKey placeKey(const std::filesystem::path& dir, CredentialFile& file, SecretKeyring* keyring,
                   std::chrono::steady_clock::time_point until);

// The file system's own id for the folder `dir` (as statfs gives it), or its device number where the file
// system gives none: what the keyring's key is kept under besides the folder's id and inode.
std::string fileSystemIdOf(const std::filesystem::path& dir);

// Lets the next start say again what it says once per run.
void resetKeyPlaceWarnings();

}  // namespace store
