/*
 * Drives the pushed web screen against a local server and watches how it builds its address,
 * loads, fails, closes and goes back. The set-up logs a user in, replaces the two routing hooks
 * with recorders and presents a navigation controller over a home screen, so popping and
 * dismissing can be told apart. Most tests push a screen, run the loop until a title, result or
 * failure turns up, and then look at the stack, the message history and the recorders.
 */
#include "shell/PushWebViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "core/session/AppDefaultUtil.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/web/URLCache.h"
#include "shell/ShellRouting.h"
#include "support/ShellFixture.h"

namespace {

// Records the failures the web view reports, as the screen hears them.
class RecordingPushWebViewController : public PushWebViewController {
 public:
  // The error is noted first and then passed on, so the screen's own handling, such as stopping
  // the activity view, still happens.
  void webViewDidFailLoadWithError(ui::WebView& webView, const net::HttpError& error) override {
    failures.push_back(error);
    PushWebViewController::webViewDidFailLoadWithError(webView, error);
  }
  std::vector<net::HttpError> failures;
};

class PushWebViewControllerTest : public support::ShellFixture {
 protected:
  void SetUp() override {
    support::ShellFixture::SetUp();
    // The message history and the response cache are shared by the whole process, so both are
    // emptied before a test relies on them.
    ui::MessageHUD::reset();
    ui::URLCache::shared().removeAllCachedResponses();
    logIn("1021");
    // The hooks are static and hold this fixture by pointer, which is why the tear-down sets them
    // back to null.
    ShellRouting::installTabFrame = [this](int tab) { frames.push_back(tab); };
    ShellRouting::gotoInvestView = [this] { ++investViews; };
    home = ui::ViewController::create();
    showInWindow(home);
    caller = ui::ViewController::create();
    callerNavigation = ui::NavigationController::initWithRootViewController(caller);
    // Presented rather than made the window's root, so a screen that closes by dismissing leaves
    // home with nothing presented.
    home->presentViewController(callerNavigation, false);
    driver().runUntilIdle();
  }

  void TearDown() override {
    ShellRouting::installTabFrame = nullptr;
    ShellRouting::gotoInvestView = nullptr;
    ui::URLCache::shared().removeAllCachedResponses();
    support::ShellFixture::TearDown();
  }

  // The address is set before the push, and setting it adds the user id: a path without a query
  // ends in "?id=1021". Leaving the type out gives the closing mode used when none is set.
  std::shared_ptr<RecordingPushWebViewController> push(const std::string& path,
                                                       std::optional<std::string> type = std::nullopt) {
    auto screen = ui::ViewController::make<RecordingPushWebViewController>();
    screen->setUrl(server_->baseAddress() + path);
    screen->setType(std::move(type));
    screen->setTitle("充值");
    callerNavigation->pushViewController(screen, false);
    return screen;
  }

  // Looks at the path alone, so a request for "/a?delay=30" is found by asking for "/a".
  bool sawPath(const std::string& path) const {
    for (const auto& r : server_->requests())
      if (r.path == path) return true;
    return false;
  }

  std::shared_ptr<ui::ViewController> home;
  std::shared_ptr<ui::ViewController> caller;
  std::shared_ptr<ui::NavigationController> callerNavigation;
  std::vector<int> frames;
  int investViews = 0;
};

TEST_F(PushWebViewControllerTest, SetUrlAppendsTheStoredUserIdAfterQuestionMarkOrAmpersand) {
  struct Case {
    std::optional<std::string> userId;
    std::string address;
    std::string stored;
  };
  // The first address has no query and gets "?", the second already has one and gets "&". With no
  // stored user id the parameter is still added, with nothing after the equals sign.
  const Case cases[] = {
      {"1021", "http://h/app/bankLimit", "http://h/app/bankLimit?id=1021"},
      {"1021", "http://h/front/account/submitRechargeApp?moneyEn=Zx",
       "http://h/front/account/submitRechargeApp?moneyEn=Zx&id=1021"},
      {std::nullopt, "http://h/front/account/createAcct", "http://h/front/account/createAcct?id="},
  };
  for (const auto& c : cases) {
    AppDefaultUtil::sharedInstance().setDefaultUserId(c.userId);
    auto screen = ui::ViewController::make<PushWebViewController>();
    screen->setUrl(c.address);
    EXPECT_EQ(screen->url(), c.stored);
  }
}

TEST_F(PushWebViewControllerTest, LoadsFreshWithTenSecondTimeOutAndTakesThePageTitle) {
  const std::string address = server_->baseAddress() + "/front/account/createAcct?id=1021";
  // The old page is stored under the exact address the screen will ask for, id included, and stays
  // fresh for 600 seconds. If the screen used the cache, its title would become the old one and
  // the request would never reach the server.
  ui::URLCache::shared().storeResponseForRequest(200, {{"cache-control", "max-age=600"}},
                                                 "<html><head><title>旧页面</title></head></html>",
                                                 *ui::URLRequest::requestWithURL(address));
  ASSERT_EQ(ui::URLCache::shared().count(), 1u);

  auto screen = push("/front/account/createAcct");
  ASSERT_TRUE(driver().runUntil([&] { return screen->title() == "开通托管账户"; }));
  EXPECT_TRUE(sawPath("/front/account/createAcct"));
  // The request is optional and is read through in the next checks, so it must be there first.
  ASSERT_TRUE(screen->webView()->request().has_value());
  EXPECT_EQ(screen->webView()->request()->cachePolicy(),
            ui::URLRequest::CachePolicy::reloadIgnoringLocalCacheData);
  EXPECT_DOUBLE_EQ(screen->webView()->request()->timeoutInterval(), 10.0);
  EXPECT_FALSE(screen->activityView()->isAnimating());
  EXPECT_TRUE(driver().showsText("关闭"));
}

TEST_F(PushWebViewControllerTest, SlowPageTimesOutAfterTenSecondsAndTheScreenStays) {
  auto screen = push("/front/account/submitRechargeApp?delay=30");
  // The clock is moved only after the server has seen the request, so the ten seconds are counted
  // from a load that is under way.
  ASSERT_TRUE(driver().runUntil([&] { return sawPath("/front/account/submitRechargeApp"); }));
  driver().advance(9.8);
  EXPECT_TRUE(screen->failures.empty());
  EXPECT_TRUE(screen->activityView()->isAnimating());
  // 9.8 and 0.4 make 10.2 seconds, just past the limit, while the page itself would need 30.
  driver().advance(0.4);
  ASSERT_TRUE(driver().runUntil([&] { return !screen->failures.empty(); }));
  EXPECT_TRUE(screen->failures.front().isTimedOut());
  EXPECT_EQ(screen->failures.front().localizedDescription, "请求超时。");
  EXPECT_FALSE(screen->activityView()->isAnimating());
  EXPECT_EQ(callerNavigation->topViewController(), screen);
  // A time-out shows no message and closes nothing; the user leaves with the close button.
  EXPECT_TRUE(driver().hudMessages().empty());
  EXPECT_TRUE(driver().tryTap("关闭"));
  EXPECT_EQ(callerNavigation->topViewController(), caller);
}

TEST_F(PushWebViewControllerTest, EveryClosingModeShowsTheResultAndLeavesItsWay) {
  struct Case {
    std::optional<std::string> type;
    std::string code;
  };
  const Case cases[] = {{"1", "000"}, {"1", "101"}, {"2", "000"},          {"2", "101"},
                        {"3", "000"}, {"3", "101"}, {std::nullopt, "000"}, {std::nullopt, "101"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type.value_or("none") + " " + c.code);
    ui::MessageHUD::reset();
    frames.clear();
    investViews = 0;
    // Puts back what the case before may have changed: a screen left on the stack, or a navigation
    // controller dismissed by the mode without a type.
    callerNavigation->popToRootViewControllerAnimated(false);
    if (!home->presentedViewController()) home->presentViewController(callerNavigation, false);
    auto screen = push("/front/invest/confirmInvestApp?bidIdSign=Ab&result=" + c.code, c.type);
    ASSERT_TRUE(driver().runUntil([&] { return screen->result().has_value(); }));
    ASSERT_FALSE(ui::MessageHUD::history().empty());
    // The newest entry counts, as the history can hold more than one message.
    const auto& shown = ui::MessageHUD::history().back();
    EXPECT_EQ(shown.form, c.code == "000" ? ui::MessageHUD::Form::success : ui::MessageHUD::Form::error);
    EXPECT_EQ(shown.text, c.code == "000" ? "操作成功" : "操作失败");

    // An empty optional equals no string, so the cases without a type fall through to the last
    // branch. Type 2 has already popped by the time the result is known, and the message is still
    // visible over the caller.
    if (c.type == "2") {
      EXPECT_EQ(callerNavigation->topViewController(), caller);
      EXPECT_TRUE(ui::MessageHUD::isVisible());
    } else if (c.type == "1" || c.type == "3") {
      // Types 1 and 3 wait before they leave: nothing has happened at 1.4 seconds, and at 1.6 the
      // hook has run. Type 1 asks for the account tab and type 3 for the invest view, for failure
      // as well as success.
      driver().advance(1.4);
      EXPECT_TRUE(frames.empty());
      EXPECT_EQ(investViews, 0);
      driver().advance(0.2);
      EXPECT_EQ(frames, c.type == "1" ? std::vector<int>{ShellRouting::kAccountTab} : std::vector<int>{});
      EXPECT_EQ(investViews, c.type == "3" ? 1 : 0);
    } else {
      driver().advance(1);
      EXPECT_EQ(home->presentedViewController(), nullptr);
    }
    // The signal page itself is never fetched.
    EXPECT_FALSE(sawPath("/BaseController/phoneErrorInfo"));
    // Gives delayed work from this case time to finish, so it cannot land in the recorders of the
    // next one.
    driver().advance(1);
  }
}

TEST_F(PushWebViewControllerTest, SignalFromAnotherOriginIsAnOrdinaryPage) {
  // A second server running beside the first has its own address, which makes it another origin
  // although it serves the same pages.
  standin::Server other;
  ASSERT_TRUE(other.start());
  auto screen = ui::ViewController::make<RecordingPushWebViewController>();
  screen->setUrl(other.baseAddress() + "/front/invest/confirmInvestApp?result=000");
  screen->setType("2");
  callerNavigation->pushViewController(screen, false);
  // The title of the page shows that it loaded as usual instead of being caught as a signal.
  ASSERT_TRUE(driver().runUntil([&] { return screen->title() == "结果"; }));
  EXPECT_FALSE(screen->result().has_value());
  EXPECT_TRUE(driver().hudMessages().empty());
  EXPECT_EQ(callerNavigation->topViewController(), screen);
  other.stop();
}

TEST_F(PushWebViewControllerTest, BackWalksThePageHistoryThenCloses) {
  auto screen = push("/front/account/submitWithdrawalApp");
  ASSERT_TRUE(driver().runUntil([&] { return screen->title() == "取现"; }));
  // Adds a second page to the web view's history, so the first tap on back has somewhere to go.
  screen->webView()->navigateTo("/app/withdrawalRulesApp");
  ASSERT_TRUE(driver().runUntil([&] { return screen->title() == "取现规则"; }));
  driver().tap("返回");
  ASSERT_TRUE(driver().runUntil([&] { return screen->title() == "取现"; }));
  EXPECT_EQ(callerNavigation->topViewController(), screen);
  // The history is now at its first page, so the same button pops the screen instead.
  driver().tap("返回");
  driver().advance(1);
  EXPECT_EQ(callerNavigation->topViewController(), caller);
}

}  // namespace
