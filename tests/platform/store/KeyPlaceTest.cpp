// Where the credentials' key lives, row by row of the table in KeyPlace.h, over a keyring that answers as
// each row says and a data folder built byte by byte for it.
#include "platform/store/KeyPlace.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/store/CredentialSealing.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/FakeKeyring.h"
#include "platform/store/StoreTestSupport.h"

// Named, not anonymous: the test sources are compiled in batches, and its short row names are its own.
namespace keyplacetest {

using store::CredentialContents;
using store::CredentialKey;
using store::CredentialStore;
using store::KeyAction;
using store::KeyDecision;
using store::KeyFileState;
using store::KeyHome;
using store::KeyringState;
using store::StoredItems;
using storetest::entriesStartingWith;
using storetest::FakeKeyring;
using storetest::LogCapture;
using storetest::readBytes;
using storetest::TempDir;
using storetest::writeBytes;

namespace fs = std::filesystem;

// The id build() writes into the store file and seeds the keyring entry under. A start may record
// another id, so checks after it read the id from the file and fall back to this one only when the
// file gives none.
constexpr const char* kFolderId = "0123456789abcdef0123456789abcdef";
// The plain text sealed as "Password"; the checks compare with it, so a get that merely returns
// something does not pass.
constexpr const char* kPassword = "qinglan123";

// Which of the keys the items were sealed under: the keyring's, the key file's or one nobody has.
enum class SealedBy { keyring, file, lostKey };
// What a place holds after the start, against what it held before.
enum class After { nothing, same, fresh };

// One case: five inputs that build() turns into a folder and a keyring, the decision expected from
// the first three of them, and what two starts in a row must leave behind. kRows fills it by
// position, so moving a field means moving a column there.
struct Row {
  const char* name;
  KeyringState keyring;
  KeyFileState keyFile;
  StoredItems items;
  // Ignored when `items` is none: build() then seals nothing, and the value in such a row has no
  // effect.
  SealedBy sealedBy;
  // Written into the store file as its key home. Together with no items, `unknown` means that no
  // store file is written at all, as in WithoutAbsentNone.
  KeyHome recorded;
  // Worked out without `recorded`, so rows that differ only there share a decision and may still
  // end differently: LockedPresentItemsRecordedFile and LockedPresentItemsRecordedKeyring both
  // expect fileWhereRecorded, but only the first remembers and keeps.
  KeyDecision decision;
  // What the start does.
  bool remembers;  // the stored password reads back
  // Also sets how many warnings the first start may give about remembering nothing: none if true,
  // exactly one if false.
  bool keeps;      // a token set in the run reads back after the next start in the same state
  // False in every row, the unread ones included: a store that cannot be read stays in its place.
  bool setAside;   // a copy of the store was moved aside
  // `same` compares the whole keyring, `fresh` wants exactly one entry more than before, and
  // `nothing` wants no key for the folder and no attempt to store one.
  After keyringAfter;
  // `same` compares bytes, so an unusable key file counts as the same only if its short content is
  // still there.
  After keyFileAfter;
};

// GoogleTest finds this through the namespace of Row and prints the row's name when a case fails;
// without it the message would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << row.name;
}

// A key of one repeated character. build() puts strings of 32 such characters into the keyring and
// the key file, so keyOf('k') seals what the keyring's key opens and keyOf('f') what the key file
// opens. The two must stay equal in length.
CredentialKey keyOf(char c) {
  return *CredentialKey::fromBytes(std::string(store::kCredentialKeySize, c));
}

// Both hasKey and answersWithout end in `answers`: what tells them apart is whether build() puts
// an entry into the fake's secrets. The default also takes in any state added later, so a new one
// that needs its own mode has to be listed here.
FakeKeyring::Mode fakeModeOf(KeyringState state) {
  switch (state) {
    case KeyringState::locked:
      return FakeKeyring::Mode::locked;
    case KeyringState::refuses:
      return FakeKeyring::Mode::refuses;
    case KeyringState::slow:
      return FakeKeyring::Mode::slow;
    case KeyringState::unreachable:
      return FakeKeyring::Mode::unreachable;
    case KeyringState::endsWithSession:
      return FakeKeyring::Mode::endsWithSession;
    default:
      return FakeKeyring::Mode::answers;
  }
}

// GoogleTest makes a new fixture for each row, so no folder, log or keyring carries over from one
// row to the next. Within a row they are shared by both starts, which is how the second finds what
// the first left.
class KeyPlaceTable : public ::testing::TestWithParam<Row> {
 protected:
  fs::path dir() const { return dir_.path(); }
  // Both paths use the store's own file names, so the test writes and reads exactly where the
  // store looks.
  fs::path file() const { return dir() / CredentialStore::kFileName; }
  fs::path keyFile() const { return dir() / CredentialStore::kKeyFileName; }

  // The folder as the row has it: the keyring's key 'k', the key file's 'f', the lost one 'x'.
  void build(const Row& row) {
    // The mode stays as set here for both starts: a locked keyring is still locked at the second
    // one.
    keyring_->mode = fakeModeOf(row.keyring);
    // The other three states begin with an empty keyring. That is why a row for them can expect
    // `nothing` or `fresh` afterwards but has no use for `same`. The entry name holds the folder's
    // inode, so the folder must already exist here.
    if (row.keyring == KeyringState::hasKey || row.keyring == KeyringState::locked ||
        row.keyring == KeyringState::refuses || row.keyring == KeyringState::slow) {
      // A locked, refusing or slow keyring may well hold the key: it does not give it.
      keyring_->secrets[FakeKeyring::entryOf(dir(), kFolderId)] = std::string(32, 'k');
    }
    // The same 32 bytes as keyOf('f'), so items sealed by the file can be opened with what lies on
    // the disk.
    if (row.keyFile == KeyFileState::present) writeBytes(keyFile(), std::string(32, 'f'));
    // Five bytes, too few for a key: the file exists but gives none.
    if (row.keyFile == KeyFileState::unusable) writeBytes(keyFile(), "short");
    // With no items and no recorded home there is no store file, as in a folder never used before.
    // With no items but a recorded home the file is still written, holding just the id and the
    // home, as in HasPresentNone.
    if (row.items == StoredItems::none && row.recorded == KeyHome::unknown) return;
    CredentialContents contents{kFolderId, row.recorded, {}, {}};
    if (row.items != StoredItems::none) {
      // The letter picks the key: 'k' and 'f' are the ones the places may hold, 'x' is put
      // nowhere. For a byLost row the items are therefore well formed, yet no key in reach opens
      // them.
      const char c = row.sealedBy == SealedBy::keyring ? 'k' : row.sealedBy == SealedBy::file ? 'f' : 'x';
      // The item's name goes into the sealing as well as into the map, and the two must agree. Two
      // items are stored so that the later check for untouched items covers more than the
      // password.
      contents.items["Password"] = *store::sealItem(keyOf(c), "Password", kPassword);
      contents.items["GesturesPassword"] = *store::sealItem(keyOf(c), "GesturesPassword", "0,1,2,5,8");
    }
    // A store the start cannot read: a whole file with a byte after its end.
    writeBytes(file(),
               *store::serializeCredentials(contents) + (row.items == StoredItems::unread ? "x" : ""));
  }

  // Stands for one start of the client over the same folder and the same keyring. The reset comes
  // first so that the call does not depend on a store opened earlier in this process.
  std::shared_ptr<CredentialStore> open() {
    CredentialStore::resetStandardForTesting();
    return CredentialStore::open(dir(), keyring_);
  }

  // The folder's key in the keyring after the start, under whatever id the file now records.
  std::optional<std::string> keyringKey() const {
    // The start may have given the folder a new id, and a key is filed under the id. Looking under
    // kFolderId alone would find the old key, or none, where a fresh one was made. A file that
    // does not parse, or records no id, falls back to kFolderId.
    auto contents = store::parseCredentials(readBytes(file()));
    const std::string id = contents && !contents->folderId.empty() ? contents->folderId : kFolderId;
    // An empty result says only that there is no key under the recorded id; entries under other
    // ids may still exist.
    auto it = keyring_->secrets.find(FakeKeyring::entryOf(dir(), id));
    if (it == keyring_->secrets.end()) return std::nullopt;
    return it->second;
  }

  TempDir dir_;
  // Captures from before the store is opened, so warnings given during the start are counted too.
  LogCapture log_;
  // Shared with the store, so the test can still read the secrets, the deadlines and the number of
  // stores after the start.
  std::shared_ptr<FakeKeyring> keyring_ = std::make_shared<FakeKeyring>();
};

TEST_P(KeyPlaceTable, TheStartDoesWhatItsRowSays) {
  const Row& row = GetParam();
  // The decision is checked by itself, before a folder is built. If this fails, the table's
  // function is wrong; if only later checks fail, it is the store's carrying out of it.
  EXPECT_EQ(store::decideKeyPlace(row.keyring, row.keyFile, row.items), row.decision);

  build(row);
  // The snapshots must be taken between build() and open(): any later and they would already hold
  // what the start changed, and the comparisons below would prove nothing.
  const std::string itemsBefore = readBytes(file());
  const std::string keyFileBefore = readBytes(keyFile());
  const auto keyringBefore = keyring_->secrets;
  const auto contentsBefore = store::parseCredentials(readBytes(file()));

  // This local shares its name with the namespace. Names before `::` are looked up among
  // namespaces and types only, so store::parseCredentials below still means the namespace.
  auto store = open();
  // Rows without items have no password to read here. Unread rows do get this far and expect
  // nothing back, since their `remembers` is false.
  if (row.items != StoredItems::none) {
    EXPECT_EQ(store->get("Password"), row.remembers ? std::optional<std::string>(kPassword) : std::nullopt);
  }
  // Must succeed even in rows that keep nothing, where the value lives for the run only. The
  // default origin counts as a person storing something, which is what makes the key in the
  // makeAtFirstStore rows; a token marked as fetched by the client would leave a row like
  // WithoutAbsentItems without its fresh key.
  ASSERT_TRUE(store->set("access_token", "this run's"));
  EXPECT_EQ(store->get("access_token"), "this run's");
  EXPECT_EQ(store->get("Password").has_value(), row.remembers) << "a second read gives the same";

  // Counts the copies by the prefix of their name, as the rest of it differs from copy to copy.
  EXPECT_EQ(entriesStartingWith(dir(), std::string(CredentialStore::kFileName) + ".corrupt-").size(),
            row.setAside ? 1u : 0u);
  // The fake notes a deadline at each lookup and each store before it looks at its mode, so an
  // empty list proves that neither was called.
  if (row.items == StoredItems::unread) {
    EXPECT_TRUE(keyring_->deadlines.empty()) << "the keyring was asked";
  }
  // No start deletes a key or an item: every key stays, and every item no key opened stays as it was.
  for (const auto& [entry, secret] : keyringBefore) {
    // Looks up each earlier entry by its full name and compares the secret, so a key replaced
    // under the same name fails as well as one removed. For keyrings that began empty the loop
    // does nothing.
    auto now = keyring_->secrets.find(entry);
    EXPECT_TRUE(now != keyring_->secrets.end() && now->second == secret) << "a key was deleted: " << entry;
  }
  // Rows that do remember are left out because their items may rightly be sealed anew: in
  // WithoutPresentItems they move from the file's key to a fresh one and their sealed bytes
  // change.
  if (contentsBefore && !row.remembers) {
    // Left where they were, or kept aside under the id they were stored under.
    auto now = store::parseCredentials(readBytes(file()));
    // Without this the dereferences below would have nothing to read if the start had left a file
    // that does not parse.
    ASSERT_TRUE(now.has_value());
    // Starts with the current items and switches to the group kept aside under the old id, if
    // there is one. When a start under a keyring without the key stores something, the folder gets
    // a new id and the old items are found only in that group.
    const store::SealedItems* where = &now->items;
    for (const auto& group : now->aside)
      if (group.folderId == contentsBefore->folderId) where = &group.items;
    // Compares the sealed form, so no key is needed and even sealing the same text again would be
    // noticed. Only the earlier names are looked up; the token added in this run does not disturb
    // the check.
    for (const auto& [name, sealed] : contentsBefore->items) {
      auto kept = where->find(name);
      EXPECT_TRUE(kept != where->end() && kept->second == sealed) << name << " was not left as it was";
    }
  }
  switch (row.keyringAfter) {
    case After::nothing:
      // Checked along with the count of stores, because a store that was tried and refused would
      // leave no key either.
      EXPECT_EQ(keyringKey(), std::nullopt);
      EXPECT_EQ(keyring_->stores, 0) << "nothing is kept in a keyring that cannot keep it";
      break;
    case After::same:
      // The whole map is compared, so a second key under another id fails here too.
      EXPECT_EQ(keyring_->secrets, keyringBefore);
      break;
    case After::fresh: {
      auto key = keyringKey();
      ASSERT_TRUE(key.has_value());
      EXPECT_EQ(key->size(), 32u);
      // The fresh key may be neither of the two that build() handed out, so a key simply copied
      // from one place to the other is caught.
      EXPECT_NE(*key, std::string(32, 'k'));
      EXPECT_NE(*key, std::string(32, 'f')) << "a move into the keyring makes a fresh key";
      // In HasPresentItemsTheFilesOpen the keyring goes from one entry to two: 'k' stays under
      // kFolderId, as checked above, so the fresh key has to lie under a new id.
      EXPECT_EQ(keyring_->secrets.size(), keyringBefore.size() + 1) << "one key is added, none replaced";
      break;
    }
  }
  switch (row.keyFileAfter) {
    case After::nothing:
      // symlink_status does not follow links, so a dangling link left at this path would still
      // count as a file that exists.
      EXPECT_FALSE(fs::exists(fs::symlink_status(keyFile())));
      break;
    case After::same:
      EXPECT_EQ(readBytes(keyFile()), keyFileBefore);
      break;
    case After::fresh:
      // Size and difference are both needed: the five bytes of an unusable file would differ from
      // many things but are no key, and 32 bytes alone could be the old key.
      EXPECT_EQ(readBytes(keyFile()).size(), 32u);
      EXPECT_NE(readBytes(keyFile()), keyFileBefore);
      break;
  }
  // A keyless run must leave the store byte for byte as it was. fileWhereRecorded is included only
  // where nothing is kept: LockedPresentItemsRecordedKeyring is compared, while
  // LockedPresentItemsRecordedFile has rightly written its token.
  if (row.decision.action == KeyAction::thisRunOnly ||
      (!row.keeps && row.decision.action == KeyAction::fileWhereRecorded)) {
    EXPECT_EQ(readBytes(file()), itemsBefore) << "what a run without the key stores is not written";
  }
  // The two decisions after which the keyring's key is the one in use although a key file was
  // there at the start.
  if (row.decision.action == KeyAction::moveIntoKeyring ||
      row.decision.action == KeyAction::keepTheOneThatOpens) {
    // An old copy of the key file opens nothing written from the start on.
    auto contents = store::parseCredentials(readBytes(file()));
    ASSERT_TRUE(contents.has_value());
    // Each of these rows keeps its token, so the items looked at include one written in this run
    // as well as any that were carried over.
    EXPECT_FALSE(store::opensAny(keyOf('f'), contents->items));
  }
  const auto warnings = log_.warnings();
  // Each warning with the phrase adds one. The run has read and stored several times by now, so a
  // warning given at each read would push the count above one.
  int saidRunOnly = 0;
  for (const auto& w : warnings)
    saidRunOnly += w.find("nothing is remembered after this run") != std::string::npos;
  EXPECT_EQ(saidRunOnly, row.keeps ? 0 : 1) << "said once, not at every read";
  // Gives up the first run's store before the next is opened, so that what the second start knows
  // comes from the folder and the keyring and not from a store still in use.
  store.reset();

  // The next start in the same state.
  log_.clear();
  // Nothing is rebuilt in between. In SessionAbsentNone, for one, the first start made the key
  // file, and this one must open the token with it.
  auto next = open();
  EXPECT_EQ(next->get("access_token").has_value(), row.keeps);
  if (row.items != StoredItems::none) {
    // What could be read at the first start can still be read, and what could not has not come
    // back: moving to a fresh key, for instance, must not cost the password at the start after it.
    EXPECT_EQ(next->get("Password").has_value(), row.remembers);
  }
}

// Short names keep one row of the table on one line. Each belongs to its own enum class, so a
// value put in the wrong column does not compile.
constexpr auto has = KeyringState::hasKey;
constexpr auto without = KeyringState::answersWithout;
constexpr auto locked = KeyringState::locked;
constexpr auto refuses = KeyringState::refuses;
constexpr auto unreachable = KeyringState::unreachable;
constexpr auto session = KeyringState::endsWithSession;
constexpr auto present = KeyFileState::present;
constexpr auto absent = KeyFileState::absent;
constexpr auto unusable = KeyFileState::unusable;
constexpr auto none = StoredItems::none;
constexpr auto items = StoredItems::present;
constexpr auto byKeyring = SealedBy::keyring;
constexpr auto byFile = SealedBy::file;
// Used where no key in reach may open the items. In UnreachableAbsentItemsRecordedFile the key
// file is gone, so a fresh one is made and the old items stay sealed.
constexpr auto byLost = SealedBy::lostKey;
constexpr auto inKeyring = KeyHome::keyring;
constexpr auto inFile = KeyHome::file;
// With items present this still counts: UnreachableAbsentItemsOfTheFirstFormat makes no key file
// and keeps nothing, while the same state with a recorded file home makes one and keeps the token.
constexpr auto unrecorded = KeyHome::unknown;

constexpr auto slow = KeyringState::slow;
constexpr auto unread = StoredItems::unread;

// The flag is true only in rows with an unusable key file, under a keyring that has the key,
// answers without it or ends with the session. Locked, refusing and slow keyrings leave the bad
// file where it is. With an unreachable one the decision is the same whether the file ends up
// fresh or untouched, as that depends on the recorded home.
KeyDecision act(KeyAction action, bool setAsideKeyFile = false) {
  return {action, setAsideKeyFile};
}

// clang-format off
const Row kRows[] = {
  // name                                    keyring      file      items   sealed     recorded    decision                                   remembers keeps  aside  keyring         key file
  {"HasPresentNone",                         has,         present,  none,   byKeyring, inKeyring,  act(KeyAction::keepTheOneThatOpens),       false, true,  false, After::same,    After::nothing},
  {"HasPresentItemsTheKeyringsOpen",         has,         present,  items,  byKeyring, inKeyring,  act(KeyAction::keepTheOneThatOpens),       true,  true,  false, After::same,    After::nothing},
  {"HasPresentItemsTheFilesOpen",            has,         present,  items,  byFile,    inFile,     act(KeyAction::keepTheOneThatOpens),       true,  true,  false, After::fresh,   After::nothing},
  {"HasPresentItemsNeitherOpens",            has,         present,  items,  byLost,    inKeyring,  act(KeyAction::keepTheOneThatOpens),       false, true,  false, After::same,    After::same},
  {"HasAbsentNone",                          has,         absent,   none,   byKeyring, inKeyring,  act(KeyAction::useKeyring),                false, true,  false, After::same,    After::nothing},
  {"HasAbsentItems",                         has,         absent,   items,  byKeyring, inKeyring,  act(KeyAction::useKeyring),                true,  true,  false, After::same,    After::nothing},
  {"HasAbsentItemsItDoesNotOpen",            has,         absent,   items,  byLost,    inKeyring,  act(KeyAction::useKeyring),                false, true,  false, After::same,    After::nothing},
  {"HasUnusableNone",                        has,         unusable, none,   byKeyring, inKeyring,  act(KeyAction::useKeyring, true),          false, true,  false, After::same,    After::nothing},
  {"HasUnusableItems",                       has,         unusable, items,  byKeyring, inKeyring,  act(KeyAction::useKeyring, true),          true,  true,  false, After::same,    After::nothing},
  {"WithoutPresentNone",                     without,     present,  none,   byFile,    unrecorded, act(KeyAction::moveIntoKeyring),           false, true,  false, After::fresh,   After::nothing},
  {"WithoutPresentItems",                    without,     present,  items,  byFile,    inFile,     act(KeyAction::moveIntoKeyring),           true,  true,  false, After::fresh,   After::nothing},
  {"WithoutPresentItemsTheFileDoesNotOpen",  without,     present,  items,  byLost,    inFile,     act(KeyAction::moveIntoKeyring),           false, true,  false, After::fresh,   After::nothing},
  {"WithoutAbsentNone",                      without,     absent,   none,   byFile,    unrecorded, act(KeyAction::makeAtFirstStore),       false, true,  false, After::fresh,   After::nothing},
  {"WithoutAbsentItems",                     without,     absent,   items,  byLost,    inKeyring,  act(KeyAction::makeAtFirstStore),       false, true,  false, After::fresh,   After::nothing},
  {"WithoutUnusableNone",                    without,     unusable, none,   byFile,    unrecorded, act(KeyAction::makeAtFirstStore, true), false, true,  false, After::fresh,   After::nothing},
  {"WithoutUnusableItems",                   without,     unusable, items,  byFile,    inFile,     act(KeyAction::makeAtFirstStore, true), false, true,  false, After::fresh,   After::nothing},
  {"LockedPresentNoneRecordedFile",          locked,      present,  none,   byFile,    inFile,     act(KeyAction::fileWhereRecorded),         false, true,  false, After::same,    After::same},
  {"LockedPresentItemsRecordedFile",         locked,      present,  items,  byFile,    inFile,     act(KeyAction::fileWhereRecorded),         true,  true,  false, After::same,    After::same},
  {"LockedPresentItemsRecordedKeyring",      locked,      present,  items,  byKeyring, inKeyring,  act(KeyAction::fileWhereRecorded),         false, false, false, After::same,    After::same},
  {"LockedAbsentNone",                       locked,      absent,   none,   byKeyring, inKeyring,  act(KeyAction::thisRunOnly),               false, false, false, After::same,    After::nothing},
  {"LockedAbsentItems",                      locked,      absent,   items,  byKeyring, inKeyring,  act(KeyAction::thisRunOnly),               false, false, false, After::same,    After::nothing},
  {"LockedUnusableNone",                     locked,      unusable, none,   byKeyring, inKeyring,  act(KeyAction::thisRunOnly),               false, false, false, After::same,    After::same},
  {"LockedUnusableItems",                    locked,      unusable, items,  byKeyring, inKeyring,  act(KeyAction::thisRunOnly),               false, false, false, After::same,    After::same},
  {"RefusesPresentNoneRecordedFile",         refuses,     present,  none,   byFile,    inFile,     act(KeyAction::fileWhereRecorded),         false, true,  false, After::same,    After::same},
  {"RefusesPresentItemsRecordedKeyring",     refuses,     present,  items,  byKeyring, inKeyring,  act(KeyAction::fileWhereRecorded),         false, false, false, After::same,    After::same},
  {"RefusesAbsentNone",                      refuses,     absent,   none,   byKeyring, inKeyring,  act(KeyAction::thisRunOnly),               false, false, false, After::same,    After::nothing},
  {"RefusesAbsentItems",                     refuses,     absent,   items,  byKeyring, inKeyring,  act(KeyAction::thisRunOnly),               false, false, false, After::same,    After::nothing},
  {"RefusesUnusableNone",                    refuses,     unusable, none,   byKeyring, inKeyring,  act(KeyAction::thisRunOnly),               false, false, false, After::same,    After::same},
  {"RefusesUnusableItems",                   refuses,     unusable, items,  byKeyring, inKeyring,  act(KeyAction::thisRunOnly),               false, false, false, After::same,    After::same},
  {"SlowPresentNoneRecordedFile",            slow,        present,  none,   byFile,    inFile,     act(KeyAction::fileWhereRecorded),         false, true,  false, After::same,    After::same},
  {"SlowPresentItemsRecordedKeyring",        slow,        present,  items,  byKeyring, inKeyring,  act(KeyAction::fileWhereRecorded),         false, false, false, After::same,    After::same},
  {"SlowAbsentNone",                         slow,        absent,   none,   byKeyring, inKeyring,  act(KeyAction::thisRunOnly),               false, false, false, After::same,    After::nothing},
  {"SlowAbsentItems",                        slow,        absent,   items,  byKeyring, inKeyring,  act(KeyAction::thisRunOnly),               false, false, false, After::same,    After::nothing},
  {"SlowUnusableNone",                       slow,        unusable, none,   byKeyring, inKeyring,  act(KeyAction::thisRunOnly),               false, false, false, After::same,    After::same},
  {"SlowUnusableItems",                      slow,        unusable, items,  byKeyring, inKeyring,  act(KeyAction::thisRunOnly),               false, false, false, After::same,    After::same},
  {"UnreachablePresentNone",                 unreachable, present,  none,   byFile,    unrecorded, act(KeyAction::fileWhereRecorded),         false, true,  false, After::nothing, After::same},
  {"UnreachablePresentItemsRecordedFile",    unreachable, present,  items,  byFile,    inFile,     act(KeyAction::fileWhereRecorded),         true,  true,  false, After::nothing, After::same},
  {"UnreachablePresentItemsRecordedKeyring", unreachable, present,  items,  byKeyring, inKeyring,  act(KeyAction::fileWhereRecorded),         false, false, false, After::nothing, After::same},
  {"UnreachableAbsentNone",                  unreachable, absent,   none,   byFile,    unrecorded, act(KeyAction::newFileUnlessKeyring),      false, true,  false, After::nothing, After::fresh},
  {"UnreachableAbsentNoneRecordedKeyring",   unreachable, absent,   none,   byKeyring, inKeyring,  act(KeyAction::newFileUnlessKeyring),      false, false, false, After::nothing, After::nothing},
  {"UnreachableAbsentItemsRecordedKeyring",  unreachable, absent,   items,  byKeyring, inKeyring,  act(KeyAction::newFileUnlessKeyring),      false, false, false, After::nothing, After::nothing},
  {"UnreachableAbsentItemsRecordedFile",     unreachable, absent,   items,  byLost,    inFile,     act(KeyAction::newFileUnlessKeyring),      false, true,  false, After::nothing, After::fresh},
  {"UnreachableAbsentItemsOfTheFirstFormat", unreachable, absent,   items,  byKeyring, unrecorded, act(KeyAction::newFileUnlessKeyring),      false, false, false, After::nothing, After::nothing},
  {"UnreachableUnusableNone",                unreachable, unusable, none,   byFile,    unrecorded, act(KeyAction::newFileUnlessKeyring),      false, true,  false, After::nothing, After::fresh},
  {"UnreachableUnusableItemsRecordedKeyring",unreachable, unusable, items,  byKeyring, inKeyring,  act(KeyAction::newFileUnlessKeyring),      false, false, false, After::nothing, After::same},
  {"UnreachableUnusableItemsRecordedFile",   unreachable, unusable, items,  byLost,    inFile,     act(KeyAction::newFileUnlessKeyring),      false, true,  false, After::nothing, After::fresh},
  {"SessionPresentNone",                     session,     present,  none,   byFile,    unrecorded, act(KeyAction::useFile),                   false, true,  false, After::nothing, After::same},
  {"SessionPresentItems",                    session,     present,  items,  byFile,    inFile,     act(KeyAction::useFile),                   true,  true,  false, After::nothing, After::same},
  {"SessionAbsentNone",                      session,     absent,   none,   byFile,    unrecorded, act(KeyAction::makeFile),                  false, true,  false, After::nothing, After::fresh},
  {"SessionAbsentItems",                     session,     absent,   items,  byLost,    inKeyring,  act(KeyAction::makeFile),                  false, true,  false, After::nothing, After::fresh},
  {"SessionUnusableNone",                    session,     unusable, none,   byFile,    unrecorded, act(KeyAction::makeFile, true),            false, true,  false, After::nothing, After::fresh},
  {"SessionUnusableItems",                   session,     unusable, items,  byFile,    inFile,     act(KeyAction::makeFile, true),            false, true,  false, After::nothing, After::fresh},
  // A store the start cannot read: whatever the places answer, nothing is asked, made, moved or written.
  {"HasPresentUnread",                       has,         present,  unread, byKeyring, inKeyring,  act(KeyAction::thisRunOnly),               false, false, false, After::same,    After::same},
  {"HasAbsentUnread",                        has,         absent,   unread, byKeyring, inKeyring,  act(KeyAction::thisRunOnly),               false, false, false, After::same,    After::nothing},
  {"HasUnusableUnread",                      has,         unusable, unread, byKeyring, inKeyring,  act(KeyAction::thisRunOnly),               false, false, false, After::same,    After::same},
  {"WithoutPresentUnread",                   without,     present,  unread, byFile,    inFile,     act(KeyAction::thisRunOnly),               false, false, false, After::nothing, After::same},
  {"WithoutAbsentUnread",                    without,     absent,   unread, byLost,    inKeyring,  act(KeyAction::thisRunOnly),               false, false, false, After::nothing, After::nothing},
  {"LockedAbsentUnread",                     locked,      absent,   unread, byKeyring, inKeyring,  act(KeyAction::thisRunOnly),               false, false, false, After::same,    After::nothing},
  {"RefusesAbsentUnread",                    refuses,     absent,   unread, byKeyring, inKeyring,  act(KeyAction::thisRunOnly),               false, false, false, After::same,    After::nothing},
  {"SlowAbsentUnread",                       slow,        absent,   unread, byKeyring, inKeyring,  act(KeyAction::thisRunOnly),               false, false, false, After::same,    After::nothing},
  {"UnreachablePresentUnread",               unreachable, present,  unread, byFile,    inFile,     act(KeyAction::thisRunOnly),               false, false, false, After::nothing, After::same},
  {"UnreachableAbsentUnread",                unreachable, absent,   unread, byLost,    inFile,     act(KeyAction::thisRunOnly),               false, false, false, After::nothing, After::nothing},
  {"SessionPresentUnread",                   session,     present,  unread, byFile,    inFile,     act(KeyAction::thisRunOnly),               false, false, false, After::nothing, After::same},
  {"SessionAbsentUnread",                    session,     absent,   unread, byLost,    inKeyring,  act(KeyAction::thisRunOnly),               false, false, false, After::nothing, After::nothing},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(EveryRow, KeyPlaceTable, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The folder used under another keyring (another session's, a reset one) and then under its own again,
// back and forth: no start rewrites the folder's id or makes a key, a login under the other keyring keeps
// the own items aside, and each keyring finds its own login again.
TEST(KeyPlaceAnotherKeyring, AStartUnderAnotherKeyringLosesNothingAndMakesNoKey) {
  TempDir dir;
  LogCapture log;
  // Two separate keyrings over one folder. The folder, and so its inode, is the same for both;
  // only the id and the keyring asked can tell their keys apart.
  auto own = std::make_shared<FakeKeyring>();
  auto other = std::make_shared<FakeKeyring>();
  // Used below mostly as a temporary: the returned pointer is gone at the end of the statement, so
  // the file is read after that run's store has been let go.
  const auto open = [&](const std::shared_ptr<FakeKeyring>& keyring) {
    CredentialStore::resetStandardForTesting();
    return CredentialStore::open(dir.path(), keyring);
  };
  // Parses the file anew at each call, so it shows what is on the disk at that moment. It needs a
  // readable store file and may be called only after the first set below.
  const auto contents = [&] {
    return *store::parseCredentials(readBytes(dir.path() / CredentialStore::kFileName));
  };

  // Creates the folder's id and the one key the own keyring will ever hold here. The id is made by
  // the store, so the test has to read it back from the file.
  ASSERT_TRUE(open(own)->set("Password", "mine"));
  const std::string ownId = contents().folderId;
  const std::string stored = readBytes(dir.path() / CredentialStore::kFileName);

  // Done twice because something left behind by the first start might only show at the second.
  for (int start = 0; start < 2; ++start) {
    auto store = open(other);
    EXPECT_EQ(store->get("Password"), std::nullopt);
    // The token every start fetches again is no person's act: it is kept for the run only.
    ASSERT_TRUE(store->set("access_token", "fetched", CredentialStore::Origin::fetchedByTheClient));
    EXPECT_EQ(store->get("access_token"), "fetched");
    EXPECT_EQ(readBytes(dir.path() / CredentialStore::kFileName), stored) << "the start wrote nothing";
    EXPECT_EQ(other->stores, 0) << "no key is made before a person stores something";
  }
  EXPECT_EQ(open(own)->get("Password"), "mine");

  // The same call with the default origin: now a key is made in the other keyring, the folder gets
  // a new id, and the own items move aside together with the id and the home their key is found
  // by.
  ASSERT_TRUE(open(other)->set("Password", "theirs"));
  EXPECT_EQ(other->stores, 1);
  ASSERT_EQ(contents().aside.size(), 1u);
  EXPECT_EQ(contents().aside[0].folderId, ownId);
  EXPECT_EQ(contents().aside[0].keyHome, KeyHome::keyring);
  const std::string otherId = contents().folderId;
  EXPECT_NE(otherId, ownId);

  // Each start trades the current items with the group kept aside, and a read is enough to bring
  // this about. Two rounds show that the trade can be repeated: one group stays aside throughout,
  // where a start that added a copy each time would make it two or more.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(open(own)->get("Password"), "mine") << "the own items fold back";
    EXPECT_EQ(contents().folderId, ownId);
    EXPECT_EQ(open(other)->get("Password"), "theirs");
    EXPECT_EQ(contents().folderId, otherId);
    ASSERT_EQ(contents().aside.size(), 1u);
  }
  EXPECT_EQ(own->secrets.size(), 1u) << "no key piles up";
  EXPECT_EQ(other->secrets.size(), 1u) << "no key piles up";
  // Both keyrings could keep a key, so no start had a reason to make a key file.
  EXPECT_FALSE(fs::exists(dir.path() / CredentialStore::kKeyFileName));
}

// Items kept aside, at a start whose keyring has no key for the folder's current id: a group folds back
// only when the keyring has its key and that key opens it.
struct FoldRow {
  const char* name;
  // Whether the keyring has an entry under the id kept aside. Its secret is 'a' whenever it is
  // there.
  bool keyringHasTheKey;
  // Whether the kept items are sealed under 'a' or under 'z', a key that is nowhere. In NoKeyForIt
  // this is true: 'a' would open them, but the keyring does not have it.
  bool keyOpensTheItems;
  bool foldsBack;
};

// Lets GoogleTest print the row by its name instead of its bytes.
std::ostream& operator<<(std::ostream& out, const FoldRow& row) {
  return out << row.name;
}

class KeptAsideTable : public ::testing::TestWithParam<FoldRow> {};

TEST_P(KeptAsideTable, AGroupFoldsBackOnlyUnderItsOwnKey) {
  const FoldRow& row = GetParam();
  TempDir dir;
  LogCapture log;
  auto keyring = std::make_shared<FakeKeyring>();
  // Differs from kFolderId, so the keyring entry for the group cannot be taken for one of the
  // current items.
  constexpr const char* kAsideId = "fedcba9876543210fedcba9876543210";
  CredentialContents contents{kFolderId, KeyHome::keyring, {}, {}};
  // Sealed under 'n', which the keyring never gets. The current password therefore cannot be read
  // in any row, and a get that returns something can only come from the group kept aside.
  contents.items["Password"] = *store::sealItem(keyOf('n'), "Password", "current");
  store::AsideItems kept{kAsideId, KeyHome::keyring, {}};
  kept.items["Password"] = *store::sealItem(keyOf(row.keyOpensTheItems ? 'a' : 'z'), "Password", kPassword);
  contents.aside.push_back(kept);
  writeBytes(dir.path() / CredentialStore::kFileName, *store::serializeCredentials(contents));
  // Taken before the store is opened, as the rows that do not fold back must leave exactly these
  // bytes.
  const std::string before = readBytes(dir.path() / CredentialStore::kFileName);
  if (row.keyringHasTheKey)
    keyring->secrets[FakeKeyring::entryOf(dir.path(), kAsideId)] = std::string(32, 'a');

  CredentialStore::resetStandardForTesting();
  auto store = CredentialStore::open(dir.path(), keyring);
  EXPECT_EQ(store->get("Password"), row.foldsBack ? std::optional<std::string>(kPassword) : std::nullopt);
  // Read from the disk after the start, as folding back must be recorded in the file and not just
  // held in memory.
  auto now = *store::parseCredentials(readBytes(dir.path() / CredentialStore::kFileName));
  if (row.foldsBack) {
    EXPECT_EQ(now.folderId, kAsideId);
    ASSERT_EQ(now.aside.size(), 1u);
    EXPECT_EQ(now.aside[0].folderId, kFolderId) << "the current items are kept aside in its place";
    // Equal in sealed form: the current items change places without being opened, which would not
    // be possible here, as their key is not in the keyring.
    EXPECT_EQ(now.aside[0].items, contents.items);
  } else {
    EXPECT_EQ(readBytes(dir.path() / CredentialStore::kFileName), before) << "the start wrote nothing";
  }
  // Holds for each row: folding back uses the key already there, and a group that stays aside is
  // no reason to make one.
  EXPECT_EQ(keyring->stores, 0);
}

// clang-format off
const FoldRow kFoldRows[] = {
  // name                       keyring has  key opens  folds back
  {"ItsKeyOpensIt",             true,        true,      true},
  {"AKeyThatDoesNotOpenIt",     true,        false,     false},
  {"NoKeyForIt",                false,       true,      false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(EveryRow, KeptAsideTable, ::testing::ValuesIn(kFoldRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace keyplacetest
