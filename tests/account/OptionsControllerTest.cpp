#include "account/OptionsController.h"

#include "core/session/AccountTraces.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "account/AccountFixture.h"
#include "account/AccountScreens.h"
#include "account/ProfileViewController.h"
#include "core/session/AccountTraces.h"
#include "core/session/AppDefaultUtil.h"
#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "platform/base/Log.h"
#include "platform/net/CachesClearing.h"
#include "platform/net/CookieJar.h"
#include "platform/net/ImageCache.h"
#include "platform/net/Reachability.h"
#include "platform/store/CachesFolder.h"
#include "platform/store/SettingsStore.h"
#include "platform/testing/ImageCompare.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/views/ProgressHUD.h"
#include "platform/ui/web/URLCache.h"
#include "platform/ui/web/WebView.h"
#include "shell/RootTabBarViewController.h"
#include "support/AppFixture.h"
#include "user/LoginViewController.h"
#include "user/UserScreenFixture.h"
#include "user/UserScreens.h"

namespace {

namespace fs = std::filesystem;

class OptionsControllerTest : public support::UserScreenFixture {
 protected:
  void SetUp() override {
    UserScreenFixture::SetUp();
    store::CachesFolder::setDataDirectory(dataDir_);
  }
  void TearDown() override {
    ui::AlertView::dismissAllForReset();
    store::CachesFolder::setDataDirectory({});
    UserScreenFixture::TearDown();
  }

  // A whole session of the sample user on the device, as a login and a refresh leave it.
  void holdSession(const std::string& userId) {
    logIn(userId);
    auto record = UserInfoHolder::userInfo();
    record->setUserId(userId);
    record->setUserName("13800000000");
    record->setIsLogin("1");
    defaults().setDefaultAccount("13800000000");
    defaults().setDefaultUserAccound("12580.50");
    defaults().setDefaultUserPassword("cipher");
    defaults().setDefaultUserNoPassword("qinglan123");
    defaults().setDefaultHeaderImageUrl("http://127.0.0.1/head.png");
    defaults().setGesturesPasswordWithAccountGesturesPassword("13800000000", "0125");
    defaults().setBankAccount(true);
    defaults().setAuditmaticStatu(true);
    holdValidToken();
    deadline_ = defaults().isloginTimeoutTime();
  }
  // The session deadline the login set.
  double deadline_ = 0;
  // `figuresGone`: the server has confirmed the logout, and the account's figures went with it. The
  // secrets go at the tap, all in one rewrite, whatever the server answers.
  void expectSessionEnded(bool figuresGone = false) {
    EXPECT_FALSE(ZHttpService::instance().isLoginStatus());
    EXPECT_EQ(defaults().getDefaultUserId().value_or("<none>"), "");
    EXPECT_EQ(defaults().getDefaultUserPassword().value_or("<none>"), "<none>");
    EXPECT_EQ(defaults().getDefaultUserNoPassword().value_or("<none>"), "<none>");
    EXPECT_EQ(defaults().getDefaultHeaderImageUrl().value_or("<none>"), "");
    EXPECT_FALSE(defaults().getGesturesPassword());
    EXPECT_FALSE(defaults().isBankAccount());
    EXPECT_FALSE(defaults().isAuditmaticStatu());
    EXPECT_EQ(UserInfoHolder::userInfo()->userId(), "");
    EXPECT_EQ(UserInfoHolder::userInfo()->isLogin(), "");
    // What a logout keeps.
    EXPECT_EQ(defaults().getDefaultAccount().value_or(""), "13800000000");
    EXPECT_DOUBLE_EQ(defaults().isloginTimeoutTime(), deadline_);
    EXPECT_EQ(defaults().getDefaultUserAccound().value_or("<none>"), figuresGone ? "<none>" : "12580.50");
    EXPECT_EQ(store::CredentialStore::standard().get("access_token").value_or(""), "T0");
  }

  static void writeFile(const fs::path& path, std::size_t bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
  }
  std::set<std::string> dataEntries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dataDir_)) names.insert(entry.path().filename().string());
    return names;
  }
};

TEST_F(OptionsControllerTest, TheCacheQuestionNamesTheSizeInDecimalMegabytesOrItSaysThereIsNothing) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, std::size_t>> files;
    // The question asked, or none when the page says there is nothing to clear.
    const char* question;
  };
  const Case cases[] = {
      {"no caches folder yet", {}, nullptr},
      {"a few bytes, less than the question can show", {{"a.bin", 100}}, nullptr},
      {"a hundredth of a megabyte", {{"a.bin", 6000}}, "有0.01MB的缓存,确定要删除吗?"},
      {"decimal megabytes", {{"a.bin", 1000000}, {"b.bin", 500000}}, "有1.50MB的缓存,确定要删除吗?"},
  };
  auto page = present(OptionsController::create());
  const fs::path caches = store::CachesFolder::path();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(caches);
    for (const auto& [name, bytes] : c.files) writeFile(caches / name, bytes);
    ui::MessageHUD::reset();
    ASSERT_TRUE(driver().tap("清除缓存"));
    if (!c.question) {
      EXPECT_TRUE(driver().alerts().empty());
      EXPECT_EQ(lastMessage(), OptionsController::kNoCache);
      continue;
    }
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].title, "提示");
    EXPECT_EQ(driver().alerts()[0].message, c.question);
    EXPECT_EQ(driver().alerts()[0].buttons, (std::vector<std::string>{"取消", "确定"}));
    ASSERT_TRUE(driver().tapAlertButton("取消"));
    EXPECT_TRUE(fs::exists(caches / c.files.front().first)) << "cancelled: nothing goes";
    EXPECT_EQ(lastMessage(), "") << "and nothing is said";
  }
}

TEST_F(OptionsControllerTest, ClearingSaysItIsDoneAndTheNextTapFindsNothingLeft) {
  const fs::path caches = store::CachesFolder::path();
  writeFile(caches / "a.bin", 1000000);
  writeFile(caches / "images" / "deep" / "b.bin", 500000);
  auto page = present(OptionsController::create());
  ASSERT_TRUE(driver().tap("清除缓存"));
  ASSERT_TRUE(driver().tapAlertButton("确定"));
  driver().runUntilIdle();
  EXPECT_EQ(lastMessage(), OptionsController::kCacheCleared);
  EXPECT_FALSE(fs::exists(caches / "a.bin"));

  ui::MessageHUD::reset();
  ASSERT_TRUE(driver().tap("清除缓存"));
  EXPECT_TRUE(driver().alerts().empty()) << "no offer to delete 0.00MB";
  EXPECT_EQ(lastMessage(), OptionsController::kNoCache);
}

TEST_F(OptionsControllerTest, ClearingEmptiesOnlyTheCachesFolder) {
  holdSession("10086");
  const fs::path caches = store::CachesFolder::path();
  writeFile(caches / "a.bin", 1000);
  writeFile(caches / "images" / "deep" / "b.bin", 2000);
  const auto before = dataEntries();
  ASSERT_TRUE(before.count(store::CachesFolder::kFolderName));
  ASSERT_GT(before.size(), 1u) << "the stores live beside the caches folder";
  ui::URLCache::shared().storeResponseForRequest(
      200, {{"cache-control", "max-age=60"}}, "<p>page</p>",
      ui::URLRequest(*ui::URL::URLWithString("http://127.0.0.1/p")));
  int enginesEmptied = 0;
  ui::URLCache::shared().setEngineCacheClearer([&] { ++enginesEmptied; });

  auto page = present(OptionsController::create());
  ASSERT_TRUE(driver().tap("清除缓存"));
  ASSERT_TRUE(driver().tapAlertButton("确定"));
  driver().runUntilIdle();
  EXPECT_TRUE(fs::is_directory(caches));
  EXPECT_TRUE(fs::is_empty(caches));
  EXPECT_EQ(ui::URLCache::shared().count(), 0u) << "the pages' cache goes too";
  EXPECT_EQ(enginesEmptied, 1) << "and the web engine's own";
  ui::URLCache::shared().setEngineCacheClearer({});
  EXPECT_EQ(dataEntries(), before);
  EXPECT_EQ(defaults().getDefaultUserNoPassword().value_or(""), "qinglan123") << "the stores are untouched";
  EXPECT_EQ(defaults().getDefaultAccount().value_or(""), "13800000000");

  // A path other than the caches folder is never emptied.
  writeFile(dataDir_ / "keep" / "c.bin", 10);
  OptionsController::clearCache(dataDir_ / "keep");
  OptionsController::clearCache(dataDir_);
  EXPECT_TRUE(fs::exists(dataDir_ / "keep" / "c.bin"));
}

// The data folder can change while the question stands (another folder, or none): the folder asked about
// is then no longer the caches folder and stays whole, but the overlay still ends and what stayed is said.
TEST_F(OptionsControllerTest, AClearingOfAFolderNoLongerTheCachesEndsAndSaysWhatStayed) {
  const fs::path asked = store::CachesFolder::path();
  for (const fs::path& then : {dataDir_ / "moved", fs::path()}) {
    SCOPED_TRACE(then.empty() ? "no data folder" : then.string());
    store::CachesFolder::setDataDirectory(dataDir_);
    writeFile(asked / "a.bin", 20000);
    ui::MessageHUD::reset();
    auto page = present(OptionsController::create());
    ASSERT_TRUE(driver().tap("清除缓存"));
    ASSERT_EQ(driver().alerts().size(), 1u);
    store::CachesFolder::setDataDirectory(then);
    ASSERT_TRUE(driver().tapAlertButton("确定"));
    driver().runUntilIdle();
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(page->view())) << "the overlay ends";
    EXPECT_EQ(lastMessage(), "缓存未能全部清除,还剩1项,0.02MB");
    EXPECT_TRUE(fs::exists(asked / "a.bin"));
    EXPECT_FALSE(fs::exists(dataDir_ / "moved" / store::CachesFolder::kFolderName)) << "nothing made there";
  }
}

// A large cache goes in steps over turns of the loop under the progress overlay; "done" is said only once
// every entry was reached, and what could not go is said instead.
TEST_F(OptionsControllerTest, ALargeCacheIsClearedInStepsUnderTheOverlayAndWhatIsLeftIsSaid) {
  const fs::path caches = store::CachesFolder::path();
  for (int i = 0; i < 300; ++i) writeFile(caches / "pages" / std::to_string(i % 7) / std::to_string(i), 5000);
  net::setCachesClearingStepEntriesForTesting(40);
  auto page = present(OptionsController::create());
  ASSERT_TRUE(driver().tap("清除缓存"));
  ASSERT_TRUE(driver().tapAlertButton("确定"));
  EXPECT_TRUE(ui::ProgressHUD::HUDForView(page->view())) << "the overlay stands while the steps run";
  EXPECT_FALSE(fs::is_empty(caches / "pages")) << "one step does not take it all";
  EXPECT_EQ(lastMessage(), "");
  driver().runUntilIdle();
  EXPECT_FALSE(ui::ProgressHUD::HUDForView(page->view()));
  EXPECT_EQ(lastMessage(), OptionsController::kCacheCleared);
  EXPECT_TRUE(fs::is_empty(caches));

  // Folders nested past the walks' bound are not the client's to chase: they stay, and are said to.
  fs::path deepest = caches;
  for (int level = 0; level < 30; ++level) deepest /= "d";
  writeFile(deepest / "far.bin", 10);
  writeFile(caches / "a.bin", 20000);
  ui::MessageHUD::reset();
  ASSERT_TRUE(driver().tap("清除缓存"));
  ASSERT_TRUE(driver().tapAlertButton("确定"));
  driver().runUntilIdle();
  net::setCachesClearingStepEntriesForTesting(0);
  EXPECT_FALSE(fs::exists(caches / "a.bin"));
  EXPECT_TRUE(fs::exists(deepest / "far.bin"));
  EXPECT_TRUE(lastMessage().starts_with("缓存未能全部清除,还剩")) << lastMessage();
  EXPECT_NE(lastMessage(), OptionsController::kCacheCleared);
}

// The running web engine makes its cache folder again as soon as it is gone, open to everyone, and
// fills it with the folders it keeps its records in: the clearing empties the folder but keeps it, and
// the measure counts what the engine keeps there, not those folders.
TEST_F(OptionsControllerTest, ClearingKeepsTheWebEnginesFolderOwnerOnlyAndItsEmptyFoldersMeasureNothing) {
  const fs::path caches = store::CachesFolder::path();
  const fs::path engine = caches / store::CachesFolder::kWebEngineFolderName;
  const fs::path records = engine / "WebKitCache" / "Version 16" / "Records";
  fs::create_directories(caches);
  fs::create_directory(engine);
  fs::permissions(engine, fs::perms::owner_all);
  writeFile(records / "page" / "Resource" / "r1", 1000000);
  fs::create_directories(engine / "WebKitCache" / "Version 16" / "Blobs");
  writeFile(caches / "a.bin", 500000);

  auto page = present(OptionsController::create());
  ASSERT_TRUE(driver().tap("清除缓存"));
  EXPECT_EQ(driver().alerts().back().message, "有1.50MB的缓存,确定要删除吗?");
  ASSERT_TRUE(driver().tapAlertButton("确定"));
  driver().runUntilIdle();
  ASSERT_TRUE(fs::is_directory(fs::symlink_status(engine))) << "the engine's folder stays";
  EXPECT_TRUE(fs::is_empty(engine));
  EXPECT_EQ(fs::status(engine).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(caches / "a.bin"));

  // What the engine makes again at once.
  fs::create_directories(records);
  fs::create_directories(engine / "WebKitCache" / "Version 16" / "Blobs");
  ui::MessageHUD::reset();
  ASSERT_TRUE(driver().tap("清除缓存"));
  EXPECT_TRUE(driver().alerts().empty());
  EXPECT_EQ(lastMessage(), OptionsController::kNoCache);

  // A link in the engine's place is no folder of the engine's: it goes, and where it led is untouched.
  fs::remove_all(engine);
  writeFile(dataDir_ / "elsewhere" / "keep.bin", 10);
  fs::create_directory_symlink(dataDir_ / "elsewhere", engine);
  // Enough beside it for the question to come.
  writeFile(caches / "a.bin", 500000);
  ASSERT_TRUE(driver().tap("清除缓存"));
  ASSERT_TRUE(driver().tapAlertButton("确定"));
  driver().runUntilIdle();
  EXPECT_FALSE(fs::exists(fs::symlink_status(engine)));
  EXPECT_TRUE(fs::exists(dataDir_ / "elsewhere" / "keep.bin"));
}

// The tap clears the device, whatever the server answers or whether it answers: the session, the
// account's figures and pictures, and the mark of the removal once all went. A logout that gets no answer
// says that the server was not told.
TEST_F(OptionsControllerTest, LogoutClearsTheDeviceAtTheTapWhateverTheServerAnswers) {
  struct Case {
    const char* name;
    const char* userId;
    bool network;
    std::optional<standin::Canned> answer;
    const char* message;  // the last overlay, or "" for none
  };
  const Case cases[] = {
      {"confirmed", "10086", true, std::nullopt, "退出成功"},
      {"refused", "55555", true, std::nullopt, ""},
      {"no network", "10086", false, std::nullopt, OptionsController::kLogoutNotHeard},
      {"connection dropped", "10086", true, standin::Canned{.dropConnection = true},
       OptionsController::kLogoutNotHeard},
      {"no user id", "", true, std::nullopt, "已经退出了亲"},
      // Last: the answer held at the server is never waited for.
      {"never answered", "10086", true, standin::Canned{.delaySeconds = 60}, ""},
  };
  std::size_t sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    holdSession(c.userId);
    net::Reachability::shared().forceState(c.network);
    ui::MessageHUD::reset();
    framesInstalled_.clear();
    const bool held = std::string(c.name) == "never answered";
    if (c.answer) server_->enqueue("1010", *c.answer);
    std::weak_ptr<OptionsController> page = present(OptionsController::create());
    ASSERT_TRUE(driver().tap("退出登录"));
    // At once: the session and the account's figures are gone on the device, the page is closed and the
    // home frame is up.
    expectSessionEnded(true);
    EXPECT_EQ(framesInstalled_, std::vector<int>{0});
    EXPECT_FALSE(presenter_->presentedViewController());
    driver().advance(ui::ViewController::kTransitionDuration);
    EXPECT_TRUE(page.expired()) << "the page goes at once, not with the server's answer";
    if (c.network && *c.userId) {
      ASSERT_TRUE(waitForRequests("1010", ++sent));
      EXPECT_EQ(server_->requestsWithOpt("1010").back().params.at("userId"), c.userId);
    }
    // An answer held at the server is not waited for: waiting for the loop to be idle would wait for it.
    if (held) continue;
    driver().runUntilIdle();
    ASSERT_TRUE(runUntil([] { return !ui::WebView::isClearingWebsiteData(); }));
    EXPECT_EQ(lastMessage(), c.message);
    expectSessionEnded(true);
    EXPECT_FALSE(store::SettingsStore::standard().has(AccountTraces::kClearingKey)) << "nothing unfinished";
    EXPECT_TRUE(page.expired());
  }
  EXPECT_EQ(server_->requestsWithOpt("1010").size(), sent);
}

TEST_F(OptionsControllerTest, PushPreferencesAreReadAndTheSwitchesFollow) {
  holdSession("10086");
  auto page = present(OptionsController::create());
  page->initDate();
  ASSERT_TRUE(waitForRequests("1007"));
  EXPECT_EQ(server_->requestsWithOpt("1007").back().params.at("userId"), "10086");
  EXPECT_TRUE(page->switchWithTag(OptionsController::kInvestTag)->isOn());
  EXPECT_FALSE(page->switchWithTag(OptionsController::kBillTag)->isOn());
  EXPECT_TRUE(page->switchWithTag(OptionsController::kActivityTag)->isOn());
  EXPECT_FALSE(page->switchWithTag(OptionsController::kAllTag)->isOn());
  EXPECT_EQ(page->selectStr2(), "0");

  // A number other than 0 or 1 leaves its switch as it was.
  server_->enqueue("1007",
                   {.answer = Json{{"error", 0}, {"investPush", 2}, {"billPush", 1}, {"activityPush", 1}}});
  page->requestData();
  ASSERT_TRUE(waitForRequests("1007", 2));
  EXPECT_TRUE(page->switchWithTag(OptionsController::kInvestTag)->isOn());
  EXPECT_TRUE(page->switchWithTag(OptionsController::kBillTag)->isOn());
  EXPECT_FALSE(page->switchWithTag(OptionsController::kAllTag)->isOn());
}

TEST_F(OptionsControllerTest, ChangingASwitchSavesTheThreeChoices) {
  holdSession("10086");
  auto page = present(OptionsController::create());
  auto flip = [&](int tag, bool on) {
    auto control = page->switchWithTag(tag);
    control->setOn(on);
    page->handleSwitchAction(*control);
  };
  struct Step {
    int tag;
    bool on;
    const char* invest;
    const char* bill;
    const char* activity;
    bool allOn;
  };
  const Step steps[] = {
      {OptionsController::kAllTag, true, "1", "1", "1", true},
      {OptionsController::kBillTag, false, "1", "0", "1", false},
      {OptionsController::kBillTag, true, "1", "1", "1", true},
      {OptionsController::kAllTag, false, "0", "0", "0", false},
      {OptionsController::kInvestTag, true, "1", "0", "0", false},
  };
  std::size_t saves = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(saves);
    flip(s.tag, s.on);
    ASSERT_TRUE(waitForRequests("1006", ++saves));
    const auto params = server_->requestsWithOpt("1006").back().params;
    EXPECT_EQ(params.at("userId"), "10086");
    EXPECT_EQ(params.at("investPush"), s.invest);
    EXPECT_EQ(params.at("billPush"), s.bill);
    EXPECT_EQ(params.at("activityPush"), s.activity);
    EXPECT_EQ(page->switchWithTag(OptionsController::kAllTag)->isOn(), s.allOn);
    EXPECT_EQ(page->switchWithTag(OptionsController::kBillTag)->isOn(), std::string(s.bill) == "1");
    EXPECT_EQ(lastMessage(), "设置成功");
  }

  ZHttpService::instance().setIsLoginStatus(false);
  flip(OptionsController::kInvestTag, false);
  page->requestData();
  driver().runUntilIdle();
  EXPECT_EQ(lastMessage(), "请登录!");
  EXPECT_EQ(server_->requestsWithOpt("1006").size(), saves);
  EXPECT_EQ(server_->requestsWithOpt("1007").size(), 0u);
}

TEST_F(OptionsControllerTest, TheVersionCheckOffersTheDownloadPage) {
  auto page = present(OptionsController::create());
  page->updata();
  ASSERT_TRUE(waitForRequests("9001"));
  EXPECT_EQ(server_->requestsWithOpt("9001").back().params.at("deviceType"), "2");
  ASSERT_FALSE(driver().alerts().empty());
  EXPECT_EQ(driver().alerts().back().title, "版本更新");
  EXPECT_EQ(driver().alerts().back().message, "有最新的版本2.1.0，是否前往更新？");
  ASSERT_TRUE(driver().tapAlertButton("更新"));
  ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
  EXPECT_EQ(ui::Application::shared().openedURLs().back(), "https://127.0.0.1/lab/kv7p/download.html");

  struct Case {
    Json answer;
    const char* title;    // the alert's, or "" for an error overlay
    const char* message;  // the alert's message, or the overlay's text
  };
  const Case cases[] = {
      {Json{{"error", 0}, {"code", 1}}, "更新", "此版本为最新版本"},
      {Json{{"error", 3}, {"msg", "维护中"}}, "", "维护中"},
      {Json{{"error", 3}}, "", "服务器繁忙,请稍后再试"},
  };
  std::size_t asked = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ui::AlertView::dismissAllForReset();
    server_->enqueue("9001", {.answer = c.answer});
    page->updata();
    ASSERT_TRUE(waitForRequests("9001", ++asked));
    if (*c.title) {
      ASSERT_FALSE(driver().alerts().empty());
      EXPECT_EQ(driver().alerts().back().title, c.title);
      EXPECT_EQ(driver().alerts().back().message, c.message);
    } else {
      EXPECT_TRUE(driver().alerts().empty());
      EXPECT_EQ(lastMessage(), c.message);
    }
  }
}

TEST_F(OptionsControllerTest, TheSettingsPageMatchesItsPicture) {
  present(OptionsController::create());
  driver().runUntilIdle();
  const std::string shot = driver().snapshot("settings.png");
  ASSERT_FALSE(shot.empty());
  EXPECT_TRUE(testing::ImageCompare::matches(shot, std::string(QINGLAN_GOLDEN_DIR) + "/settings.png"));
}

}  // namespace

namespace {

// The logout as the application runs it: the settings opened from the "我" tab of the launched frame,
// with the login screen registered as the program registers it.
// Two people on one device, one after the other: 10086 logs in from the "我" tab, opens the escrow page
// (whose partner starts a session with a cookie), sees the avatar and the balance, and logs out; then
// 10087 logs in and opens the escrow page.
class LogoutLeavesNothingTest : public support::AccountFixture {
 protected:
  void SetUp() override {
    AccountFixture::SetUp();
    registerUserScreens();
    store::CachesFolder::setDataDirectory(dataDir_);
    net::CookieJar::webPages()->clear();
    net::ImageCache::resetSharedImageCache();
    net::ImageCache::sharedImageCache().setDirectory((dataDir_ / "Caches" / "images").string());
  }
  void TearDown() override {
    ui::AlertView::dismissAllForReset();
    net::ImageCache::resetSharedImageCache();
    net::CookieJar::webPages()->clear();
    store::CachesFolder::setDataDirectory({});
    AccountFixture::TearDown();
  }

  // Logs in from the "我" tab of a fresh frame and waits for the tab's refresh of the record.
  std::shared_ptr<ProfileViewController> logInFromTheTab(const std::string& name) {
    const std::size_t logins = server_->requestsWithOpt("1001").size();
    const std::size_t refreshes = server_->requestsWithOpt("1009").size();
    auto tab = showTab();
    auto login = presented<LoginViewController>();
    EXPECT_TRUE(login);
    if (!login) return nullptr;
    // The login name of the last login is offered; another person types their own over it.
    login->nameWindow()->setText("");
    EXPECT_TRUE(driver().type(login->nameWindow(), name) &&
                driver().type(login->passWindow(), "qinglan123") &&
                driver().tap(LoginViewController::kLoginTitle));
    EXPECT_TRUE(waitForRequests("1001", logins + 1));
    EXPECT_TRUE(waitForRequests("1009", refreshes + 1));
    driver().advance(ui::ViewController::kTransitionDuration);
    driver().runUntilIdle();
    return tab;
  }
  // The escrow page's requests so far.
  std::vector<standin::RecordedRequest> escrowVisits() const {
    std::vector<standin::RecordedRequest> visits;
    for (const auto& request : server_->requests())
      if (request.path == "/front/account/createAcct") visits.push_back(request);
    return visits;
  }
  bool waitForEscrowVisits(std::size_t count) {
    return runUntil([&] { return escrowVisits().size() >= count; }) && driver().runUntilIdle();
  }
  std::string avatarFile() const {
    return net::ImageCache::sharedImageCache().pathForAddress(server_->baseAddress() +
                                                              "/upload/images/head_10086.png");
  }
  // Logs out from the settings opened on the "我" tab and waits for the answer and what follows it.
  void logOut() {
    ASSERT_TRUE(driver().tap("设置"));
    driver().advance(ui::ViewController::kTransitionDuration);
    const std::size_t sent = server_->requestsWithOpt("1010").size();
    ASSERT_TRUE(driver().tap("退出登录"));
    ASSERT_TRUE(waitForRequests("1010", sent + 1));
    driver().advance(ui::ViewController::kTransitionDuration);
    ASSERT_TRUE(driver().runUntilIdle());
    ASSERT_TRUE(runUntil([] { return !ui::WebView::isClearingWebsiteData(); }));
  }
};

TEST_F(LogoutLeavesNothingTest, TheNextAccountFindsNothingOfTheLastOneWhetherOrNotTheServerConfirmed) {
  struct Case {
    const char* name;
    bool confirmed;
  };
  for (const Case c : {Case{"confirmed", true}, Case{"server error", false}}) {
    SCOPED_TRACE(c.name);
    auto tab = logInFromTheTab("13800000000");
    ASSERT_TRUE(tab);
    ASSERT_TRUE(runUntil([&] { return fs::exists(avatarFile()); })) << "the tab shows the avatar";
    ASSERT_EQ(defaults().getDefaultUserAccound().value_or(""), "12580.50");
    const std::size_t visits = escrowVisits().size();
    tab->openBank();
    ASSERT_TRUE(waitForEscrowVisits(visits + 1));
    closePresented();
    tab->openBank();
    ASSERT_TRUE(waitForEscrowVisits(visits + 2));
    ASSERT_EQ(escrowVisits().back().cookie, "partner_session=10086") << "the partner keeps a session";
    closePresented();

    // A window run before this headless one left the engine's cookies and disk cache in the data folder.
    const std::vector<fs::path> engineStores = {dataDir_ / "WebKit" / "cookies.sqlite",
                                                dataDir_ / "Caches" / "WebKit" / "recharge.html"};
    for (const auto& file : engineStores) {
      fs::create_directories(file.parent_path());
      std::ofstream(file) << "partner_session=10086";
    }
    if (!c.confirmed) server_->enqueue("1010", {.answer = Json{{"error", 1}, {"msg", "服务器繁忙"}}});
    logOut();
    // Cleared at the tap, whatever the server said.
    for (const auto& file : engineStores) EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_FALSE(store::SettingsStore::standard().has(AccountTraces::kClearingKey)) << "nothing unfinished";
    auto& settings = store::SettingsStore::standard();
    EXPECT_FALSE(settings.has("Accound"));
    EXPECT_EQ(settings.string("HeardImage").value_or(""), "");
    EXPECT_FALSE(fs::exists(avatarFile()));
    EXPECT_TRUE(net::CookieJar::webPages()->cookies().empty());
    EXPECT_EQ(defaults().getDefaultAccount().value_or(""), "13800000000") << "the login name stays";

    tab = logInFromTheTab("13900000001");
    ASSERT_TRUE(tab);
    EXPECT_FALSE(fs::exists(avatarFile()));
    EXPECT_EQ(defaults().getDefaultUserAccound().value_or(""), "0") << "the new account's own balance";
    ASSERT_TRUE(driver().tap("充值"));
    ASSERT_TRUE(driver().tapAlertButton("去开通"));
    ASSERT_TRUE(waitForEscrowVisits(visits + 3));
    const auto visit = escrowVisits().back();
    EXPECT_EQ(visit.params.at("id"), "10087");
    EXPECT_EQ(visit.cookie.find("10086"), std::string::npos) << visit.cookie;
    closePresented();
    logOut();
  }
}

class LogoutRoadTest : public support::AppFixture {
 protected:
  void SetUp() override {
    support::AppFixture::SetUp();
    base::setLogSink([this](base::LogLevel level, std::string_view line) {
      if (level >= base::LogLevel::warning) logged_.emplace_back(line);
    });
    registerAccountScreens();
    registerUserScreens();
  }
  void TearDown() override {
    base::setLogSink({});
    support::AppFixture::TearDown();
  }

  std::vector<std::string> logged_;
};

TEST_F(LogoutRoadTest, ALogoutFromTheMeTabPrintsNoWarningAndShowsTheHomeTabAlone) {
  logIn("10086");
  UserInfoHolder::userInfo()->setUserId("10086");
  launch();
  auto window = ui::Application::shared().keyWindow();
  ASSERT_TRUE(window);
  const auto oldFrame = window->rootViewController();
  ASSERT_TRUE(driver().tap("我"));
  driver().runUntilIdle();
  ASSERT_TRUE(driver().tap("设置"));
  driver().advance(ui::ViewController::kTransitionDuration);
  ASSERT_TRUE(driver().topControllerAs<OptionsController>());
  logged_.clear();

  ASSERT_TRUE(driver().tap("退出登录"));
  ASSERT_TRUE(runUntil([&] { return !server_->requestsWithOpt("1010").empty(); }))
      << "the logout was never sent";
  driver().advance(ui::ViewController::kTransitionDuration);
  driver().runUntilIdle();

  EXPECT_TRUE(logged_.empty()) << "first: " << (logged_.empty() ? "" : logged_.front());
  auto frame = std::dynamic_pointer_cast<RootTabBarViewController>(window->rootViewController());
  ASSERT_TRUE(frame);
  EXPECT_NE(frame, oldFrame);
  EXPECT_EQ(frame->selectedIndex(), ShellRouting::kHomeTab);
  EXPECT_FALSE(frame->presentedViewController()) << "nothing over the home tab";
  EXPECT_FALSE(ZHttpService::instance().isLoginStatus());
}

}  // namespace
