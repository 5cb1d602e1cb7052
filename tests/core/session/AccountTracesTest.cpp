#include "core/session/AccountTraces.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/session/AppDefaultUtil.h"
#include "platform/base/RunLoop.h"
#include "platform/net/CookieJar.h"
#include "platform/net/ImageCache.h"
#include "platform/store/CachesFolder.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/SettingsStore.h"
#include "platform/store/StoreTestSupport.h"
#include "platform/ui/web/URLRequest.h"
#include "platform/ui/web/WebView.h"
#include "support/ServerFixture.h"

namespace {

namespace fs = std::filesystem;

class AccountTracesTest : public support::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    store::CachesFolder::setDataDirectory(dataDir_);
    net::CookieJar::webPages()->clear();
    net::ImageCache::resetSharedImageCache();
    net::ImageCache::sharedImageCache().setDirectory((dataDir_ / "Caches" / "images").string());
  }
  void TearDown() override {
    AccountTraces::setStopAfterForTesting(std::nullopt);
    ui::WebView::setWebsiteDataClearer({});
    store::CachesFolder::setDataDirectory({});
    page_.reset();
    net::ImageCache::resetSharedImageCache();
    net::CookieJar::webPages()->clear();
    ServerFixture::TearDown();
  }

  // What `userId`'s session leaves: the partner's session cookie from an escrow page, the avatar in the
  // image cache and the figures in the settings store.
  void leaveTraces(const std::string& userId) {
    openEscrowPage(userId);
    auto& defaults = AppDefaultUtil::sharedInstance();
    defaults.setDefaultUserAccound("12580.50");
    defaults.setDefaultHeaderImageUrl(avatar());
    store::SettingsStore::standard().setString("ipsAcctNo", "6222021001008866");
    bool stored = false;
    auto load = net::ImageCache::sharedImageCache().load(
        avatar(), [&](const net::ImageLoadResult& result) { stored = result.ok(); });
    ASSERT_TRUE(runUntil([&] { return stored; }));
    // The picture reaches the disk after its handler.
    ASSERT_TRUE(base::RunLoop::main().runUntilIdle(5.0));
    ASSERT_TRUE(fs::exists(avatarFile()));
  }
  // Opens the escrow page of `userId` in a headless page; answers the cookie its request brought.
  std::string openEscrowPage(const std::string& userId) {
    const std::size_t before = server_->requests().size();
    page_ = ui::WebView::create();
    page_->loadRequest(ui::URLRequest(
        *ui::URL::URLWithString(server_->baseAddress() + "/front/account/createAcct?id=" + userId)));
    const bool asked = runUntil([&] { return server_->requests().size() > before && !page_->isLoading(); });
    EXPECT_TRUE(asked);
    return asked ? server_->requests().back().cookie : "<not asked>";
  }
  std::string avatar() const { return server_->baseAddress() + "/upload/images/head_10086.png"; }
  std::string avatarFile() const { return net::ImageCache::sharedImageCache().pathForAddress(avatar()); }
  bool tracesGone() const {
    auto& settings = store::SettingsStore::standard();
    for (const char* key : AccountTraces::kFigureKeys) {
      if (settings.has(key)) return false;
    }
    if (settings.string(AccountTraces::kAvatarKey).value_or("") != "") return false;
    return !fs::exists(avatarFile()) && !net::ImageCache::sharedImageCache().imageFromMemory(avatar()) &&
           net::CookieJar::webPages()->cookies().empty();
  }

  std::shared_ptr<ui::WebView> page_;
};

TEST_F(AccountTracesTest, RemovingTakesTheFiguresPicturesAndPagesDataButKeepsTheLoginNameAndTheDevicesOwn) {
  leaveTraces("10086");
  auto& defaults = AppDefaultUtil::sharedInstance();
  defaults.setDefaultAccount("13800000000");
  defaults.setFirstLancher(true);
  defaults.loginTimeoutTime(clock_->now() + 3600);
  store::SettingsStore::standard().setString("DeviceID", "ABCDEFGHIJKLMNOP");
  ASSERT_EQ(net::CookieJar::webPages()->cookies().size(), 1u);

  bool done = false;
  AccountTraces::removeAll(AccountTraces::Reason::anotherLogin, [&](bool removed) { done = removed; });
  EXPECT_TRUE(tracesGone()) << "the figures and the pictures go before the call returns";
  ASSERT_TRUE(runUntil([&] { return done; }));

  EXPECT_EQ(defaults.getDefaultAccount().value_or(""), "13800000000");
  EXPECT_TRUE(defaults.isFirstLancher());
  EXPECT_DOUBLE_EQ(defaults.isloginTimeoutTime(), clock_->now() + 3600);
  EXPECT_EQ(store::SettingsStore::standard().string("DeviceID").value_or(""), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(openEscrowPage("10087"), "") << "the next account's page brings nothing of the last one";
}

TEST_F(AccountTracesTest, ALoginRemovesTheTracesOfAnyOtherAccountAndRecordsWhoseTheyAreNow) {
  struct Case {
    const char* name;
    std::optional<std::string> owner;  // whose traces the device says it holds
    bool removed;
  };
  const Case cases[] = {
      {"the same account", "10086", false},
      {"another account", "10087", true},
      {"nobody's: removed at the last logout", "", false},
      {"unknown: a store of an earlier version", std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    net::CookieJar::webPages()->clear();
    leaveTraces(c.owner.value_or("10085"));
    if (c.owner) {
      store::SettingsStore::standard().setString(AccountTraces::kOwnerKey, *c.owner);
    } else {
      store::SettingsStore::standard().remove(AccountTraces::kOwnerKey);
    }
    AccountTraces::accountLoggedIn("10086");
    EXPECT_EQ(tracesGone(), c.removed);
    EXPECT_EQ(store::SettingsStore::standard().string(AccountTraces::kOwnerKey).value_or("<none>"), "10086");
    ASSERT_TRUE(runUntil([] { return !ui::WebView::isClearingWebsiteData(); }));
  }
}

}  // namespace

namespace {

using AccountTraces::Reason;
using AccountTraces::Step;

// Which of an account's traces are still on the device.
struct Left {
  bool secrets, figures, pictures, setAside, engineStores;
};

// What a logged-in account leaves besides the headless page's cookie and the avatar: its secrets, a caches
// folder an earlier start set aside with a picture of it, and the window's web engine's stores of an
// earlier run (a window run with pages leaves its cookies in "WebKit" and its disk cache in
// "Caches/WebKit" of the data folder; a run of the engine is not needed to make those files).
class LogoutTransactionTest : public AccountTracesTest {
 protected:
  void SetUp() override {
    AccountTracesTest::SetUp();
    // A page opened here would keep a headless engine of its own; the engine's stores are on disk.
    leaveTraces("10086");
    auto& defaults = AppDefaultUtil::sharedInstance();
    defaults.setDefaultUserPassword("cipher");
    defaults.setDefaultUserNoPassword("qinglan123");
    defaults.setGesturesPasswordWithAccountGesturesPassword("13800000000", "0125");
    store::CredentialStore::standard().set("access_token", "T0");
    store::SettingsStore::standard().setString(AccountTraces::kOwnerKey, "10086");
    writeFile(dataDir_ / "Caches.corrupt-20260101T000000Z" / "images" / "head_10086.png");
    writeFile(dataDir_ / "WebKit" / "cookies.sqlite");
    writeFile(dataDir_ / "WebKit" / "localstorage" / "https_partner.example_0.localstorage");
    writeFile(dataDir_ / "Caches" / "WebKit" / "CacheStorage" / "recharge.html");
  }
  void writeFile(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "partner_session=10086";
  }

  Left left() const {
    auto& defaults = AppDefaultUtil::sharedInstance();
    auto& settings = store::SettingsStore::standard();
    return {defaults.getDefaultUserPassword().has_value() ||
                defaults.getDefaultUserNoPassword().has_value() || defaults.getGesturesPassword().has_value(),
            settings.has(AppDefaultUtil::kAccoundKey) || settings.has(AccountTraces::kEscrowAccountKey) ||
                settings.string(AccountTraces::kAvatarKey).value_or("") != "",
            fs::exists(avatarFile()), fs::exists(dataDir_ / "Caches.corrupt-20260101T000000Z"),
            fs::exists(dataDir_ / "WebKit") || fs::exists(dataDir_ / "Caches" / "WebKit")};
  }
  std::optional<std::string> mark() const {
    return store::SettingsStore::standard().string(AccountTraces::kClearingKey);
  }
  void expectNothingLeft() {
    const Left now = left();
    EXPECT_FALSE(now.secrets);
    EXPECT_FALSE(now.figures);
    EXPECT_FALSE(now.pictures);
    EXPECT_FALSE(now.setAside);
    EXPECT_FALSE(now.engineStores);
    EXPECT_FALSE(mark()) << *mark();
    EXPECT_EQ(store::SettingsStore::standard().string(AccountTraces::kOwnerKey).value_or("<none>"), "");
    EXPECT_EQ(store::CredentialStore::standard().get("access_token").value_or(""), "T0")
        << "the device's own token stays";
  }
};

// Rows "logout confirmed", each step's row and "the run ends": a logout stopped after each of its steps
// leaves its mark and what the later steps remove; the next start's row: it removes the rest and the mark.
struct StopCase {
  Step stoppedAfter;
  Left leftAtTheStop;
};

class LogoutStoppedTest : public LogoutTransactionTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(LogoutStoppedTest, LeavesItsMarkAndTheNextStartFinishesIt) {
  const StopCase& c = GetParam();
  AccountTraces::setStopAfterForTesting(c.stoppedAfter);
  bool told = false;
  AccountTraces::removeAll(Reason::logout, [&](bool) { told = true; });
  ASSERT_TRUE(base::RunLoop::main().runUntilIdle(5.0));
  const Left now = left();
  EXPECT_EQ(now.secrets, c.leftAtTheStop.secrets);
  EXPECT_EQ(now.figures, c.leftAtTheStop.figures);
  EXPECT_EQ(now.pictures, c.leftAtTheStop.pictures);
  EXPECT_EQ(now.setAside, c.leftAtTheStop.setAside);
  EXPECT_EQ(now.engineStores, c.leftAtTheStop.engineStores);
  EXPECT_EQ(mark().value_or("<none>"), "logout:10086") << "the mark stays until everything went";
  EXPECT_FALSE(told);

  // The next start: a new process, whose image cache knows nothing in memory.
  AccountTraces::setStopAfterForTesting(std::nullopt);
  net::ImageCache::resetSharedImageCache();
  net::ImageCache::sharedImageCache().setDirectory((dataDir_ / "Caches" / "images").string());
  EXPECT_TRUE(AccountTraces::finishInterrupted());
  expectNothingLeft();
}

std::string stepName(const ::testing::TestParamInfo<StopCase>& info) {
  static const char* const names[] = {"marked", "secretsRemoved", "figuresRemoved", "picturesRemoved",
                                      "engineCleared"};
  return names[static_cast<int>(info.param.stoppedAfter)];
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, LogoutStoppedTest,
    ::testing::Values(StopCase{Step::marked, {true, true, true, true, true}},
                      StopCase{Step::secretsRemoved, {false, true, true, true, true}},
                      StopCase{Step::figuresRemoved, {false, false, true, true, true}},
                      StopCase{Step::picturesRemoved, {false, false, false, false, true}},
                      StopCase{Step::engineCleared, {false, false, false, false, false}}),
    stepName);

// Row "no mark / start": a start with nothing unfinished changes nothing.
TEST_F(LogoutTransactionTest, AStartWithoutAMarkRemovesNothing) {
  EXPECT_TRUE(AccountTraces::finishInterrupted());
  const Left now = left();
  EXPECT_TRUE(now.secrets && now.figures && now.pictures && now.setAside && now.engineStores);
  EXPECT_EQ(store::SettingsStore::standard().string(AccountTraces::kOwnerKey).value_or(""), "10086");
}

// Rows "engine step, no engine", "engine done": a logout in a run without the engine, after a window run
// with pages, removes the engine's stores on disk through the data folder, never following a link there.
TEST_F(LogoutTransactionTest, AHeadlessLogoutRemovesTheEnginesStoresOfAWindowRunOnDiskButNotThroughALink) {
  const fs::path outside = dataDir_.parent_path() / (dataDir_.filename().string() + "-outside");
  writeFile(outside / "kept.txt");
  fs::create_directory_symlink(outside, dataDir_ / "WebKit" / "link");
  bool removed = false;
  AccountTraces::removeAll(Reason::logout, [&](bool all) { removed = all; });
  ASSERT_TRUE(runUntil([&] { return removed; }));
  expectNothingLeft();
  EXPECT_TRUE(fs::exists(outside / "kept.txt")) << "the link went, not what it leads to";
  fs::remove_all(outside);
}

// Rows "engine step, an engine runs" and "engine done": the engine's word ends the logout.
TEST_F(LogoutTransactionTest, TheEnginesWordWithinItsBoundEndsTheLogout) {
  // The real engine removes its own stores; here it takes them off the disk as it would, a second later.
  ui::WebView::setWebsiteDataClearer([this](std::function<void()> done) {
    base::RunLoop::main().after(1.0, [this, done] {
      fs::remove_all(dataDir_ / "WebKit");
      fs::remove_all(dataDir_ / "Caches" / "WebKit");
      done();
    });
  });
  std::optional<bool> told;
  AccountTraces::removeAll(Reason::logout, [&](bool removed) { told = removed; });
  EXPECT_TRUE(ui::WebView::isClearingWebsiteData());
  EXPECT_EQ(mark().value_or("<none>"), "logout:10086");
  base::RunLoop::main().advance(1.0);
  ASSERT_TRUE(runUntil([&] { return told.has_value(); }));
  EXPECT_TRUE(*told);
  EXPECT_FALSE(ui::WebView::isClearingWebsiteData());
  expectNothingLeft();
}

// Row "bound passes": an engine that never answers holds neither the pages nor the logout past its
// bound, and the mark stays for the next start, which finishes on disk.
TEST_F(LogoutTransactionTest, AnEngineSilentPastItsBoundLeavesTheMarkAndReleasesThePages) {
  ui::WebView::setWebsiteDataClearer([](std::function<void()>) {});
  std::optional<bool> told;
  AccountTraces::removeAll(Reason::logout, [&](bool removed) { told = removed; });
  base::RunLoop::main().advance(ui::WebView::kWebsiteDataClearingBound - 0.5);
  ASSERT_TRUE(base::RunLoop::main().runUntilIdle(5.0));
  EXPECT_FALSE(told.has_value()) << "the engine still has time";
  EXPECT_TRUE(ui::WebView::isClearingWebsiteData());
  base::RunLoop::main().advance(1.0);
  ASSERT_TRUE(runUntil([&] { return told.has_value(); }));
  EXPECT_FALSE(*told);
  EXPECT_FALSE(ui::WebView::isClearingWebsiteData()) << "the pages go on";
  EXPECT_EQ(mark().value_or("<none>"), "logout:10086");

  ui::WebView::setWebsiteDataClearer({});
  EXPECT_TRUE(AccountTraces::finishInterrupted()) << "the next start";
  expectNothingLeft();
}

// Row "marked (this run) / login of any account": a login while a removal is unfinished removes the
// traces again but keeps the secrets the new session stored, and the mark goes once all went.
TEST_F(LogoutTransactionTest, ALoginWhileALogoutIsUnfinishedKeepsTheNewSessionsSecrets) {
  ui::WebView::setWebsiteDataClearer([](std::function<void()>) {});
  AccountTraces::removeAll(Reason::logout);
  base::RunLoop::main().advance(ui::WebView::kWebsiteDataClearingBound + 0.5);
  ASSERT_TRUE(runUntil([] { return !ui::WebView::isClearingWebsiteData(); }));
  ASSERT_EQ(mark().value_or("<none>"), "logout:10086");
  ui::WebView::setWebsiteDataClearer({});

  AppDefaultUtil::sharedInstance().setDefaultUserPassword("new cipher");
  AccountTraces::accountLoggedIn("10086");
  EXPECT_EQ(AppDefaultUtil::sharedInstance().getDefaultUserPassword().value_or(""), "new cipher");
  ASSERT_TRUE(runUntil([&] { return !mark().has_value(); }));
  EXPECT_FALSE(left().engineStores);
  EXPECT_EQ(store::SettingsStore::standard().string(AccountTraces::kOwnerKey).value_or(""), "10086");
}

// Row "a set-aside folder not removed whole": one nested past the walk's bound keeps the account's
// pictures, so the device is not marked clean; each start says what it could not remove and tries again,
// and the mark goes once nothing of the account is left.
TEST_F(LogoutTransactionTest, ASetAsideFolderThatCannotBeRemovedWholeKeepsTheMarkUntilItIsGone) {
  const fs::path setAside = dataDir_ / "Caches.corrupt-20260102T000000Z";
  fs::path deep = setAside;
  for (int level = 0; level < 24; ++level) deep /= "d";
  writeFile(deep / "head_10086.png");
  storetest::LogCapture log;
  std::optional<bool> told;
  AccountTraces::removeAll(Reason::logout, [&](bool removed) { told = removed; });
  ASSERT_TRUE(runUntil([&] { return told.has_value(); }));
  EXPECT_FALSE(*told);
  EXPECT_TRUE(fs::exists(deep / "head_10086.png"));
  EXPECT_EQ(mark().value_or("<none>"), "logout:10086") << "the device is not marked clean";
  auto said = [&] {
    int count = 0;
    for (const auto& w : log.warnings())
      count += w.find(setAside.string() + " could not be removed whole") != std::string::npos;
    return count;
  };
  EXPECT_EQ(said(), 1);

  EXPECT_FALSE(AccountTraces::finishInterrupted()) << "the next start";
  EXPECT_EQ(said(), 2) << "says again what it could not remove";
  EXPECT_EQ(mark().value_or("<none>"), "logout:10086");

  fs::remove_all(setAside);
  EXPECT_TRUE(AccountTraces::finishInterrupted());
  expectNothingLeft();
}

// Row "marked / start" for a login's removal: the secrets are the new session's and stay.
TEST_F(LogoutTransactionTest, AStartFindingALoginsMarkKeepsTheSecrets) {
  store::SettingsStore::standard().setString(AccountTraces::kClearingKey, "login:10085");
  EXPECT_TRUE(AccountTraces::finishInterrupted());
  const Left now = left();
  EXPECT_TRUE(now.secrets);
  EXPECT_FALSE(now.figures || now.pictures || now.setAside || now.engineStores);
  EXPECT_FALSE(mark());
}

}  // namespace
