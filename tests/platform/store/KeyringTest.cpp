// The credential store against a real desktop keyring: GNOME Keyring on a private session bus, started by
// with-keyring.sh around this program. Without it every case skips, saying why.
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/store/CredentialSealing.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/KeyPlace.h"
#include "platform/store/SecretKeyring.h"
#include "platform/store/StoreTestSupport.h"
#include "support/RootOnlySkips.h"
#include "support/Skip.h"

namespace {

using store::CredentialStore;
using store::SecretKeyring;
using storetest::LogCapture;
using storetest::readBytes;
using storetest::TempDir;

namespace fs = std::filesystem;

class KeyringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the private keyring of with-keyring.sh: a test never writes into the keyring of the person who
    // runs it.
    if (std::getenv("QINGLAN_TEST_KEYRING") == nullptr) {
      QINGLAN_SKIP_OR_FAIL_IN_CI(
          "no private Secret Service: run under tests/platform/store/with-keyring.sh "
          "(dbus-run-session and gnome-keyring-daemon, installed by scripts/install-deps)");
    }
    keyring_ = SecretKeyring::desktop();
    CredentialStore::resetStandardForTesting();
    // A start deletes no key, so each case begins with a keyring of its own: keys an earlier case left
    // for a folder whose inode this one's reuses would count as this folder's.
    forgetAllKeys();
  }

  static void forgetAllKeys() {
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(table, const_cast<char*>("xdg:schema"),
                        const_cast<char*>("io.qinglan.CredentialsKey"));
    GError* error = nullptr;
    GList* items = secret_service_search_sync(nullptr, nullptr, table, SECRET_SEARCH_ALL, nullptr, &error);
    g_hash_table_unref(table);
    g_clear_error(&error);
    for (GList* at = items; at != nullptr; at = at->next) {
      if (!secret_item_delete_sync(static_cast<SecretItem*>(at->data), nullptr, &error))
        g_clear_error(&error);
    }
    g_list_free_full(items, g_object_unref);
  }

  fs::path data() const { return dir_.path() / "data"; }
  std::shared_ptr<CredentialStore> open(const fs::path& folder) {
    return CredentialStore::open(folder, keyring_);
  }

  // The items the keyring holds under `attributes` of the store's schema, looked up without the client's
  // code: their secrets, and the object paths that tell their collection.
  struct Found {
    std::vector<std::string> secrets;
    std::vector<std::string> paths;
  };
  static Found search(const std::vector<std::pair<std::string, std::string>>& attributes) {
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    for (const auto& [name, value] : attributes)
      g_hash_table_insert(table, const_cast<char*>(name.c_str()), const_cast<char*>(value.c_str()));
    g_hash_table_insert(table, const_cast<char*>("xdg:schema"),
                        const_cast<char*>("io.qinglan.CredentialsKey"));
    GError* error = nullptr;
    GList* items = secret_service_search_sync(
        nullptr, nullptr, table,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error);
    g_hash_table_unref(table);
    Found found;
    if (error != nullptr) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
    }
    for (GList* at = items; at != nullptr; at = at->next) {
      found.paths.emplace_back(g_dbus_proxy_get_object_path(G_DBUS_PROXY(at->data)));
      if (SecretValue* value = secret_item_get_secret(static_cast<SecretItem*>(at->data))) {
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        found.secrets.emplace_back(bytes, length);
        secret_value_unref(value);
      }
    }
    g_list_free_full(items, g_object_unref);
    return found;
  }

  // Keeps `key` in the keyring as an earlier client did, under its attributes of that time.
  static void storeEarlierKey(const std::vector<std::pair<std::string, std::string>>& attributes,
                              const char* label, const std::string& key) {
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    for (const auto& [name, value] : attributes)
      g_hash_table_insert(table, const_cast<char*>(name.c_str()), const_cast<char*>(value.c_str()));
    g_hash_table_insert(table, const_cast<char*>("xdg:schema"),
                        const_cast<char*>("io.qinglan.CredentialsKey"));
    SecretValue* value =
        secret_value_new(key.data(), static_cast<gssize>(key.size()), "application/octet-stream");
    GError* error = nullptr;
    const bool stored = secret_service_store_sync(nullptr, nullptr, table, SECRET_COLLECTION_DEFAULT, label,
                                                  value, nullptr, &error);
    secret_value_unref(value);
    g_hash_table_unref(table);
    ASSERT_TRUE(stored) << (error != nullptr ? error->message : "");
  }

  static std::pair<std::string, std::string> placeOf(const fs::path& folder) {
    struct stat st {};
    ::stat(folder.c_str(), &st);
    return {std::to_string(st.st_dev), std::to_string(st.st_ino)};
  }

  // The key as the keyring holds it for `folder`, under the id its file records.
  static std::string keyringSecretOf(const fs::path& folder) {
    auto contents = store::parseCredentials(readBytes(folder / CredentialStore::kFileName));
    if (!contents) return {};
    const auto [device, inode] = placeOf(folder);
    auto found = search({{"folder-id", contents->folderId}, {"device", device}, {"inode", inode}});
    return found.secrets.empty() ? std::string() : found.secrets.front();
  }

  // How many keys the keyring holds for the folder at `folder`'s device and inode, under any id.
  static size_t keysAt(const fs::path& folder) {
    const auto [device, inode] = placeOf(folder);
    return search({{"device", device}, {"inode", inode}}).paths.size();
  }

  TempDir dir_;
  LogCapture log_;
  std::shared_ptr<SecretKeyring> keyring_;
};

TEST_F(KeyringTest, TheKeyGoesToTheKeyringAndNoKeyFileIsLeft) {
  ASSERT_TRUE(open(data())->set("Password", "qinglan123"));
  EXPECT_FALSE(fs::exists(data() / CredentialStore::kKeyFileName));
  EXPECT_EQ(keyringSecretOf(data()).size(), 32u);
  EXPECT_EQ(open(data())->get("Password"), "qinglan123");
  EXPECT_FALSE(fs::exists(data() / CredentialStore::kKeyFileName));
  EXPECT_TRUE(log_.warnings().empty()) << log_.warnings()[0];
}

TEST_F(KeyringTest, ACopyOfTheFolderOpensNothingElsewhereNorPutBackInItsPlace) {
  ASSERT_TRUE(open(data())->set("Password", "qinglan123"));
  const fs::path elsewhere = dir_.path() / "copy";
  fs::copy(data(), elsewhere, fs::copy_options::recursive);
  EXPECT_EQ(open(elsewhere)->get("Password"), std::nullopt);
  EXPECT_EQ(CredentialStore::open(elsewhere)->get("Password"), std::nullopt) << "nor without the keyring";

  // The folder removed and a copy put where it was: the same path, another folder.
  const fs::path kept = dir_.path() / "kept";
  fs::copy(data(), kept, fs::copy_options::recursive);
  fs::remove_all(data());
  fs::rename(kept, data());
  EXPECT_EQ(open(data())->get("Password"), std::nullopt);
}

TEST_F(KeyringTest, AKeyFileFoundMovesIntoTheKeyring) {
  ASSERT_TRUE(CredentialStore::open(data())->set("Password", "qinglan123"));
  const std::string fileKey = readBytes(data() / CredentialStore::kKeyFileName);
  ASSERT_EQ(fileKey.size(), 32u);

  EXPECT_EQ(open(data())->get("Password"), "qinglan123");
  EXPECT_FALSE(fs::exists(data() / CredentialStore::kKeyFileName));
  const std::string moved = keyringSecretOf(data());
  EXPECT_EQ(moved.size(), 32u);
  EXPECT_NE(moved, fileKey) << "a move into the keyring makes a fresh key";
  auto store = open(data());
  EXPECT_EQ(store->get("Password"), "qinglan123");
  ASSERT_TRUE(store->set("GesturesPassword", "0,1,2,5,8"));
  auto written = store::parseCredentials(readBytes(data() / CredentialStore::kFileName));
  ASSERT_TRUE(written.has_value());
  EXPECT_FALSE(store::opensAny(*store::CredentialKey::fromBytes(fileKey), written->items))
      << "a backup of the old key file opens nothing written after the move";
}

// Runs on its own bus (see CMakeLists.txt): a locked keyring stays locked, as unlocking it asks a person.
TEST_F(KeyringTest, LockedKeyringGivesNoRememberedPasswordAndNoErrorLoop) {
  ASSERT_TRUE(open(data())->set("Password", "qinglan123"));
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  ASSERT_NE(service, nullptr) << error->message;
  SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                  SECRET_COLLECTION_NONE, nullptr, &error);
  ASSERT_NE(collection, nullptr);
  GList* objects = g_list_append(nullptr, collection);
  const int locked = secret_service_lock_sync(service, objects, nullptr, nullptr, &error);
  g_list_free(objects);
  g_object_unref(collection);
  g_object_unref(service);
  ASSERT_EQ(locked, 1) << (error != nullptr ? error->message : "");
  log_.clear();

  const std::string stored = readBytes(data() / CredentialStore::kFileName);
  auto store = open(data());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(store->get("Password"), std::nullopt);
  EXPECT_EQ(readBytes(data() / CredentialStore::kFileName), stored) << "nothing is set aside";
  EXPECT_TRUE(storetest::entriesStartingWith(data(), "credentials.db.corrupt-").empty());
  // The run still logs in: its token and gesture pattern are kept for the run, and the server taking the
  // token away leaves the pattern.
  ASSERT_TRUE(store->set("GesturesPassword", "0,1,2,5,8"));
  ASSERT_TRUE(store->set("access_token", "this run's"));
  EXPECT_EQ(store->get("access_token"), "this run's");
  ASSERT_TRUE(store->remove("access_token"));
  EXPECT_EQ(store->get("GesturesPassword"), "0,1,2,5,8");
  ASSERT_TRUE(store->remove("Password"));
  ASSERT_EQ(log_.warnings().size(), 1u);
  EXPECT_NE(log_.warnings()[0].find("the desktop keyring is locked"), std::string::npos)
      << log_.warnings()[0];
  EXPECT_FALSE(fs::exists(data() / CredentialStore::kKeyFileName));
  EXPECT_EQ(keysAt(data()), 1u) << "no key made or overwritten";
}

// A folder whose key an earlier client kept under its path and inode, with a file of the first format:
// the login is kept, and the key is kept again under the folder's id, the old entry gone.
TEST_F(KeyringTest, AKeyKeptUnderTheFolderPathMovesToItsId) {
  fs::create_directories(data());
  const std::string key(32, 'o');
  const auto [device, inode] = placeOf(data());
  (void)device;
  const std::string path = data().string();
  ASSERT_NO_FATAL_FAILURE(storeEarlierKey({{"data-folder", path}, {"inode", inode}}, "old key", key));
  store::CredentialContents first;
  first.items["Password"] = *store::sealItem(*store::CredentialKey::fromBytes(key), "Password", "qinglan123");
  storetest::writeBytes(data() / CredentialStore::kFileName, *store::serializeCredentials(first));

  EXPECT_EQ(open(data())->get("Password"), "qinglan123");
  EXPECT_EQ(keyringSecretOf(data()), key);
  EXPECT_TRUE(search({{"data-folder", path}}).paths.empty()) << "the entry under the path goes";
  fs::rename(data(), dir_.path() / "renamed");
  EXPECT_EQ(open(dir_.path() / "renamed")->get("Password"), "qinglan123");
}

// The same file system attached under another device number (another loop device, USB disks in another
// order): the key an earlier version kept under the old device number still opens the items, and is kept
// again under the file system's own id, the older form gone.
TEST_F(KeyringTest, AKeyKeptUnderAnotherDeviceNumberOpensTheItemsAndMovesToTheFileSystemsId) {
  fs::create_directories(data());
  const std::string key(32, 'd');
  const std::string id = "00112233445566778899aabbccddeeff";
  const std::string inode = placeOf(data()).second;
  const std::string renumbered = "1793";
  ASSERT_NO_FATAL_FAILURE(storeEarlierKey({{"folder-id", id}, {"device", renumbered}, {"inode", inode}},
                                          "key under the device number", key));
  store::CredentialContents contents{id, store::KeyHome::keyring, {}, {}};
  contents.items["Password"] =
      *store::sealItem(*store::CredentialKey::fromBytes(key), "Password", "qinglan123");
  storetest::writeBytes(data() / CredentialStore::kFileName, *store::serializeCredentials(contents));

  EXPECT_EQ(open(data())->get("Password"), "qinglan123");
  EXPECT_FALSE(fs::exists(data() / CredentialStore::kKeyFileName));
  const auto kept = search({{"folder-id", id}});
  EXPECT_EQ(kept.secrets, std::vector<std::string>{key}) << "one key, the same";
  EXPECT_EQ(search({{"folder-id", id}, {"file-system", store::fileSystemIdOf(data())}}).paths.size(), 1u);
  EXPECT_EQ(open(data())->get("Password"), "qinglan123");
}

// A disk image with a file system of one kind, attached through loop devices, each attachment under a device
// number of its own; every attachment and mount is undone when it goes.
class LoopDisk {
 public:
  LoopDisk(const fs::path& dir, const std::string& kind) : image_(dir / "disk.img"), mount_(dir / "mnt") {
    fs::create_directories(mount_);
    made_ = run("truncate -s 320M " + image_.string() + " && mkfs." + kind + " -q " +
                (kind == "ext4" ? "-F " : "-f ") + image_.string() + " >/dev/null 2>&1");
  }
  ~LoopDisk() {
    unmount();
    for (const auto& device : devices_) run("losetup -d " + device);
  }
  LoopDisk(const LoopDisk&) = delete;
  LoopDisk& operator=(const LoopDisk&) = delete;

  bool made() const { return made_; }
  const fs::path& mountPoint() const { return mount_; }

  // Attaches the image through a free loop device (the earlier ones stay attached, so it is another one)
  // and mounts it; false when that cannot be done.
  bool attachAndMount() {
    unmount();
    std::string device;
    if (FILE* out = ::popen(("losetup -f --show " + image_.string() + " 2>/dev/null").c_str(), "r")) {
      char line[256] = {};
      if (std::fgets(line, sizeof line, out) != nullptr) device = line;
      ::pclose(out);
    }
    while (!device.empty() && (device.back() == '\n' || device.back() == ' ')) device.pop_back();
    if (device.empty()) return false;
    devices_.push_back(device);
    mounted_ = run("mount " + device + " " + mount_.string());
    return mounted_;
  }

 private:
  static bool run(const std::string& command) { return std::system(command.c_str()) == 0; }
  void unmount() {
    if (mounted_) run("umount " + mount_.string());
    mounted_ = false;
  }

  fs::path image_;
  fs::path mount_;
  bool made_ = false;
  bool mounted_ = false;
  std::vector<std::string> devices_;
};

class KeyringRenumberedDisk : public KeyringTest, public ::testing::WithParamInterface<const char*> {};

// The same disk under another device number (another loop device, USB disks plugged in another order):
// the login stays, whether the file system's id comes from its superblock (ext4, btrfs) or is the device
// number itself (XFS), and the key is kept again under the id it reads now, not added beside.
TEST_P(KeyringRenumberedDisk, TheSameDiskUnderAnotherDeviceNumberKeepsItsLogin) {
  const std::string kind = GetParam();
  if (::geteuid() != 0) QINGLAN_SKIP_ROOT_ONLY(support::RootOnly::attachADisk);
  if (std::system(("command -v mkfs." + kind + " losetup mount >/dev/null 2>&1").c_str()) != 0)
    QINGLAN_SKIP_OR_FAIL_IN_CI("mkfs." << kind << " is not installed (scripts/install-deps installs it)");
  LoopDisk disk(dir_.path(), kind);
  ASSERT_TRUE(disk.made()) << "mkfs." << kind << " failed";
  if (!disk.attachAndMount()) QINGLAN_SKIP_ROOT_ONLY(support::RootOnly::attachADisk) << ": no loop device";
  const fs::path folder = disk.mountPoint() / "qinglan";
  ASSERT_TRUE(open(folder)->set("Password", "qinglan123"));
  const std::string before = store::fileSystemIdOf(folder);
  const std::string id = store::parseCredentials(readBytes(folder / CredentialStore::kFileName))->folderId;
  const std::string device = placeOf(folder).first;

  ASSERT_TRUE(disk.attachAndMount());
  // Btrfs gives each mount a device number of its own, not the loop device's, and may give the same again.
  if (kind != "btrfs") {
    ASSERT_NE(placeOf(folder).first, device) << "the disk came back under the same number";
  }
  if (kind == "xfs") {
    EXPECT_NE(store::fileSystemIdOf(folder), before) << "XFS names its device as its id";
  }
  CredentialStore::resetStandardForTesting();
  EXPECT_EQ(open(folder)->get("Password"), "qinglan123");
  EXPECT_EQ(store::parseCredentials(readBytes(folder / CredentialStore::kFileName))->folderId, id)
      << "the folder keeps its id";
  EXPECT_EQ(search({{"folder-id", id}}).paths.size(), 1u) << "kept again in place of the older form";
  EXPECT_EQ(search({{"folder-id", id}, {"file-system", store::fileSystemIdOf(folder)}}).paths.size(), 1u);
  EXPECT_FALSE(fs::exists(folder / CredentialStore::kKeyFileName));
}

INSTANTIATE_TEST_SUITE_P(Kinds, KeyringRenumberedDisk, ::testing::Values("xfs", "ext4", "btrfs"),
                         [](const auto& info) { return std::string(info.param); });

// A folder renamed or moved within its file system is the same folder: its key follows it, and storing
// again replaces the folder's key rather than adding one.
TEST_F(KeyringTest, ARenamedFolderKeepsItsLoginAndNoKeysPileUp) {
  ASSERT_TRUE(open(data())->set("Password", "qinglan123"));
  const fs::path renamed = dir_.path() / "renamed";
  fs::rename(data(), renamed);
  EXPECT_EQ(open(renamed)->get("Password"), "qinglan123");
  fs::rename(renamed, data());
  EXPECT_EQ(open(data())->get("Password"), "qinglan123");
  EXPECT_EQ(keysAt(data()), 1u);

  // Another folder's store copied over it: no key opens its items, and a new key is made beside the
  // folder's earlier one, which stays (a start deletes no key: what it sealed may be put back).
  const std::string id = store::parseCredentials(readBytes(data() / CredentialStore::kFileName))->folderId;
  const std::string own = readBytes(data() / CredentialStore::kFileName);
  ASSERT_TRUE(CredentialStore::open(dir_.path() / "other", keyring_)->set("Password", "other's"));
  fs::copy_file(dir_.path() / "other" / CredentialStore::kFileName, data() / CredentialStore::kFileName,
                fs::copy_options::overwrite_existing);
  auto replaced = open(data());
  EXPECT_EQ(replaced->get("Password"), std::nullopt);
  ASSERT_TRUE(replaced->set("Password", "new"));
  EXPECT_EQ(keysAt(data()), 2u) << "one key added, none replaced";
  EXPECT_EQ(open(data())->get("Password"), "new");
  storetest::writeBytes(data() / CredentialStore::kFileName, own);
  EXPECT_EQ(open(data())->get("Password"), "qinglan123") << "the folder's own store put back opens again";
  storetest::writeBytes(data() / CredentialStore::kFileName,
                        readBytes(dir_.path() / "other" / CredentialStore::kFileName));
  ASSERT_TRUE(open(data())->set("Password", "new"));
  EXPECT_EQ(open(dir_.path() / "other")->get("Password"), "other's") << "nor is another folder's key touched";
  EXPECT_NE(store::parseCredentials(readBytes(data() / CredentialStore::kFileName))->folderId, id);
}

// A start where no keyring answers (an ssh login, env -i) between two on the desktop: the login is kept,
// no key is made beside the items and nothing is set aside.
TEST_F(KeyringTest, AStartWithoutTheKeyringBetweenTwoWithItKeepsTheLogin) {
  ASSERT_TRUE(open(data())->set("Password", "qinglan123"));
  const std::string stored = readBytes(data() / CredentialStore::kFileName);
  {
    const std::string bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string runtime =
        std::getenv("XDG_RUNTIME_DIR") != nullptr ? std::getenv("XDG_RUNTIME_DIR") : "";
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    CredentialStore::resetStandardForTesting();
    auto store = open(data());
    EXPECT_EQ(store->get("Password"), std::nullopt);
    ASSERT_TRUE(store->set("access_token", "this run's"));
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  EXPECT_FALSE(fs::exists(data() / CredentialStore::kKeyFileName));
  EXPECT_EQ(readBytes(data() / CredentialStore::kFileName), stored);
  CredentialStore::resetStandardForTesting();
  EXPECT_EQ(open(data())->get("Password"), "qinglan123");
}

// Runs on its own bus (see CMakeLists.txt): it makes the in-memory session collection the default.
TEST_F(KeyringTest, ADefaultCollectionThatEndsWithTheSessionNeverTakesTheKey) {
  ASSERT_TRUE(CredentialStore::open(data())->set("Password", "qinglan123"));
  const std::string fileKey = readBytes(data() / CredentialStore::kKeyFileName);
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  ASSERT_NE(service, nullptr) << error->message;
  SecretCollection* session = secret_collection_for_alias_sync(service, SECRET_COLLECTION_SESSION,
                                                               SECRET_COLLECTION_NONE, nullptr, &error);
  if (session == nullptr) {
    g_clear_error(&error);
    g_object_unref(service);
    QINGLAN_SKIP_OR_FAIL_IN_CI("this Secret Service has no session collection");
  }
  const bool set =
      secret_service_set_alias_sync(service, SECRET_COLLECTION_DEFAULT, session, nullptr, &error);
  g_object_unref(session);
  g_object_unref(service);
  ASSERT_TRUE(set) << (error != nullptr ? error->message : "");

  EXPECT_EQ(open(data())->get("Password"), "qinglan123");
  EXPECT_EQ(readBytes(data() / CredentialStore::kKeyFileName), fileKey) << "the key file stays";
  EXPECT_EQ(keysAt(data()), 0u);
  // A folder with no key yet gets one beside it, not one that ends with the session.
  const fs::path fresh = dir_.path() / "fresh";
  ASSERT_TRUE(open(fresh)->set("Password", "qinglan123"));
  EXPECT_EQ(readBytes(fresh / CredentialStore::kKeyFileName).size(), 32u);
  EXPECT_EQ(keysAt(fresh), 0u);
}

}  // namespace
