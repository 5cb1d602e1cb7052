/*
 * Exercises the process-wide share service without any window: registering keys decides which
 * platforms count as configured, showing a sheet records its content, and finishing a share
 * reports the outcome and closes the sheet. All tests work on one shared instance, so the fixture
 * resets it before and after each. The outcomes are fed in by calling finishShare directly, after
 * registration and an opened sheet.
 */
#include "platform/services/ShareService.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using services::QQAuthType;
using services::ShareContent;
using services::SharePlatform;
using services::ShareRegistration;
using services::ShareService;
using services::ShareState;

class ShareServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { share().reset(); }
  void TearDown() override { share().reset(); }
  static ShareService& share() { return ShareService::shared(); }
  static ShareRegistration keys() {
    return {"0a1b2c3d4e5f", "wx0123456789abcdef", "secret", "1000000001", "qqkey"};
  }
};

TEST_F(ShareServiceTest, RegistrationConfiguresEachPlatformWithItsKeys) {
  EXPECT_FALSE(share().isConfigured(SharePlatform::wechat));
  share().registerApp(keys());
  EXPECT_TRUE(share().isRegisteredWith(keys()));
  EXPECT_TRUE(share().isConfigured(SharePlatform::wechat));
  EXPECT_TRUE(share().isConfigured(SharePlatform::qq));
  auto other = keys();
  other.qqAuthType = QQAuthType::sso;
  // The QQ auth type is part of the comparison, so equal keys alone do not make two registrations
  // the same.
  EXPECT_FALSE(share().isRegisteredWith(other));

  auto noQQ = keys();
  noQQ.qqAppId.clear();
  // Registering again replaces the earlier keys: without its id QQ stops being configured.
  share().registerApp(noQQ);
  EXPECT_TRUE(share().isConfigured(SharePlatform::wechat));
  EXPECT_FALSE(share().isConfigured(SharePlatform::qq));
}

TEST_F(ShareServiceTest, SheetRecordsEachContentAndReportsTheOutcomeOnce) {
  share().registerApp(keys());
  std::vector<std::pair<SharePlatform, ShareState>> heard;
  ShareContent first{
      "年化12%", {"fenxianglogo.png"}, "http://127.0.0.1:8080/front/invest/invest?bidId=35", "青岚贷理财"};
  share().showShareActionSheet(first, [&](SharePlatform p, ShareState s) { heard.emplace_back(p, s); });
  EXPECT_TRUE(share().isSheetOpen());
  share().finishShare(SharePlatform::qq, ShareState::success);
  share().finishShare(SharePlatform::qq, ShareState::success);
  EXPECT_FALSE(share().isSheetOpen());
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], std::make_pair(SharePlatform::qq, ShareState::success));

  ShareContent second{"邀请", {}, "http://127.0.0.1:8080/r/1", "推荐有奖"};
  share().showShareActionSheet(second);
  // No callback was given for this sheet, and a cancelled share stays in the recorded contents.
  share().finishShare(SharePlatform::wechat, ShareState::cancel);
  EXPECT_EQ(share().sharedContents(), (std::vector<ShareContent>{first, second}));
}

}  // namespace
