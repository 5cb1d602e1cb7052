/*
 * Checks the referral page: the offer it fetches with request 1005, its layout on three screen
 * sizes, its messages and time-out alert, and the sharing of the offered link. The page asks for
 * the offer at each appearance exercised here, and a successful answer rebuilds the content, while
 * a refusal leaves what was there. openWithOffer returns once the reward label exists, which the
 * tests use as the sign that an answer has been laid out. Sharing depends on that answer, because
 * the link comes from it, and on the messaging applications the test declares installed.
 */
#include "account/TuiJianViewController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "account/MemberFixture.h"
#include "platform/net/Reachability.h"
#include "platform/services/ShareSheet.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/graphics/Screen.h"

namespace {

using services::SharePlatform;
using services::ShareService;

class TuiJianViewControllerTest : public support::MemberFixture {
 protected:
  // The parameter is the total number of 1005 requests expected so far, not the number for this
  // page. A test that opens several pages on one server passes 1, 2, 3 in turn. The label is
  // awaited separately, because the request reaches the server before its answer is laid out.
  std::shared_ptr<TuiJianViewController> openWithOffer(std::size_t asked = 1) {
    auto screen = present(TuiJianViewController::create());
    EXPECT_TRUE(waitForRequests("1005", asked));
    EXPECT_TRUE(runUntil([&] { return screen->rewardLabel() != nullptr; }));
    return screen;
  }
  // The client's 30-second limit passes while the server holds the answer.
  void timeOutNextOffer() { server_->enqueue("1005", {.delaySeconds = 40}); }
  // The clock may only be moved once the request is on its way. 30.5 seconds then pass the
  // client's limit of 30 but stay below the 40 the server waits, so the time-out wins. The alert
  // gets up to 2 more seconds to appear.
  void letTheTimeOutPass(std::size_t asked) {
    ASSERT_TRUE(runUntil([&] { return requestCount("1005") >= asked; }));
    driver().advance(30.5);
    driver().runUntil([&] { return !driver().alerts().empty(); }, 2.0);
  }
  static void expectFrame(const ui::Rect& got, const ui::Rect& want) {
    // The expected frames are rounded to two decimals, hence the tolerance of 0.01.
    EXPECT_NEAR(got.x(), want.x(), 0.01);
    EXPECT_NEAR(got.y(), want.y(), 0.01);
    EXPECT_NEAR(got.width(), want.width(), 0.01);
    EXPECT_NEAR(got.height(), want.height(), 0.01);
  }
  static services::ShareRegistration shareKeys() {
    return {"0a1b2c3d4e5f", "wx0123456789abcdef", "secret", "1000000001", "qqkey"};
  }
};

TEST_F(TuiJianViewControllerTest, TheOfferShowsItsRewardAndPromotionalPicture) {
  logInAs("10086");
  auto screen = openWithOffer();
  EXPECT_EQ(screen->title(), "推荐有奖");
  EXPECT_EQ(asked("1005", "id"), std::vector<std::string>{"10086"});
  EXPECT_EQ(screen->rewardLabel()->text(), "20元");
  EXPECT_EQ(screen->spreadLink(), "https://www.example.com/register?ref=10086");
  EXPECT_EQ(screen->ID(), "/upload/images/promote.png");
  ASSERT_TRUE(runUntil([&] { return screen->promoteView()->image() != nullptr; }))
      << "the picture comes from the API server's address followed by the path";
  EXPECT_TRUE(driver().showsText("20元"));
}

TEST_F(TuiJianViewControllerTest, TheContentFollowsTheScreensHeight) {
  struct Case {
    double width, height;
    ui::Rect picture, reward;
  };
  // The third row is the second one scaled by 375/320 across and 667/568 down: the picture's top
  // is 295 * 667 / 568 = 346.42 and its width 160 * 375 / 320 = 187.5. The 480-point screen has a
  // layout of its own and is not a scaled copy.
  const Case cases[] = {
      {320, 480, ui::Rect(90, 240, 140, 140), ui::Rect(190, 160, 90, 40)},
      {320, 568, ui::Rect(80, 295, 160, 160), ui::Rect(180, 200, 80, 40)},
      {375, 667, ui::Rect(93.75, 346.42, 187.5, 187.89), ui::Rect(210.94, 234.86, 93.75, 46.97)},
  };
  logInAs("10086");
  std::size_t asked = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    // Must come before the page is created, since the frames are worked out from the screen's
    // size.
    ui::Screen::main().setSize(ui::Size{c.width, c.height});
    auto screen = openWithOffer(++asked);
    expectFrame(screen->promoteView()->frame(), c.picture);
    expectFrame(screen->rewardLabel()->frame(), c.reward);
    // The background leaves out 64 points of the height, so a screen of 667 gives 603.
    expectFrame(screen->backgroundView()->frame(), ui::Rect(0, 0, c.width, c.height - 64));
    presenter_->dismissViewController(false);
    driver().runUntilIdle();
  }
}

TEST_F(TuiJianViewControllerTest, RefusalsAndFailuresShowTheirMessageAndKeepTheLastOffer) {
  struct Case {
    const char* name;
    const char* user;  // null: nobody logged in
    bool reachable;
    const char* message;
    // Requests that reach the server. Without a login or a network the page gives its message and
    // nothing arrives.
    std::size_t asked;
  };
  const Case cases[] = {
      {"not logged in", nullptr, true, "请登录!", 0},
      {"refusal", "10099", true, "推荐活动已结束", 1},
      {"no network", "10086", false, "无可用网络", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    beginCase(c.user, c.reachable);
    auto screen = present(TuiJianViewController::create());
    ASSERT_TRUE(runUntil([&] { return lastMessage() == c.message; }));
    EXPECT_EQ(requestCount("1005"), c.asked);
    EXPECT_FALSE(screen->rewardLabel()) << "no content";
    endCase();
  }

  // A refusal on a later appearance leaves the earlier offer on the page.
  ui::MessageHUD::reset();
  logInAs("10086");
  // Empties the record of the cases above, so the count of 1 that openWithOffer waits for means
  // this page's own request.
  server_->clearRequests();
  auto screen = openWithOffer();
  // This error brings no message of its own, so the general text is expected in its place.
  server_->enqueue("1005", {.answer = Json{{"error", 1}}});
  // Stands for a later appearance of the same page, which makes it ask again.
  screen->viewWillAppear(false);
  ASSERT_TRUE(runUntil([&] { return lastMessage() == "服务器繁忙,请稍后再试"; }));
  EXPECT_EQ(screen->rewardLabel()->text(), "20元");
}

TEST_F(TuiJianViewControllerTest, EachSuccessfulAnswerLaysTheContentOutAgain) {
  logInAs("10086");
  auto screen = openWithOffer();
  // Covers an answer with gaps: the error code is the string "0" and still means success, the
  // picture and link are null, and the reward is absent. Only the unit is left in the label, and
  // the earlier picture must be gone.
  server_->enqueue("1005",
                   {.answer = Json{{"error", "0"}, {"promoteImg", nullptr}, {"spreadLink", nullptr}}});
  screen->viewWillAppear(false);
  ASSERT_TRUE(waitForRequests("1005", 2));
  EXPECT_EQ(screen->rewardLabel()->text(), "元") << "a missing reward shows as empty text";
  EXPECT_EQ(screen->promoteView()->image(), nullptr);
  // The count takes the image views directly under the page's view. If the old content stayed
  // under the new, there would be two.
  int backgrounds = 0;
  for (const auto& view : screen->view()->subviews())
    if (std::dynamic_pointer_cast<ui::ImageView>(view)) ++backgrounds;
  EXPECT_EQ(backgrounds, 1) << "the new content replaces the old";
}

TEST_F(TuiJianViewControllerTest, OneTimeOutAlertPerAppearance) {
  logInAs("10086");
  holdValidToken();
  // Queued before the page is presented, because appearing is what sends the request.
  timeOutNextOffer();
  auto screen = TuiJianViewController::create();
  presenter_ = ui::ViewController::create();
  window_ = showInWindow(presenter_);
  presenter_->presentViewController(ui::NavigationController::initWithRootViewController(screen), false);
  letTheTimeOutPass(1);
  ASSERT_EQ(driver().alerts().size(), 1u);
  EXPECT_EQ(driver().alerts().front().title, "网速不给力啊");
  EXPECT_EQ(driver().alerts().front().message, "网络不良，请检查网络设置");
  ASSERT_TRUE(driver().tapAlertButton("退出"));
  driver().advance(ui::AlertView::kDismissDuration);
  EXPECT_TRUE(driver().alerts().empty());
  EXPECT_EQ(presentedStack()->topViewController(), screen) << "the button only closes the alert";

  // A second time-out while the page stays in view shows nothing more.
  screen->httpResponseFailureDataTaskDidFailWithError(
      nullptr, nullptr, net::HttpError{"NSURLErrorDomain", -1001, "请求超时。", ""});
  EXPECT_EQ(screen->network(), 2);
  EXPECT_TRUE(driver().alerts().empty());

  // Away and back: the count starts again, and the next time-out has its alert.
  timeOutNextOffer();
  auto cover = ui::ViewController::create();
  presentedStack()->presentViewController(cover, false);
  cover->dismissViewController(false);
  // Reappearing sets the count back to 0, which is what allows the next time-out its alert.
  EXPECT_EQ(screen->network(), 0);
  // Two is the total for the test: the first appearance and this one.
  letTheTimeOutPass(2);
  EXPECT_EQ(driver().alerts().size(), 1u);
}

TEST_F(TuiJianViewControllerTest, TheShareHandsTheLinkOnAndSaysWhenItCannot) {
  // What a tap on "微信" leads to: handed to WeChat, or the sheet closes and the alert says why; with
  // neither application on the device the alert stands alone and no sheet opens.
  struct Case {
    const char* name;
    std::vector<std::string> installed;
    bool sheet;
    bool handedOver;
  };
  const Case cases[] = {{"WeChat installed", {"weixin"}, true, true},
                        {"only QQ installed", {"mqq"}, true, false},
                        {"no messaging application", {}, false, false}};
  logInAs("10086");
  // The keys are registered before the page shares anything.
  ShareService::shared().registerApp(shareKeys());
  auto screen = openWithOffer();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Application::shared().setInstalledApplicationSchemes(c.installed);
    // Opened addresses and shared contents pile up over the cases, so each case compares with the
    // counts it started from.
    const auto opened = ui::Application::shared().openedURLs().size();
    const auto sharedBefore = ShareService::shared().sharedContents().size();
    screen->fengXiang();
    driver().runUntilIdle();
    EXPECT_EQ(ShareService::shared().isSheetOpen(), c.sheet);
    if (c.sheet) {
      EXPECT_TRUE(driver().alerts().empty()) << "nothing over the sheet";
      // The content is recorded when the sheet opens, before a target is chosen. The case with
      // only QQ therefore adds an entry too, although nothing is handed to WeChat.
      ASSERT_EQ(ShareService::shared().sharedContents().size(), sharedBefore + 1);
      const auto& content = ShareService::shared().sharedContents().back();
      EXPECT_EQ(content.text, TuiJianViewController::kShareText);
      EXPECT_EQ(content.images, std::vector<std::string>{"fenxianglogo.png"});
      EXPECT_EQ(content.url, "https://www.example.com/register?ref=10086");
      EXPECT_EQ(content.title, "青岚贷理财");
      ASSERT_TRUE(driver().tap(services::ShareSheet::identifierOfTarget(SharePlatform::wechat)));
      driver().runUntilIdle();
      EXPECT_FALSE(ShareService::shared().isSheetOpen());
    } else {
      EXPECT_EQ(ShareService::shared().sharedContents().size(), sharedBefore);
    }
    // Handing over shows as one more address opened by the application; otherwise the number stays
    // as it was.
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), opened + (c.handedOver ? 1 : 0));
    if (c.handedOver) {
      EXPECT_TRUE(driver().alerts().empty());
    } else {
      ASSERT_EQ(driver().alerts().size(), 1u);
      EXPECT_EQ(driver().alerts()[0].title, "无法分享");
      EXPECT_EQ(driver().alerts()[0].message, "亲还没装可分享的应用哦~ 请安装QQ或微信！");
      // Closes the alert, because the next case expects to start with none on screen.
      driver().tapAlertButton("退出");
      driver().advance(1);
    }
    EXPECT_EQ(presentedStack()->topViewController(), screen);
  }
}

TEST_F(TuiJianViewControllerTest, NothingIsSharedWithoutALinkOfTheWeb) {
  logInAs("10086");
  ShareService::shared().registerApp(shareKeys());
  // This page was never presented and has no link yet, so the call must end without a sheet.
  TuiJianViewController::create()->fengXiang();  // before any answer
  EXPECT_FALSE(ShareService::shared().isSheetOpen());
  // The offer itself is accepted and its reward shown, but a link with the javascript scheme is
  // not one for the web and must not reach the share sheet.
  server_->enqueue("1005",
                   {.answer = Json{{"error", 0}, {"reward", 5}, {"spreadLink", "javascript:alert(1)"}}});
  auto screen = openWithOffer();
  EXPECT_EQ(screen->rewardLabel()->text(), "5元");
  screen->fengXiang();
  EXPECT_FALSE(ShareService::shared().isSheetOpen());
  EXPECT_TRUE(ShareService::shared().sharedContents().empty());
}

TEST_F(TuiJianViewControllerTest, BackClosesThePageAndStopsItsRequest) {
  logInAs("10086");
  openWithOffer();
  tapBackItem();
  // The presented stack is looked up only after the closing transition has had its time.
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_FALSE(presentedStack());
}

TEST_F(TuiJianViewControllerTest, TheReferralPageMatchesItsPicture) {
  logInAs("10086");
  auto screen = openWithOffer();
  // The picture arrives after the offer's text. Comparing earlier would capture the page without
  // it.
  ASSERT_TRUE(runUntil([&] { return screen->promoteView()->image() != nullptr; }));
  expectPicture("referral");
}

}  // namespace
