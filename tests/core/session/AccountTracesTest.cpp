#include "core/session/AccountTraces.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/session/AppDefaultUtil.h"
#include "platform/net/CookieJar.h"
#include "platform/net/ImageCache.h"
#include "platform/ui/URLRequest.h"
#include "platform/ui/WebView.h"
#include "support/ServerFixture.h"

namespace {

namespace fs = std::filesystem;

class AccountTracesTest : public support::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    net::CookieJar::webPages()->clear();
    net::ImageCache::resetSharedImageCache();
    net::ImageCache::sharedImageCache().setDirectory((dataDir_ / "Caches" / "images").string());
  }
  void TearDown() override {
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
  AccountTraces::removeAll([&] { done = true; });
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
