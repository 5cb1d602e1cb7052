// The desktop keyring's answers as they are, against a Secret Service of the tests' own (secret-service.py,
// started on a private bus by with-secret-service.sh) that refuses or delays a read, or holds a locked
// collection beside the unlocked default, as real services and desktops do. Without it those cases skip;
// the address no bus can be had at needs none.
#include "platform/store/SecretKeyring.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/store/CredentialSealing.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/KeyPlace.h"
#include "platform/store/StoreTestSupport.h"
#include "support/Skip.h"

namespace {

using store::CredentialStore;
using store::SecretKeyring;
using storetest::entriesStartingWith;
using storetest::LogCapture;
using storetest::readBytes;
using storetest::TempDir;

namespace fs = std::filesystem;

class SecretKeyringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("QINGLAN_TEST_SECRET_SERVICE") == nullptr) {
      QINGLAN_SKIP_OR_FAIL_IN_CI(
          "no Secret Service of the tests' own: run under tests/platform/store/with-secret-service.sh "
          "(dbus-run-session and python3-dbus, installed by scripts/install-deps)");
    }
    keyring_ = SecretKeyring::desktop();
    CredentialStore::resetStandardForTesting();
    control("SetReads", g_variant_new("(su)", "give", 0u));
  }

  void TearDown() override {
    if (std::getenv("QINGLAN_TEST_SECRET_SERVICE") != nullptr)
      control("SetReads", g_variant_new("(su)", "give", 0u));
  }

  // A call of the service's control interface; its answer, or null.
  static GVariant* control(const char* method, GVariant* parameters) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return nullptr;
    }
    GVariant* answer = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                   "io.qinglan.TestSecretService", method, parameters,
                                                   nullptr, G_DBUS_CALL_FLAGS_NONE, 10'000, nullptr, &error);
    g_object_unref(bus);
    if (answer == nullptr) {
      ADD_FAILURE() << method << ": " << error->message;
      g_error_free(error);
    }
    return answer;
  }

  static unsigned itemCount() {
    GVariant* answer = control("ItemCount", nullptr);
    if (answer == nullptr) return 0;
    unsigned count = 0;
    g_variant_get(answer, "(u)", &count);
    g_variant_unref(answer);
    return count;
  }

  static void setReads(const char* mode, unsigned delayMs = 0) {
    if (GVariant* answer = control("SetReads", g_variant_new("(su)", mode, delayMs))) g_variant_unref(answer);
  }

  fs::path data() const { return dir_.path() / "data"; }
  fs::path file() const { return data() / CredentialStore::kFileName; }
  std::shared_ptr<CredentialStore> open() {
    CredentialStore::resetStandardForTesting();
    return CredentialStore::open(data(), keyring_);
  }

  SecretKeyring::FolderIdentity identity() const {
    auto contents = store::parseCredentials(readBytes(file()));
    struct stat st {};
    ::stat(data().c_str(), &st);
    return {contents ? contents->folderId : "", store::fileSystemIdOf(data()), std::to_string(st.st_dev),
            std::to_string(st.st_ino), data().string()};
  }

  TempDir dir_;
  LogCapture log_;
  std::shared_ptr<SecretKeyring> keyring_;
};

// How many threads the process has now.
std::size_t threadCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// An address of a transport GLib has none for (the program's own "disabled:" where no bus can be found) is
// no bus: said at once, in those words, with no connection tried and no thread left behind, for a lookup
// and for a store alike. Needs no service.
TEST(SecretKeyringAddressTest, AnAddressGLibCannotUseIsNoBusAndStartsNothing) {
  const char* before = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string kept = before != nullptr ? before : "";
  for (const char* address : {"disabled:", "nonesuch:path=/tmp/qinglan-no-bus"}) {
    SCOPED_TRACE(address);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
    auto keyring = SecretKeyring::desktop();
    const SecretKeyring::FolderIdentity folder{"id", "fs", "1", "2", "/tmp/qinglan-none"};
    const std::size_t threads = threadCount();
    const auto until = std::chrono::steady_clock::now() + store::kKeyringBudget;
    const auto looked = keyring->lookup(folder, until);
    const auto stored = keyring->store(folder, "secret", until, SecretKeyring::Earlier::keep);
    for (const auto& answer : {looked, stored}) {
      EXPECT_EQ(answer.status, SecretKeyring::Status::unreachable);
      EXPECT_EQ(answer.problem, "the session bus address names no transport GLib can use");
    }
    EXPECT_EQ(threadCount(), threads) << "no bus connection's worker, no deadline's watcher";
  }
  if (before != nullptr) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", kept.c_str(), 1);
  } else {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
}

// A desktop without a keyring daemon: the bus is there, nothing on it owns or can start the Secret Service.
// That is no keyring, never a refusing one: nothing is asked of libsecret (which would print a CRITICAL at
// every start), the key goes beside the items and the login is remembered from one start to the next.
TEST(SecretKeyringBareBusTest, ABusWithoutASecretServiceIsNoKeyringAndTheLoginIsRemembered) {
  if (std::getenv("QINGLAN_TEST_BARE_BUS") == nullptr) {
    QINGLAN_SKIP_OR_FAIL_IN_CI(
        "no bare session bus: run under tests/platform/store/with-bare-bus.sh "
        "(dbus-daemon, installed by scripts/install-deps)");
  }
  CredentialStore::resetStandardForTesting();
  TempDir dir;
  const fs::path data = dir.path() / "data";
  auto keyring = SecretKeyring::desktop();
  const SecretKeyring::FolderIdentity folder{"id", "fs", "1", "2", data.string()};
  const auto until = std::chrono::steady_clock::now() + store::kKeyringBudget;
  ::testing::internal::CaptureStderr();
  const auto looked = keyring->lookup(folder, until);
  const auto stored = keyring->store(folder, "secret", until, SecretKeyring::Earlier::keep);
  LogCapture log;
  ASSERT_TRUE(CredentialStore::open(data, keyring)->set("Password", "qinglan123"));
  CredentialStore::resetStandardForTesting();
  const auto again = CredentialStore::open(data, keyring)->get("Password");
  const std::string printed = ::testing::internal::GetCapturedStderr();
  for (const auto& answer : {looked, stored}) {
    EXPECT_EQ(answer.status, SecretKeyring::Status::unreachable) << answer.problem;
    EXPECT_NE(answer.problem.find("no Secret Service on the session bus"), std::string::npos)
        << answer.problem;
  }
  EXPECT_EQ(printed.find("CRITICAL"), std::string::npos) << printed;
  EXPECT_EQ(again, "qinglan123");
  EXPECT_EQ(readBytes(data / CredentialStore::kKeyFileName).size(), store::kCredentialKeySize);
  bool saidBeside = false;
  for (const auto& warning : log.warnings())
    saidBeside = saidBeside || warning.find("sealed by a key kept beside them") != std::string::npos;
  EXPECT_TRUE(saidBeside) << "the run says where the key is";
}

// A service that asks the person before each read and is told no: the key is there, so nothing is set
// aside, no key is made or deleted, and the login comes back once reads are allowed again.
TEST_F(SecretKeyringTest, AReadTheServiceRefusesIsNeverTakenForAKeyringWithoutTheKey) {
  ASSERT_TRUE(open()->set("Password", "qinglan123"));
  ASSERT_EQ(itemCount(), 1u);
  const std::string stored = readBytes(file());

  setReads("refuse");
  EXPECT_EQ(keyring_->lookup(identity(), std::chrono::steady_clock::now() + store::kKeyringBudget).status,
            SecretKeyring::Status::refused);
  log_.clear();
  auto refused = open();
  EXPECT_EQ(refused->get("Password"), std::nullopt);
  ASSERT_TRUE(refused->set("access_token", "this run's"));
  EXPECT_EQ(readBytes(file()), stored) << "nothing is written over the items";
  EXPECT_TRUE(entriesStartingWith(data(), std::string(CredentialStore::kFileName) + ".corrupt-").empty());
  EXPECT_FALSE(fs::exists(data() / CredentialStore::kKeyFileName));
  EXPECT_EQ(itemCount(), 1u) << "no key made, none deleted";
  bool said = false;
  for (const auto& w : log_.warnings()) said = said || w.find("cannot be had") != std::string::npos;
  EXPECT_TRUE(said);

  setReads("give");
  EXPECT_EQ(open()->get("Password"), "qinglan123");
}

// A read answered after the start's time for the keyring (and after D-Bus's own time-out): it is cut off
// by the start's budget and told as slow, never as absent.
TEST_F(SecretKeyringTest, AReadThatComesTooLateIsCutOffAndToldAsSlow) {
  ASSERT_TRUE(open()->set("Password", "qinglan123"));
  const std::string stored = readBytes(file());

  // The search itself answers at once; time enough for it on a loaded machine, far less than the delay.
  setReads("delay", 30'000);
  const auto lookup =
      keyring_->lookup(identity(), std::chrono::steady_clock::now() + std::chrono::seconds(3));
  EXPECT_EQ(lookup.status, SecretKeyring::Status::slow) << lookup.problem;
  EXPECT_TRUE(lookup.secret.empty());

  auto late = open();
  EXPECT_EQ(late->get("Password"), std::nullopt);
  EXPECT_EQ(readBytes(file()), stored);
  EXPECT_EQ(itemCount(), 1u);

  setReads("give");
  EXPECT_EQ(open()->get("Password"), "qinglan123");
}

// Any program's second keyring, locked beside the unlocked default the key goes to, changes nothing.
TEST_F(SecretKeyringTest, ALockedKeyringBesideAnUnlockedDefaultKeepsEveryNewFolderRemembering) {
  if (GVariant* answer = control("AddLockedCollection", nullptr)) g_variant_unref(answer);
  log_.clear();
  ASSERT_TRUE(open()->set("Password", "qinglan123"));
  EXPECT_FALSE(fs::exists(data() / CredentialStore::kKeyFileName));
  EXPECT_EQ(open()->get("Password"), "qinglan123");
  // Nothing to say: not "locked", not a key kept beside the items.
  for (const auto& w : log_.warnings()) ADD_FAILURE() << "said: " << w;
}

}  // namespace
