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
// aside items it could not open, writes over a store it could not read, or rewrites what identifies the
// folder's items (its id). A key goes only when the items it seals are gone by a person's act (a logout, a
// new account's login replacing them, the data folder removed). Items that no answering place opens stay
// in the store, untouched, read as absent and tried again at the next start. A keyring that answers without
// the folder's key (another session's, a reset one) has no key made at the start: the first item a person
// stores (a login) makes one under a new id, and the items no key opened are kept aside in the store under
// their own id, to fold back when their key answers again. A keyring that is locked, refuses, is slow or is
// unreachable never has a key made, moved or overwritten for items it may hold the key of: the run then
// keeps what it stores in memory and says so once. The file records where its key lives, so a run without
// the keyring never makes a new key for items the keyring's key sealed. A collection that ends with the
// session is never used for the key: the next session would find no key. A key file is set aside (moved,
// never deleted) only when it holds no key at all (of the wrong size, or no regular file).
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
// answers without   | absent   | none     | no key yet: the first store makes one in the keyring, a new id
// answers without   | absent   | present  | no key yet, the id and items left as they are; the first store
//                   |          |          | keeps the items aside under their id, then makes a key in the
//                   |          |          | keyring under a new id
// answers without   | unusable | none     | file set aside; no key yet, as above
// answers without   | unusable | present  | file set aside; no key yet, as above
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
// Items kept aside, at a start whose keyring answers without the key of the folder's current id:
//
// clang-format off
// kept aside                           | what happens
// -------------------------------------+------------------------------------------------------------------
// a group whose key the keyring has    | it folds back: its id, key home and items are the folder's again
// and that opens its items             | (the current items, if any, kept aside in its place), and the start
//                                      | goes on as "has the key"
// none such                            | as the rows above; the groups stay as they are
// clang-format on
//
// "This run only": nothing stored is read, what the run stores is kept in memory, and a removal still
// reaches the file (a logout holds whatever the keyring does) where the file can be read. "No key yet":
// nothing stored is read, and what the client fetches itself (the access token) is kept for this run only;
// at a person's first store the keyring is asked again within a budget of its own: where
// it takes the key the run goes on with it, where it is unreachable or ends with the session a new key
// file is made, and where it is locked, refuses or is slow the run keeps what it stores in memory. A store
// given no keyring at all (tests, tools) is one whose keyring is unreachable, and does not say that its key
// lies beside the items. A new key made in the keyring leaves the folder's earlier keys there, so a key
// found again later still opens what it sealed. At most kMostAsideGroups groups are kept aside; a further
// one drops the oldest, said.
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
  // No key until the first store: see "no key yet" above.
  makeAtFirstStore,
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
  // No key yet: placeKeyAtFirstStore makes one when a person first stores an item.
  bool atFirstStore = false;
};

// Carries out the decision for the data folder `dir` at the start of a run, under the folder's write
// lock, on `file` as just read. The keyring's calls all end by `until`. Null `keyring`: none is asked.
PlacedKey placeKey(const std::filesystem::path& dir, CredentialFile& file, SecretKeyring* keyring,
                   std::chrono::steady_clock::time_point until);

// Makes the key of a folder whose start found none (the "no key yet" rows), when a person first stores an
// item: a new id, and the key in `keyring` (or beside the items where no keyring can keep one). The items
// the file holds under its old id are kept aside at the next write (CredentialFile::keepItemsAside).
PlacedKey placeKeyAtFirstStore(const std::filesystem::path& dir, CredentialFile& file, SecretKeyring* keyring,
                               std::chrono::steady_clock::time_point until);

// The file system's own id for the folder `dir` (as statfs gives it), or its device number where the file
// system gives none: what the keyring's key is kept under besides the folder's id and inode.
std::string fileSystemIdOf(const std::filesystem::path& dir);

// Lets the next start say again what it says once per run.
void resetKeyPlaceWarnings();

}  // namespace store
