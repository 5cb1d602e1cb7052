/*
 * Drives the share sheet as a user would, by the texts and targets on a screen, and compares what
 * the service then reports. The base fixture is set up first, then the shared service is reset and
 * a plain screen is put in a window. Tests register keys before calling open(), because the
 * registration decides which targets the sheet offers. Each callback is appended to heard_, which
 * is checked together with the chosen targets, the opened URLs and the texts still showing.
 */
#include "platform/services/ShareSheet.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/services/ShareService.h"
#include "platform/testing/AppTest.h"
#include "platform/testing/ImageCompare.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/ViewController.h"

namespace {

using services::ShareContent;
using services::SharePlatform;
using services::ShareRegistration;
using services::ShareService;
using services::ShareState;

// The sheet as a screen shows it: over a plain screen in a window, with both platforms registered.
class ShareSheetTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    share().reset();
    auto screen = ui::ViewController::create();
    screen->view()->setBackgroundColor(ui::Color::whiteColor());
    showInWindow(screen);
  }
  // The service outlives the fixture, and the callback from open() captures the fixture, so the
  // service is reset before the fixture goes.
  void TearDown() override {
    share().reset();
    AppTest::TearDown();
  }
  static ShareService& share() { return ShareService::shared(); }
  static ShareRegistration bothPlatforms() {
    return {"0a1b2c3d4e5f", "wx0123456789abcdef", "secret", "1000000001", "qqkey"};
  }
  static ShareContent referral() {
    return {"100%本金保障、政府招标担保金、高收益类活期理财的青岚贷，您理财的好助手。",
            {"login_icon"},
            "http://127.0.0.1:8808/r/9f3a",
            "青岚贷理财"};
  }
  void open() {
    share().showShareActionSheet(referral(),
                                 [this](SharePlatform p, ShareState s) { heard_.emplace_back(p, s); });
  }

  std::vector<std::pair<SharePlatform, ShareState>> heard_;
};

TEST_F(ShareSheetTest, ShowsWhatIsSharedAndOneTargetPerConfiguredPlatform) {
  share().registerApp(bothPlatforms());
  open();
  for (const char* text : {"青岚贷理财", "http://127.0.0.1:8808/r/9f3a", "微信", "QQ", "取消"})
    EXPECT_TRUE(driver().showsText(text)) << text;
  EXPECT_TRUE(driver().find("share.target.wechat"));

  share().reset();
  auto onlyWechat = bothPlatforms();
  // Here the app key is emptied and the app id stays: QQ needs both to be offered.
  onlyWechat.qqAppKey.clear();
  share().registerApp(onlyWechat);
  open();
  EXPECT_TRUE(driver().showsText("微信"));
  EXPECT_FALSE(driver().showsText("QQ"));
  // Choosing a platform that is not configured is refused and leaves the sheet open for another
  // choice.
  EXPECT_FALSE(share().chooseShareTarget(SharePlatform::qq));
  EXPECT_TRUE(share().isSheetOpen());
}

TEST_F(ShareSheetTest, ChosenTargetSucceedsOnlyWhenItsApplicationIsInstalled) {
  struct Case {
    std::vector<std::string> installed;
    const char* tap;
    SharePlatform platform;
    ShareState outcome;
    std::vector<std::string> opened;
  };
  // The third row has one application installed and taps the other platform, so a check for just
  // any installed application would not pass.
  const Case cases[] = {
      {{}, "微信", SharePlatform::wechat, ShareState::fail, {}},
      {{"weixin"}, "微信", SharePlatform::wechat, ShareState::success, {"weixin://"}},
      {{"weixin"}, "QQ", SharePlatform::qq, ShareState::fail, {}},
      {{"mqq"}, "QQ", SharePlatform::qq, ShareState::success, {"mqq://"}},
  };
  for (const auto& c : cases) {
    share().reset();
    heard_.clear();
    ui::Application::shared().setInstalledApplicationSchemes(c.installed);
    share().registerApp(bothPlatforms());
    const auto openedBefore = ui::Application::shared().openedURLs().size();
    open();
    ASSERT_TRUE(driver().tap(c.tap)) << c.tap;
    using Heard = std::vector<std::pair<SharePlatform, ShareState>>;
    EXPECT_EQ(heard_, (Heard{{c.platform, ShareState::begin}, {c.platform, c.outcome}})) << c.tap;
    EXPECT_EQ(share().chosenTargets(), std::vector<SharePlatform>{c.platform});
    EXPECT_FALSE(share().isSheetOpen());
    EXPECT_FALSE(driver().showsText("取消")) << "the sheet closes";
    const auto& all = ui::Application::shared().openedURLs();
    const std::vector<std::string> opened(all.begin() + static_cast<std::ptrdiff_t>(openedBefore), all.end());
    EXPECT_EQ(opened, c.opened) << c.tap;
  }
}

TEST_F(ShareSheetTest, CancelReportsCancelOnNoPlatformAndSharesNothing) {
  share().registerApp(bothPlatforms());
  open();
  ASSERT_TRUE(driver().tap("取消"));
  using Heard = std::vector<std::pair<SharePlatform, ShareState>>;
  // A cancel belongs to no target, so it comes without a begin before it.
  EXPECT_EQ(heard_, (Heard{{SharePlatform::unknown, ShareState::cancel}}));
  EXPECT_TRUE(share().chosenTargets().empty());
  EXPECT_FALSE(share().isSheetOpen());
  EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
  EXPECT_FALSE(driver().showsText("微信"));
}

TEST_F(ShareSheetTest, WithoutAWindowTheShareIsStillRecorded) {
  // This drops the window SetUp made, so there is nothing to show a sheet in; the content is
  // recorded and the cancel reported all the same.
  ui::Application::reset();
  share().registerApp(bothPlatforms());
  open();
  EXPECT_EQ(share().sheet(), nullptr);
  EXPECT_EQ(share().sharedContents().size(), 1u);
  share().cancelShare();
  EXPECT_EQ(heard_.size(), 1u);
}

TEST_F(ShareSheetTest, SheetMatchesItsReference) {
  share().registerApp(bothPlatforms());
  open();
  const std::string shot = driver().snapshot("share_sheet.png");
  ASSERT_FALSE(shot.empty());
  EXPECT_TRUE(testing::ImageCompare::matches(shot, std::string(QINGLAN_GOLDEN_DIR) + "/share_sheet.png"));
}

}  // namespace
