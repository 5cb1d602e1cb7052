/*
 * Tests a store that keeps credentials sealed in a file, with its key either in a file beside it
 * or in a desktop keyring, played here by a fake. Most tests store items, change something on disk
 * or in the keyring, open the folder again and check three things: what reads back, what the files
 * hold and which warnings were logged. Opening again stands for the next start of the client. Some
 * warnings are given once per run and that state is process-wide, so tests that need a new run
 * within one test reset it explicitly.
 */
#include "platform/store/CredentialStore.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <csignal>

#include <functional>
#include <map>
#include <set>
#include <thread>

#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/store/CredentialSealing.h"
#include "platform/store/FakeKeyring.h"
#include "platform/store/KeyPlace.h"
#include "platform/store/SecretKeyring.h"
#include "platform/store/SettingsStore.h"
#include "platform/store/StoreFiles.h"
#include "platform/store/StoreTestSupport.h"
#include "support/RootOnlySkips.h"

namespace {

using store::CredentialStore;
using storetest::entriesStartingWith;
using storetest::LogCapture;
using storetest::modeOf;
using storetest::readBytes;
using storetest::TempDir;
using storetest::writeBytes;

class CredentialStoreTest : public ::testing::Test {
 protected:
  // Each test is a run of its own: what a run says once, it says again.
  CredentialStoreTest() { CredentialStore::resetStandardForTesting(); }

  // Each call gives a new store on the same folder, so a second call plays a later start or
  // another client.
  std::shared_ptr<CredentialStore> open() { return CredentialStore::open(dir_.path()); }
  std::filesystem::path file() const { return dir_.path() / CredentialStore::kFileName; }
  std::filesystem::path keyFile() const { return dir_.path() / CredentialStore::kKeyFileName; }

  // The sealed items as the file holds them, to tamper with.
  Json items() const { return Json::parse(readBytes(file()))["items"]; }
  // Replaces the items alone and keeps the rest of the document, so a later read can fail only
  // because of the items.
  void setItems(const Json& items) {
    Json doc = Json::parse(readBytes(file()));
    doc["items"] = items;
    writeBytes(file(), doc.dump());
  }

  TempDir dir_;
  LogCapture log_;
};

// EVP_DecodeBlock gives three bytes for every four characters and counts padding as zero bytes, so
// these are cut off afterwards: "YQ==" decodes to 3 bytes, has 2 padding signs, and leaves the 1
// byte "a". The text must be well-formed base64 with a length that is a multiple of four.
std::string base64Decode(const std::string& text) {
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  size_t padding = text.size() >= 2 ? (text.end()[-1] == '=') + (text.end()[-2] == '=') : 0;
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

// EVP_EncodeBlock also writes a closing NUL that its result does not count, hence the extra byte.
// One input byte needs 4 * ((1 + 2) / 3) + 1 = 5 bytes of room, and the text is then cut to 4.
std::string base64Encode(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

bool contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

// Files written while it lives fail past `bytes`, as on a full disk: the kernel's bound holds for the
// superuser too.
class FileSizeLimit {
 public:
  // A write past the limit raises SIGXFSZ, which by default ends the process; with the signal
  // ignored the write fails with an error that the store can handle. Only the soft limit is
  // lowered, so the destructor may raise it again without special rights.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    savedSignal_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit goes back before the signal handling, so at no point would a write past the limit
  // end the process.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, savedSignal_);
  }
  // A copy would restore the saved limit and signal handling a second time, perhaps while another
  // limit is in force.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t savedSignal_;
};

TEST_F(CredentialStoreTest, TextsOfAnyContentReadBackNowAndAfterReopen) {
  // The less usual rows each guard one rule: an empty text is stored and is not the same as an
  // absent item, a NUL inside a text does not end it (hence the explicit length 3), and the empty
  // key is a key like others.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Password", "3f14ccfddc48e670"},
      {"noPassword", "p@ss'w\"rd;--"},
      {"GesturesPassword", "1,2,3,6,9"},
      {"access_token", ""},
      {"中文键", "中文口令"},
      {"nul", std::string("a\0b", 3)},
      {"long", std::string(100000, 'x')},
      {"", "item under the empty key"},
  };
  auto store = open();
  for (auto& [key, text] : cases) ASSERT_TRUE(store->set(key, text)) << key;
  for (auto& [key, text] : cases) EXPECT_EQ(store->get(key), text) << key;

  auto reopened = open();
  for (auto& [key, text] : cases) EXPECT_EQ(reopened->get(key), text) << key;
  EXPECT_TRUE(log_.warnings().empty());
}

TEST_F(CredentialStoreTest, SetReplacesAndRemoveDeletesOnlyThatItem) {
  auto store = open();
  ASSERT_TRUE(store->set("GesturesPassword", "1,2,3"));
  ASSERT_TRUE(store->set("GesturesPassword", "7,5,3"));
  ASSERT_TRUE(store->set("Password", "abc"));
  EXPECT_EQ(store->get("GesturesPassword"), "7,5,3");

  ASSERT_TRUE(store->remove("GesturesPassword"));
  EXPECT_EQ(store->get("GesturesPassword"), std::nullopt);
  EXPECT_TRUE(store->remove("GesturesPassword")) << "removing an absent item is not an error";

  auto reopened = open();
  EXPECT_EQ(reopened->get("GesturesPassword"), std::nullopt);
  EXPECT_EQ(reopened->get("Password"), "abc");
  EXPECT_EQ(reopened->get("never set"), std::nullopt);
  EXPECT_TRUE(log_.warnings().empty()) << "an absent item is not a fault";
}

TEST_F(CredentialStoreTest, FilesAreOwnerOnlyEvenUnderAnOpenUmaskAndNoTempFileStays) {
  // With a umask of 0 the system takes no permission bits away, so the owner-only modes checked
  // below can come only from the store itself. The umask belongs to the whole process and is put
  // back after the writes.
  mode_t saved = ::umask(0);
  {
    auto store = CredentialStore::open(dir_.path() / "data");
    ASSERT_TRUE(store->set("Password", "abc"));
    ASSERT_TRUE(store->set("noPassword", "def"));
    ASSERT_TRUE(store->remove("noPassword"));
  }
  ::umask(saved);
  auto data = dir_.path() / "data";
  EXPECT_EQ(modeOf(data), 0700u);
  EXPECT_EQ(modeOf(data / CredentialStore::kFileName), 0600u);
  EXPECT_EQ(modeOf(data / CredentialStore::kKeyFileName), 0600u);
  EXPECT_EQ(std::filesystem::file_size(data / CredentialStore::kKeyFileName), 32u);
  std::set<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(data)) names.insert(e.path().filename().string());
  // The set is compared as a whole: the items, the key and the lock file. A temporary file left by
  // one of the three writes would show up as a further name.
  EXPECT_EQ(names, (std::set<std::string>{"credentials.db", "credentials.key", "qinglan.lock"}));
}

TEST_F(CredentialStoreTest, FilesOpenedUpToOthersAreNarrowedBackToOwnerOnly) {
  {
    auto store = open();
    ASSERT_TRUE(store->set("Password", "abc"));
  }
  std::filesystem::permissions(file(), std::filesystem::perms(0644));
  std::filesystem::permissions(keyFile(), std::filesystem::perms(0644));
  auto store = open();
  EXPECT_EQ(modeOf(file()), 0600u);
  EXPECT_EQ(modeOf(keyFile()), 0600u);
  EXPECT_EQ(store->get("Password"), "abc");
}

TEST_F(CredentialStoreTest, EveryWriteSealsWithAFreshNonce) {
  auto store = open();
  ASSERT_TRUE(store->set("Password", "same"));
  std::string first = items()["Password"];
  ASSERT_TRUE(store->set("Password", "same"));
  std::string second = items()["Password"];
  ASSERT_TRUE(store->set("noPassword", "same"));
  std::string other = items()["noPassword"];

  // A sealed item starts with its 12-byte nonce. All three writes seal the same text, so a nonce
  // that was reused for a replaced item or shared between two items would show here.
  EXPECT_NE(base64Decode(first).substr(0, 12), base64Decode(second).substr(0, 12));
  EXPECT_NE(base64Decode(second).substr(0, 12), base64Decode(other).substr(0, 12));
  EXPECT_NE(first, second);
}

// `tamper` receives the decoded bytes of a sealed item and returns what to put in the file. It
// returns Json and not a string, so that a case can also put a value of another type there.
struct TamperCase {
  const char* name;
  std::function<Json(const std::string& sealed)> tamper;
};

// Flips the lowest bit of one byte. The text is taken by value, so the caller's copy stays whole.
std::string flipByte(std::string bytes, size_t index) {
  bytes[index] = static_cast<char>(bytes[index] ^ 0x01);
  return bytes;
}

TEST_F(CredentialStoreTest, TamperedItemReadsAbsentWithAWarningThatShowsNothingOfIt) {
  const std::string secret = "S3cret-Passw0rd";
  // The offsets follow the layout of nonce, ciphertext, tag. The secret has 15 characters, so its
  // ciphertext takes bytes 12 to 26 and 12 + 3 falls inside it, while the last byte belongs to the
  // tag. The remaining rows fail earlier, on length, encoding or type.
  const TamperCase cases[] = {
      {"nonce byte flipped", [](const std::string& s) { return base64Encode(flipByte(s, 0)); }},
      {"ciphertext byte flipped", [](const std::string& s) { return base64Encode(flipByte(s, 12 + 3)); }},
      {"tag byte flipped", [](const std::string& s) { return base64Encode(flipByte(s, s.size() - 1)); }},
      {"cut short", [](const std::string& s) { return base64Encode(s.substr(0, s.size() - 5)); }},
      {"shorter than a nonce and tag", [](const std::string& s) { return base64Encode(s.substr(0, 20)); }},
      {"not base64", [](const std::string&) { return Json("***not base64***"); }},
      {"empty", [](const std::string&) { return Json(""); }},
      {"a number", [](const std::string&) { return Json(12345); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    {
      auto store = CredentialStore::open(dir.path());
      ASSERT_TRUE(store->set("Password", secret));
      // A second item that stays whole shows that damage to one item costs that item alone and not
      // the whole store.
      ASSERT_TRUE(store->set("Account", "untouched"));
    }
    auto path = dir.path() / CredentialStore::kFileName;
    Json doc = Json::parse(readBytes(path));
    std::string original = doc["items"]["Password"];
    Json tampered = c.tamper(base64Decode(original));
    doc["items"]["Password"] = tampered;
    writeBytes(path, doc.dump());
    log_.clear();

    auto store = CredentialStore::open(dir.path());
    EXPECT_EQ(store->get("Password"), std::nullopt);
    EXPECT_EQ(store->get("Account"), "untouched");

    auto warnings = log_.warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(contains(warnings[0], "\"Password\"")) << warnings[0];
    EXPECT_FALSE(contains(warnings[0], secret)) << warnings[0];
    // The warning may name the item but must not quote its sealed text either; 16 characters of it
    // are enough to recognise a quotation.
    EXPECT_FALSE(contains(warnings[0], original.substr(0, 16))) << warnings[0];
    // Short replacements are left out because an empty text is found in every string, so the check
    // would fail for the "empty" row. "***not base64***" has exactly 16 characters and is still
    // checked.
    if (tampered.is_string() && tampered.get<std::string>().size() >= 16) {
      EXPECT_FALSE(contains(warnings[0], tampered.get<std::string>().substr(0, 16))) << warnings[0];
    }
  }
}

TEST_F(CredentialStoreTest, ItemsSwappedBetweenKeysReadAbsent) {
  {
    auto store = open();
    ASSERT_TRUE(store->set("Password", "enciphered"));
    ASSERT_TRUE(store->set("noPassword", "typed"));
  }
  Json all = items();
  // Both sealed texts are whole and were made under the same key, so they can fail to open only
  // because the sealing is also bound to the item's name. Without that, the enciphered password
  // could be passed off as the typed one.
  std::swap(all["Password"], all["noPassword"]);
  setItems(all);

  auto store = open();
  EXPECT_EQ(store->get("Password"), std::nullopt);
  EXPECT_EQ(store->get("noPassword"), std::nullopt);
  auto warnings = log_.warnings();
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_TRUE(contains(warnings[0], "\"Password\""));
  EXPECT_TRUE(contains(warnings[1], "\"noPassword\""));
}

TEST_F(CredentialStoreTest, SecretsAppearInNoFileOfTheDataFolder) {
  // One text that stays, one that is replaced, one that is removed and one outside ASCII.
  // "Password" gets secrets[1] first and secrets[0] after it, so the search below also covers
  // remains of earlier writes.
  const std::vector<std::string> secrets = {"kept-S3cret-9f8e7d", "replaced-S3cret-1a2b3c",
                                            "removed-S3cret-4d5e6f", "口令-秘密-值"};
  auto settings = store::SettingsStore::open(dir_.path());
  auto credentials = open();
  ASSERT_TRUE(settings->setString("Account", "13800000000"));
  ASSERT_TRUE(credentials->set("Password", secrets[1]));
  ASSERT_TRUE(credentials->set("Password", secrets[0]));
  ASSERT_TRUE(credentials->set("noPassword", secrets[2]));
  ASSERT_TRUE(credentials->remove("noPassword"));
  ASSERT_TRUE(credentials->set("GesturesPassword", secrets[3]));
  ASSERT_TRUE(settings->setBool("FirstLancher", true));
  ASSERT_TRUE(settings->setDouble("loginTime", 1700003600.0));
  ASSERT_TRUE(settings->setString("HeardImage", "/upload/avatar.png"));
  ASSERT_EQ(credentials->get("Password"), secrets[0]);

  int filesSeen = 0;
  for (auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
    if (!entry.is_regular_file()) continue;
    ++filesSeen;
    std::string bytes = readBytes(entry.path());
    for (const auto& secret : secrets) {
      EXPECT_FALSE(contains(bytes, secret)) << entry.path() << " holds " << secret;
    }
  }
  EXPECT_GE(filesSeen, 3) << "the settings file, the credential file and the key were all searched";
}

TEST_F(CredentialStoreTest, MissingKeyFileMakesStoredItemsAbsentAndANewKey) {
  {
    auto store = open();
    ASSERT_TRUE(store->set("Password", "enciphered"));
  }
  const std::string oldKey = readBytes(keyFile());
  const std::string oldItems = readBytes(file());
  std::filesystem::remove(keyFile());

  auto store = open();
  // Only the first two warnings are pinned, first the key and then the items; the read that
  // follows may add its own.
  ASSERT_GE(log_.warnings().size(), 2u);
  EXPECT_TRUE(contains(log_.warnings()[0], keyFile().string() + " is missing")) << log_.warnings()[0];
  EXPECT_TRUE(contains(log_.warnings()[1], "left as they are")) << log_.warnings()[1];
  EXPECT_EQ(store->get("Password"), std::nullopt);

  ASSERT_TRUE(std::filesystem::exists(keyFile()));
  EXPECT_EQ(modeOf(keyFile()), 0600u);
  EXPECT_EQ(readBytes(keyFile()).size(), 32u);
  EXPECT_NE(readBytes(keyFile()), oldKey);
  EXPECT_TRUE(entriesStartingWith(dir_.path(), std::string(CredentialStore::kFileName) + ".corrupt-").empty())
      << "a start sets aside no items it could not open";
  // The parsed items are compared and not the bytes of the file, so the start may change other
  // parts of the document but not an item it cannot open.
  auto before = store::parseCredentials(oldItems);
  auto now = store::parseCredentials(readBytes(file()));
  ASSERT_TRUE(before && now);
  EXPECT_EQ(now->items, before->items) << "the items no key opens stay as they were, for their key";

  // Storing under the same name replaces the item that no longer opens, and the new key must be
  // the one on disk for the next start to read it.
  ASSERT_TRUE(store->set("Password", "new"));
  EXPECT_EQ(open()->get("Password"), "new");
}

TEST_F(CredentialStoreTest, KeyFileOfTheWrongSizeIsSetAsideAndReplaced) {
  {
    auto store = open();
    ASSERT_TRUE(store->set("Password", "enciphered"));
  }
  writeBytes(keyFile(), "short");

  auto store = open();
  EXPECT_EQ(store->get("Password"), std::nullopt);
  auto movedKeys = entriesStartingWith(dir_.path(), std::string(CredentialStore::kKeyFileName) + ".corrupt-");
  ASSERT_EQ(movedKeys.size(), 1u);
  // The unusable key is renamed with its content kept, not deleted, so whoever put it there can
  // still recover it.
  EXPECT_EQ(readBytes(movedKeys[0]), "short");
  EXPECT_EQ(readBytes(keyFile()).size(), 32u);
  ASSERT_TRUE(store->set("Password", "new"));
  EXPECT_EQ(open()->get("Password"), "new");
}

TEST_F(CredentialStoreTest, KeyFileThatIsNoRegularFileIsSetAsideWithoutBlocking) {
  // Opening a named pipe for reading normally waits for a writer, which would hang the start. The
  // link points to a file of 32 bytes, the right size for a key, so it is refused for being a link
  // and not for its content.
  const std::function<void(const std::filesystem::path&)> puts[] = {
      [](auto& k) { ASSERT_EQ(::mkfifo(k.c_str(), 0600), 0); },
      [](auto& k) {
        writeBytes(k.parent_path() / "elsewhere", std::string(32, 'k'));
        std::filesystem::create_symlink(k.parent_path() / "elsewhere", k);
      },
  };
  for (const auto& put : puts) {
    TempDir dir;
    const auto key = dir.path() / CredentialStore::kKeyFileName;
    put(key);
    auto store = CredentialStore::open(dir.path());
    auto movedKeys =
        entriesStartingWith(dir.path(), std::string(CredentialStore::kKeyFileName) + ".corrupt-");
    ASSERT_EQ(movedKeys.size(), 1u);
    // symlink_status looks at the entry itself; a plain status would follow a link that was still
    // in place and report its target as a regular file.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(key)));
    ASSERT_TRUE(store->set("Password", "new"));
    EXPECT_EQ(CredentialStore::open(dir.path())->get("Password"), "new");
  }
}

// A key another user made is one they know: nothing is sealed under it, nor written into their file.
TEST_F(CredentialStoreTest, AKeyOrStoreOfAnotherUserIsNeverUsedAndLeftAsItIs) {
  for (const char* planted : {CredentialStore::kKeyFileName, CredentialStore::kFileName}) {
    SCOPED_TRACE(planted);
    TempDir dir;
    const auto path = dir.path() / planted;
    // The content has the size of a key and the mode lets everyone read and write, so neither size
    // nor permissions can be the reason for a refusal: only the owner is. Giving a file to another
    // user needs root, so the test is skipped where that fails.
    writeBytes(path, std::string(32, 'k'));
    std::filesystem::permissions(path, static_cast<std::filesystem::perms>(0666));
    if (!storetest::giveToAnotherUser(path)) QINGLAN_SKIP_ROOT_ONLY(support::RootOnly::anotherUsersEntry);
    const auto before = storetest::stateOf(path);
    log_.clear();

    auto store = CredentialStore::open(dir.path());
    // Here set fails outright, unlike with a store that merely cannot be read, where the run keeps
    // its items in memory.
    EXPECT_FALSE(store->set("Password", "qinglan123"));
    EXPECT_FALSE(store->get("Password"));

    EXPECT_TRUE(storetest::stateOf(path) == before);
    for (auto& entry : std::filesystem::directory_iterator(dir.path())) {
      EXPECT_EQ(entry.path(), path) << "nothing else is made beside it";
    }
    ASSERT_EQ(log_.warnings().size(), 2u);
    EXPECT_NE(log_.warnings()[0].find(path.string() + " belongs to another user"), std::string::npos)
        << log_.warnings()[0];
  }
}

// A store the start cannot read may be whole elsewhere (a link of a dotfile manager, a file made unreadable
// or swapped for a pipe by mistake, bytes added at its end): the start leaves it, and the key beside it, as
// they are; the run keeps what it stores in memory, says so once, and the next start tries again.
TEST_F(CredentialStoreTest, AStoreTheStartCannotReadIsLeftAsItIsWithItsKey) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
  };
  // Some rows stay close to a good file on purpose. The oversized one is padded with spaces, which
  // JSON allows, so its size alone has to stop it; the one with bytes after its end begins with a
  // whole document, which must not be accepted on its own.
  const Case cases[] = {
      {"garbage", [](auto& f) { writeBytes(f, "\x01\x02 not json"); }},
      {"empty", [](auto& f) { writeBytes(f, ""); }},
      {"json of another shape", [](auto& f) { writeBytes(f, R"({"format": 7, "items": []})"); }},
      {"bytes after its end", [](auto& f) { writeBytes(f, readBytes(f) + "\n}"); }},
      {"larger than any store",
       [](auto& f) { writeBytes(f, readBytes(f) + std::string(store::kMostStoreFileBytes, ' ')); }},
      {"mode 000", [](auto& f) { std::filesystem::permissions(f, std::filesystem::perms::none); }},
      {"a folder in its place",
       [](auto& f) {
         std::filesystem::remove(f);
         std::filesystem::create_directory(f);
       }},
      // Neither may block the start or be followed.
      {"a named pipe in its place",
       [](auto& f) {
         std::filesystem::remove(f);
         ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
       }},
      {"a link in its place",
       [](auto& f) {
         std::filesystem::rename(f, f.parent_path() / "elsewhere");
         std::filesystem::create_symlink(f.parent_path() / "elsewhere", f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Root reads a file of any mode: the case does not arise for it.
    if (::geteuid() == 0 && std::string_view(c.name) == "mode 000") continue;
    TempDir dir;
    auto f = dir.path() / CredentialStore::kFileName;
    ASSERT_TRUE(CredentialStore::open(dir.path())->set("Password", "abc"));
    const auto key = dir.path() / CredentialStore::kKeyFileName;
    const std::string keyBefore = readBytes(key);
    const std::string whole = readBytes(f);
    c.damage(f);
    // The state is taken after the damage, since it is the damaged entry, whatever kind it has
    // become, that the start must leave alone.
    const auto before = storetest::stateOf(f);
    // Without this reset the warning would come for the first case only, as it is given once per
    // run.
    CredentialStore::resetStandardForTesting();
    log_.clear();

    auto store = CredentialStore::open(dir.path());
    EXPECT_EQ(store->get("Password"), std::nullopt);
    ASSERT_TRUE(store->set("Password", "this run's"));
    EXPECT_EQ(store->get("Password"), "this run's");
    // The file cannot be changed in this run, yet removing an item that the run does not hold
    // still succeeds, so a caller such as a logout is not stopped by it.
    EXPECT_TRUE(store->remove("GesturesPassword"));

    EXPECT_TRUE(storetest::stateOf(f) == before) << "the store is left as it is";
    EXPECT_EQ(readBytes(key), keyBefore) << "and so is its key";
    EXPECT_TRUE(
        entriesStartingWith(dir.path(), std::string(CredentialStore::kFileName) + ".corrupt-").empty());
    ASSERT_EQ(log_.warnings().size(), 1u);
    EXPECT_TRUE(contains(log_.warnings()[0], f.string() + " cannot be read")) << log_.warnings()[0];

    // Put back whole, it opens again with its key.
    store.reset();
    // The entry is removed before the good bytes are written, because it may now be a folder, a
    // pipe or a link: writing to the pipe would block, and writing through the link would change
    // the file behind it.
    std::filesystem::remove_all(f);
    writeBytes(f, whole);
    EXPECT_EQ(CredentialStore::open(dir.path())->get("Password"), "abc");
  }
}

TEST_F(CredentialStoreTest, StandardIsTheInstalledStore) {
  auto store = open();
  CredentialStore::installStandard(store);
  EXPECT_EQ(&CredentialStore::standard(), store.get());
  ASSERT_TRUE(CredentialStore::standard().set("access_token", "tok"));
  EXPECT_EQ(store->get("access_token"), "tok");

  auto memory = CredentialStore::openInMemory();
  CredentialStore::installStandard(memory);
  EXPECT_EQ(CredentialStore::standard().get("access_token"), std::nullopt);
  // The installed store is process-wide, so it is taken out again before the next test asks for
  // the standard one.
  CredentialStore::resetStandardForTesting();
}

TEST_F(CredentialStoreTest, AnItemReadBeforeFollowsEveryLaterSetAndRemove) {
  // Both kinds of store go through the same steps. The last set comes after a read that found
  // nothing, so an absence that was seen once must not be remembered either.
  for (auto store : {open(), CredentialStore::openInMemory()}) {
    ASSERT_TRUE(store->set("access_token", "first"));
    ASSERT_EQ(store->get("access_token"), "first");
    ASSERT_TRUE(store->set("access_token", "second"));
    EXPECT_EQ(store->get("access_token"), "second");
    ASSERT_TRUE(store->remove("access_token"));
    EXPECT_EQ(store->get("access_token"), std::nullopt);
    ASSERT_TRUE(store->set("access_token", "third"));
    EXPECT_EQ(store->get("access_token"), "third");
  }
  EXPECT_EQ(open()->get("access_token"), "third");
}

TEST_F(CredentialStoreTest, AWriteThatFailsLeavesTheTextStoredBefore) {
  auto store = open();
  ASSERT_TRUE(store->set("access_token", "kept"));
  // The item is read once before the failures, so that a store which remembers what it has read is
  // also covered: after a failed write it must not answer with the text that never reached the
  // file.
  ASSERT_EQ(store->get("access_token"), "kept");
  const std::string before = readBytes(file());
  {
    // No file of more than a few bytes can be written (as on a full disk), whoever runs the test.
    FileSizeLimit limit(16);
    EXPECT_FALSE(store->set("access_token", "lost"));
    EXPECT_FALSE(store->remove("access_token"));
  }
  EXPECT_EQ(store->get("access_token"), "kept");
  EXPECT_EQ(readBytes(file()), before);
  // The failed write must clean up after itself, so no partly written temporary file stays behind.
  EXPECT_TRUE(entriesStartingWith(dir_.path(), std::string(CredentialStore::kFileName) + ".tmp-").empty());
}

// Two clients on one folder, or two store objects, each with what it read at its start: a change of one
// is a change of the file as it is, never a write-back of what the other read before.
TEST_F(CredentialStoreTest, AChangeOfOneStoreKeepsWhatAnotherStoreChangedMeanwhile) {
  struct Case {
    const char* what;
    std::function<void(CredentialStore&)> laterChange;
    const char* tokenAfter;
  };
  // In each row the second store makes a change after the first has removed the passwords.
  // `tokenAfter` is "refreshed" only where the token itself is changed; in the other rows it is
  // still "old access_token" from the setup.
  const Case cases[] = {
      {"it refreshes its token", [](CredentialStore& s) { ASSERT_TRUE(s.set("access_token", "refreshed")); },
       "refreshed"},
      {"it removes another item", [](CredentialStore& s) { ASSERT_TRUE(s.remove("GesturesPassword")); },
       "old access_token"},
      {"it stores an item of its own",
       [](CredentialStore& s) { ASSERT_TRUE(s.set("UserPassword", "its own")); }, "old access_token"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    {
      auto setup = CredentialStore::open(dir.path());
      for (const char* key : {"Password", "noPassword", "GesturesPassword", "access_token"})
        ASSERT_TRUE(setup->set(key, std::string("old ") + key));
    }
    auto a = CredentialStore::open(dir.path());
    auto b = CredentialStore::open(dir.path());
    // Both have opened the passwords, as two logged-in windows have.
    for (const char* key : {"Password", "noPassword"}) {
      ASSERT_EQ(a->get(key), std::string("old ") + key);
      ASSERT_EQ(b->get(key), std::string("old ") + key);
    }

    // A logs out: both passwords go.
    ASSERT_TRUE(a->remove("Password"));
    ASSERT_TRUE(a->remove("noPassword"));
    c.laterChange(*b);

    // The second store is asked too: it had read both passwords before they were removed, and must
    // now find them gone without being opened again.
    for (const auto& store : {a, b, CredentialStore::open(dir.path())}) {
      EXPECT_EQ(store->get("Password"), std::nullopt);
      EXPECT_EQ(store->get("noPassword"), std::nullopt);
    }
    // And B's own change is there for everyone.
    auto fresh = CredentialStore::open(dir.path());
    EXPECT_EQ(fresh->get("access_token"), c.tokenAfter);
  }
  EXPECT_TRUE(log_.warnings().empty());
}

// Stores `text` under `key` from a process of its own, as another client on the folder does.
bool storeFromAnotherProcess(const std::filesystem::path& dir, const char* key, const char* text) {
  pid_t child = ::fork();
  if (child < 0) return false;
  // The child reports through its exit status and leaves by _exit, so it runs none of the exit
  // handlers and flushes none of the buffered output it inherited from the test process.
  if (child == 0) ::_exit(CredentialStore::open(dir)->set(key, text) ? 0 : 1);
  int status = 0;
  // A child that was ended by a signal has no exit status to read, so WIFEXITED is checked before
  // it and such an end counts as failure.
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What another writer stored after this store read an item is what the next read gives.
TEST_F(CredentialStoreTest, AnItemReadBeforeFollowsWhatAnotherProcessStores) {
  auto store = open();
  ASSERT_TRUE(store->set("access_token", "first"));
  ASSERT_EQ(store->get("access_token"), "first");
  ASSERT_TRUE(storeFromAnotherProcess(dir_.path(), "access_token", "second"));
  // Within the turn of the main loop that read it, the token stays what it was; the next turn looks again.
  auto& loop = base::RunLoop::main();
  EXPECT_EQ(store->get("access_token"), "first");
  // The empty task gives the loop something to run, so a turn passes and the text remembered from
  // the earlier turn no longer answers the read.
  loop.post([] {});
  ASSERT_TRUE(loop.runUntilIdle(10.0));
  EXPECT_EQ(store->get("access_token"), "second");
}

// Off the main loop's thread (a worker signing), every read looks for another process's write.
TEST_F(CredentialStoreTest, AReadOffTheMainLoopFollowsAnotherProcessAtOnce) {
  // The test's own thread runs the main loop, whichever thread would first ask for it.
  ASSERT_TRUE(base::RunLoop::main().isCurrentThread());
  auto store = open();
  ASSERT_TRUE(store->set("access_token", "first"));
  std::optional<std::string> before, after;
  // Each reading thread is joined before the next step. That puts the other process's write
  // strictly between the two reads, and the results are handed over without a lock.
  std::thread([&] { before = store->get("access_token"); }).join();
  ASSERT_TRUE(storeFromAnotherProcess(dir_.path(), "access_token", "second"));
  std::thread([&] { after = store->get("access_token"); }).join();
  EXPECT_EQ(before, "first");
  EXPECT_EQ(after, "second");
}

using storetest::FakeKeyring;

// The folder id the file records: the keyring's entry is under it.
std::string folderIdOf(const std::filesystem::path& dir) {
  // Gives an empty id when the file does not parse. Callers read it again after each step that may
  // change it, and do not keep an old value.
  auto contents = store::parseCredentials(readBytes(dir / CredentialStore::kFileName));
  return contents ? contents->folderId : "";
}

TEST_F(CredentialStoreTest, WithAKeyringTheKeyLivesThereAndTheFolderAloneOpensNothing) {
  auto keyring = std::make_shared<FakeKeyring>();
  ASSERT_TRUE(CredentialStore::open(dir_.path(), keyring)->set("Password", "qinglan123"));
  EXPECT_FALSE(std::filesystem::exists(keyFile()));
  ASSERT_EQ(keyring->secrets.size(), 1u);
  EXPECT_EQ(keyring->secrets.begin()->second.size(), 32u);
  // The entry's name is built from the folder itself as well as from the id in the file. A copied
  // file carries the same id but lies in another folder, so it leads to no entry.
  EXPECT_EQ(keyring->secrets.begin()->first, FakeKeyring::entryOf(dir_.path(), folderIdOf(dir_.path())));
  EXPECT_EQ(CredentialStore::open(dir_.path(), keyring)->get("Password"), "qinglan123");

  // The same file in a folder of another identity (a copy elsewhere), or read without the keyring.
  TempDir copy;
  std::filesystem::copy_file(file(), copy.path() / CredentialStore::kFileName);
  EXPECT_EQ(CredentialStore::open(copy.path(), keyring)->get("Password"), std::nullopt);
  TempDir copyWithoutKeyring;
  std::filesystem::copy_file(file(), copyWithoutKeyring.path() / CredentialStore::kFileName);
  EXPECT_EQ(CredentialStore::open(copyWithoutKeyring.path())->get("Password"), std::nullopt);
  EXPECT_EQ(CredentialStore::open(dir_.path(), keyring)->get("Password"), "qinglan123")
      << "a copy opening never takes the original's key away";
}

// A rename or a move within the file system is the same folder; a copy put in its place, or another
// folder at its path, is not; and the keyring keeps one key per folder however often it is renamed.
TEST_F(CredentialStoreTest, TheFolderKeepsItsLoginAcrossRenamesAndACopyInItsPlaceOpensNothing) {
  auto keyring = std::make_shared<FakeKeyring>();
  const auto first = dir_.path() / "data";
  ASSERT_TRUE(CredentialStore::open(first, keyring)->set("Password", "qinglan123"));
  const auto renamed = dir_.path() / "renamed";
  const auto deeper = dir_.path() / "moved" / "deeper";
  std::filesystem::create_directories(deeper.parent_path());
  std::filesystem::rename(first, renamed);
  EXPECT_EQ(CredentialStore::open(renamed, keyring)->get("Password"), "qinglan123");
  std::filesystem::rename(renamed, deeper);
  EXPECT_EQ(CredentialStore::open(deeper, keyring)->get("Password"), "qinglan123");
  std::filesystem::rename(deeper, first);
  EXPECT_EQ(CredentialStore::open(first, keyring)->get("Password"), "qinglan123");
  // All the names the folder has had must lead to the same entry; an entry per path would leave
  // four by now.
  EXPECT_EQ(keyring->secrets.size(), 1u) << "renames pile up no keys";

  // A copy put where the folder was: the same path and id, another inode.
  const auto kept = dir_.path() / "kept";
  std::filesystem::copy(first, kept, std::filesystem::copy_options::recursive);
  // The original is renamed and not deleted, which keeps its inode, so the last check can show
  // that it still opens while the copy at its old path does not.
  std::filesystem::rename(first, dir_.path() / "original");
  std::filesystem::rename(kept, first);
  EXPECT_EQ(CredentialStore::open(first, keyring)->get("Password"), std::nullopt);
  EXPECT_EQ(CredentialStore::open(dir_.path() / "original", keyring)->get("Password"), "qinglan123");
}

TEST_F(CredentialStoreTest, AKeyFileFoundMovesIntoTheKeyringOnlyOnceTheKeyringTookIt) {
  ASSERT_TRUE(open()->set("Password", "qinglan123"));
  const std::string fileKey = readBytes(keyFile());
  ASSERT_EQ(fileKey.size(), 32u);

  auto keyring = std::make_shared<FakeKeyring>();
  // In this mode the keyring does not take the key. Deleting the key file all the same would leave
  // the items with no key at all, so the file has to outlast the failed attempt and still open
  // them.
  keyring->mode = FakeKeyring::Mode::refusesToStore;
  EXPECT_EQ(CredentialStore::open(dir_.path(), keyring)->get("Password"), "qinglan123");
  EXPECT_EQ(readBytes(keyFile()), fileKey) << "the keyring did not take it: the file stays";
  ASSERT_EQ(log_.warnings().size(), 1u);
  EXPECT_TRUE(contains(log_.warnings()[0], "did not take the key in " + keyFile().string()))
      << log_.warnings()[0];

  keyring->mode = FakeKeyring::Mode::answers;
  // The file's key opens the items, not the one the keyring held before under the folder's identity; the
  // key that goes into the keyring is a fresh one, and the one held before stays (a start deletes no key).
  const std::string earlier = FakeKeyring::entryOf(dir_.path(), folderIdOf(dir_.path()));
  // Plants another key under the entry that the folder's present id leads to. If the start
  // preferred it to the key file, "Password" would not open; if the move wrote over it, a key that
  // may open something else would be lost.
  keyring->secrets[earlier] = std::string(32, 'x');
  const std::string backup = fileKey;
  EXPECT_EQ(CredentialStore::open(dir_.path(), keyring)->get("Password"), "qinglan123");
  EXPECT_FALSE(std::filesystem::exists(keyFile()));
  ASSERT_EQ(keyring->secrets.size(), 2u);
  EXPECT_EQ(keyring->secrets[earlier], std::string(32, 'x'));
  // The id is read from the file again because the move records a new one: the folder is the same,
  // yet there are now two entries, and the earlier one still holds its own bytes.
  const std::string moved = keyring->secrets[FakeKeyring::entryOf(dir_.path(), folderIdOf(dir_.path()))];
  EXPECT_NE(moved, fileKey);
  EXPECT_NE(moved, std::string(32, 'x'));
  auto store = CredentialStore::open(dir_.path(), keyring);
  EXPECT_EQ(store->get("Password"), "qinglan123");
  ASSERT_TRUE(store->set("GesturesPassword", "0,1,2,5,8"));

  // A backup of the old key file put back opens nothing written since the move.
  writeBytes(keyFile(), backup);
  auto withBackup = store::parseCredentials(readBytes(file()));
  ASSERT_TRUE(withBackup.has_value());
  EXPECT_EQ(withBackup->items.size(), 2u);
  // Both items count here. "GesturesPassword" was written after the move, but "Password" was
  // sealed before it under the old key, so the move must also have sealed it anew for the old key
  // to open neither.
  EXPECT_FALSE(store::opensAny(*store::CredentialKey::fromBytes(backup), withBackup->items));
}

// A locked or refusing keyring: the login screen shows without a remembered password, the session of
// this run works, and a logout still takes the password out of the file.
TEST_F(CredentialStoreTest, ALockedKeyringGivesNoRememberedPasswordOneWarningAndAWorkingRun) {
  auto keyring = std::make_shared<FakeKeyring>();
  {
    auto store = CredentialStore::open(dir_.path(), keyring);
    ASSERT_TRUE(store->set("Password", "qinglan123"));
    ASSERT_TRUE(store->set("noPassword", "enciphered"));
  }
  const std::string stored = readBytes(file());
  keyring->mode = FakeKeyring::Mode::locked;
  log_.clear();

  auto store = CredentialStore::open(dir_.path(), keyring);
  // Three reads against a single expected warning: the reason is given when the run finds the
  // keyring locked, and later reads stay silent.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(store->get("Password"), std::nullopt);
  ASSERT_TRUE(store->set("access_token", "this run's"));
  EXPECT_EQ(store->get("access_token"), "this run's");
  EXPECT_EQ(readBytes(file()), stored) << "what this run stores is not written";
  EXPECT_FALSE(std::filesystem::exists(keyFile()));
  EXPECT_TRUE(entriesStartingWith(dir_.path(), std::string(CredentialStore::kFileName) + ".corrupt-").empty())
      << "a locked keyring is no lost key";
  ASSERT_EQ(log_.warnings().size(), 1u) << "said once, not at every read";
  EXPECT_TRUE(contains(log_.warnings()[0], "the desktop keyring is locked")) << log_.warnings()[0];

  // Taking an item out of the file needs no key, since nothing has to be opened or sealed, so this
  // change is written even though what the run stores is not.
  ASSERT_TRUE(store->remove("noPassword"));
  EXPECT_FALSE(items().contains("noPassword")) << "a logout reaches the file";
  keyring->mode = FakeKeyring::Mode::answers;
  // After unlocking, the file shows just what was meant to last: the untouched password opens, the
  // removed item is gone, and the token lived only in the memory of the locked run.
  auto unlocked = CredentialStore::open(dir_.path(), keyring);
  EXPECT_EQ(unlocked->get("Password"), "qinglan123");
  EXPECT_EQ(unlocked->get("noPassword"), std::nullopt);
  EXPECT_EQ(unlocked->get("access_token"), std::nullopt);
}

// The server's -999 takes the token away in a run that keeps its texts for itself: the gesture pattern and
// the password for silent re-logins stay, so the lock still shows.
TEST_F(CredentialStoreTest, RemovingOneItemInARunWithoutTheKeyRemovesThatOneAlone) {
  // In all three modes the key cannot be had from the keyring, for different reasons, and the run
  // must behave the same way.
  for (auto mode : {FakeKeyring::Mode::locked, FakeKeyring::Mode::refuses, FakeKeyring::Mode::unreachable}) {
    TempDir dir;
    auto keyring = std::make_shared<FakeKeyring>();
    // The file must first hold an item sealed under the keyring's key. On an empty folder an
    // unreachable keyring would lead to a key file instead, and the run would not be one without
    // its key.
    ASSERT_TRUE(CredentialStore::open(dir.path(), keyring)->set("Password", "earlier"));
    keyring->mode = mode;
    CredentialStore::resetStandardForTesting();
    auto store = CredentialStore::open(dir.path(), keyring);
    ASSERT_TRUE(store->set("GesturesPassword", "0,1,2,5,8"));
    ASSERT_TRUE(store->set("noPassword", "for silent re-logins"));
    ASSERT_TRUE(store->set("access_token", "this run's"));
    ASSERT_TRUE(store->remove("access_token"));
    EXPECT_EQ(store->get("access_token"), std::nullopt);
    EXPECT_EQ(store->get("GesturesPassword"), "0,1,2,5,8");
    EXPECT_EQ(store->get("noPassword"), "for silent re-logins");
  }
}

// However many calls a start makes to the keyring (a lookup, a store, a read back), they end together
// within one budget, not one each.
TEST_F(CredentialStoreTest, AllKeyringCallsOfAStartShareOneBudget) {
  ASSERT_TRUE(open()->set("Password", "qinglan123"));
  auto keyring = std::make_shared<FakeKeyring>();
  // The start happens somewhere between the two clock readings, so its deadline must lie between
  // the first plus the budget and the second plus the budget. Equal deadlines for both calls show
  // that the second got no new budget of its own.
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(CredentialStore::open(dir_.path(), keyring)->get("Password"), "qinglan123");
  const auto after = std::chrono::steady_clock::now();
  ASSERT_EQ(keyring->deadlines.size(), 2u) << "a lookup and the move's store";
  EXPECT_EQ(keyring->deadlines[0], keyring->deadlines[1]);
  EXPECT_GE(keyring->deadlines[0], before + store::kKeyringBudget);
  EXPECT_LE(keyring->deadlines[0], after + store::kKeyringBudget);
}

// No keyring on the bus, or one that could keep a key only until the session ends.
TEST_F(CredentialStoreTest, WithoutALastingKeyringTheKeyStaysBesideAndThatIsSaidOncePerRun) {
  struct Case {
    FakeKeyring::Mode mode;
    const char* problem;
  } cases[] = {{FakeKeyring::Mode::unreachable, "no session bus"},
               {FakeKeyring::Mode::endsWithSession, "ends with the session"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    TempDir dir;
    log_.clear();
    CredentialStore::resetStandardForTesting();
    auto keyring = std::make_shared<FakeKeyring>();
    keyring->mode = c.mode;
    // Here the folder is opened by two stores in turn, and the single warning expected below shows
    // that it is given once per run and not once per store.
    ASSERT_TRUE(CredentialStore::open(dir.path(), keyring)->set("Password", "qinglan123"));
    EXPECT_EQ(CredentialStore::open(dir.path(), keyring)->get("Password"), "qinglan123");
    const auto keyFile = dir.path() / CredentialStore::kKeyFileName;
    EXPECT_EQ(readBytes(keyFile).size(), 32u);
    EXPECT_TRUE(keyring->secrets.empty());
    ASSERT_EQ(log_.warnings().size(), 1u);
    EXPECT_EQ(log_.warnings()[0], "credentials: no desktop keyring answers (" + std::string(c.problem) +
                                      "); the secrets in " + dir.path().string() +
                                      " are sealed by a key kept beside them, in " + keyFile.string());
    // A store given no keyring at all (the tests', the tools') says nothing.
    log_.clear();
    // The reset starts a new run, so the silence checked next is not just the effect of the
    // warning having been given already.
    CredentialStore::resetStandardForTesting();
    EXPECT_EQ(CredentialStore::open(dir.path())->get("Password"), "qinglan123");
    EXPECT_TRUE(log_.warnings().empty());
  }
}

// A start where no keyring answers, between two where one does, keeps the remembered login: the file says
// its key is in the keyring, so no key is made beside it and nothing is set aside.
TEST_F(CredentialStoreTest, AStartWithoutTheKeyringBetweenTwoWithItKeepsTheLogin) {
  auto keyring = std::make_shared<FakeKeyring>();
  ASSERT_TRUE(CredentialStore::open(dir_.path(), keyring)->set("Password", "qinglan123"));
  const std::string stored = readBytes(file());
  // Each mode gets a run of its own over the same folder, and the file must be byte for byte the
  // same after each, so no failed start can harm the next.
  for (auto mode : {FakeKeyring::Mode::unreachable, FakeKeyring::Mode::locked, FakeKeyring::Mode::refuses}) {
    keyring->mode = mode;
    CredentialStore::resetStandardForTesting();
    auto store = CredentialStore::open(dir_.path(), keyring);
    EXPECT_EQ(store->get("Password"), std::nullopt);
    ASSERT_TRUE(store->set("access_token", "kept for the run"));
    EXPECT_FALSE(std::filesystem::exists(keyFile()));
    EXPECT_EQ(readBytes(file()), stored);
  }
  // A store opened with no keyring must respect the same mark in the file: a key file made here
  // would open none of the stored items.
  EXPECT_EQ(CredentialStore::open(dir_.path())->get("Password"), std::nullopt) << "nor a store given none";
  EXPECT_FALSE(std::filesystem::exists(keyFile()));
  keyring->mode = FakeKeyring::Mode::answers;
  EXPECT_EQ(CredentialStore::open(dir_.path(), keyring)->get("Password"), "qinglan123");
}

}  // namespace
