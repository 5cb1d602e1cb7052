// The credential store against a real desktop keyring: GNOME Keyring on a private session bus, started by
// with-keyring.sh around this program. Without it every case skips, saying why.
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/store/CredentialStore.h"
#include "platform/store/SecretKeyring.h"
#include "platform/store/StoreTestSupport.h"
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
  }

  fs::path data() const { return dir_.path() / "data"; }
  std::shared_ptr<CredentialStore> open(const fs::path& folder) {
    return CredentialStore::open(folder, keyring_);
  }

  // The key as the keyring holds it for `folder`, looked up without the client's code.
  static std::string keyringSecretOf(const fs::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return {};
    const std::string path = folder.string();
    const std::string inode = std::to_string(st.st_ino);
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("data-folder"), const_cast<char*>(path.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("inode"), const_cast<char*>(inode.c_str()));
    GError* error = nullptr;
    GList* items = secret_service_search_sync(nullptr, nullptr, attributes,
                                              static_cast<SecretSearchFlags>(SECRET_SEARCH_LOAD_SECRETS),
                                              nullptr, &error);
    g_hash_table_unref(attributes);
    std::string secret;
    if (error != nullptr) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
    }
    if (items != nullptr) {
      if (SecretValue* value = secret_item_get_secret(static_cast<SecretItem*>(items->data))) {
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        secret.assign(bytes, length);
        secret_value_unref(value);
      }
    }
    g_list_free_full(items, g_object_unref);
    return secret;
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
  EXPECT_EQ(keyringSecretOf(data()), fileKey);
  EXPECT_EQ(open(data())->get("Password"), "qinglan123");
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

  auto store = open(data());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(store->get("Password"), std::nullopt);
  // The run still logs in: its token is kept for the run.
  ASSERT_TRUE(store->set("access_token", "this run's"));
  EXPECT_EQ(store->get("access_token"), "this run's");
  ASSERT_TRUE(store->remove("Password"));
  ASSERT_EQ(log_.warnings().size(), 1u);
  EXPECT_NE(log_.warnings()[0].find("the desktop keyring is locked"), std::string::npos)
      << log_.warnings()[0];
  EXPECT_FALSE(fs::exists(data() / CredentialStore::kKeyFileName));
}

}  // namespace
