/*
 * Drives the application delegate through whole launches and checks what ends up on screen, in the
 * stored defaults and at the test server. Each test launches first, then feeds in one kind of
 * event: a push, a link, a "loginAgain" notification or a move to the background. Results are read
 * back by walking the chain of presented controllers from the key window, or from the arguments
 * that replaced screen makers record. Time moves only through the driver, so the delays before
 * routing are checked by advancing to just before and just after them. Tests that launch several
 * times reset the application between rounds.
 */
#include "shell/AppDelegate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/session/AccountTraces.h"
#include "core/session/AppDefaultUtil.h"
#include "core/session/UserInfo.h"
#include "platform/base/NotificationCenter.h"
#include "platform/services/PushService.h"
#include "platform/services/ShareService.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/web/URLRequest.h"
#include "shell/ExplainWebVCtr.h"
#include "shell/GuideViewController.h"
#include "shell/PLVNavigationController.h"
#include "shell/RootTabBarViewController.h"
#include "shell/ScreenFactory.h"
#include "shell/ShellRouting.h"
#include "support/AppFixture.h"

namespace {

using Screen = ScreenFactory::Screen;

// Adds to the launch fixture a record of the values handed to opened screens, plus helpers for
// reading the presented screen, tapping pushes and counting login requests. A test has to call
// launch() before the helpers that go through the window or the delegate.
class AppDelegateTest : public support::AppFixture {
 protected:
  void SetUp() override {
    support::AppFixture::SetUp();
    // Screens opened with values keep what they were given, so a test can tell which values arrived.
    for (auto screen : {Screen::pushedFinancialDetail, Screen::redemptionCode, Screen::registration}) {
      ScreenFactory::setArgumentMaker(screen, [this, screen](const Json& arguments) {
        opened_.push_back(arguments);
        auto controller = ui::ViewController::create();
        controller->setTitle(ScreenFactory::nameOf(screen));
        return controller;
      });
    }
  }

  // What the top-most screen presents, as the title of the root of its navigation controller.
  static std::optional<std::string> presentedTitle() {
    // Without a key window, a root or anything presented the result is nullopt, which the tables
    // use to say that nothing opened. The walk follows presentedViewController to the end, so of
    // several stacked screens the last one counts.
    auto window = ui::Application::shared().keyWindow();
    if (!window || !window->rootViewController()) return std::nullopt;
    auto presenter = window->rootViewController();
    auto presented = presenter->presentedViewController();
    if (!presented) return std::nullopt;
    while (presented->presentedViewController()) presented = presented->presentedViewController();
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(presented);
    // A screen presented bare yields this marker instead of nullopt, so a missing navigation
    // controller fails the comparison visibly and is not mistaken for nothing having opened.
    if (!navigation || navigation->viewControllers().empty()) return "<not in a navigation controller>";
    return navigation->viewControllers().front()->title();
  }

  // Starts from the delegate's own answer for the top screen, while presentedTitle walks the chain
  // itself. It hands back the controller, so a test can cast it and look at its properties; a top
  // that is no navigation controller, or an empty one, gives nullptr.
  static std::shared_ptr<ui::ViewController> presentedRoot() {
    auto top = AppDelegate::topPresentedViewController();
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(top);
    return navigation && !navigation->viewControllers().empty() ? navigation->viewControllers().front()
                                                                : nullptr;
  }

  // A push the user taps while the application is in the background.
  void tapPushFromBackground(const Json& payload) {
    // The background state has to come first, because a push that meets an active application asks
    // with an alert. openRemoteNotification stands for the tap itself; receiveRemoteNotification,
    // used in other tests, is the mere arrival and asks even in the background.
    ui::Application::shared().enterBackground();
    ui::Application::shared().openRemoteNotification(payload);
    driver().runUntilIdle();
  }

  // A silent re-login needs both values, and the password is already in its stored form: the
  // request is expected to carry this very string as "pwd".
  void storeCredentials() {
    AppDefaultUtil::sharedInstance().setDefaultAccount("13800001111");
    AppDefaultUtil::sharedInstance().setDefaultUserPassword("c2UmoxA1IZLoJ8dlmVBaKGE=");
  }

  // The server keeps its requests for the whole test, so this is a running total. Callers compare
  // it with an earlier count or with the full number expected so far.
  std::size_t loginRequests() const { return server_->requestsWithOpt("1001").size(); }

  // Posts "loginAgain" and lets whatever it sends be answered.
  void postLoginAgain(bool expectSent = true) {
    // The count is taken before posting, since a request sent during the post would otherwise be
    // missed by the comparison below.
    const auto before = loginRequests();
    base::NotificationCenter::defaultCenter().post(AppDelegate::kLoginAgainNotification);
    // With expectSent false there is nothing to wait for, so the helper only lets pending work
    // run; the caller then checks that the total has not moved.
    if (expectSent) {
      EXPECT_TRUE(runUntil([&] { return loginRequests() > before; }, 2.0));
    }
    // Seeing the request at the server is not enough: the answer still has to be worked through
    // before a test looks at the session or posts again.
    driver().runUntilIdle();
  }

  // One entry per screen opened through the recording makers, in order of opening. Other screens,
  // such as the login or the article, leave no entry. Tests that loop over cases clear it each
  // round.
  std::vector<Json> opened_;
};

// Builds a push payload. The type is taken as Json so that cases can pass numbers, strings or
// out-of-range values, and without an id the key is absent altogether rather than null.
Json pushOf(Json type, std::optional<Json> id = std::nullopt) {
  Json payload = {{"aps", {{"alert", "您有一条新消息"}}}, {"type", std::move(type)}};
  if (id) payload["id"] = *id;
  return payload;
}

TEST_F(AppDelegateTest, FirstLaunchShowsTheGuideAndMarksTheLaunchAtOnce) {
  launch(Json::object(), /*firstLaunch=*/true);
  auto window = delegate_->window();
  ASSERT_TRUE(window);
  EXPECT_EQ(ui::Application::shared().keyWindow(), window);
  EXPECT_TRUE(std::dynamic_pointer_cast<GuideViewController>(window->rootViewController()));
  // The mark is already set while the guide is still the root, so it does not depend on the guide
  // being finished.
  EXPECT_TRUE(AppDefaultUtil::sharedInstance().isFirstLancher());
  EXPECT_TRUE(AppDefaultUtil::sharedInstance().isRemeberUser());

  // Leaving the guide enters the frame inside a navigation controller with a hidden bar.
  ASSERT_TRUE(GuideViewController::onFinish);
  // Calling the static hook directly stands for the tap on the guide's last page and leaves the
  // swiping to the guide's own tests.
  GuideViewController::onFinish();
  auto navigation = std::dynamic_pointer_cast<PLVNavigationController>(window->rootViewController());
  ASSERT_TRUE(navigation);
  EXPECT_TRUE(navigation->isNavigationBarHidden());
  EXPECT_TRUE(std::dynamic_pointer_cast<RootTabBarViewController>(navigation->viewControllers().front()));
}

TEST_F(AppDelegateTest, LaterLaunchShowsTheTabFrameAndRegistersTheServices) {
  // The badge starts at 5 so that the 0 expected below can only come from the launch clearing it.
  ui::Application::shared().setApplicationIconBadgeNumber(5);
  launch();
  auto& app = ui::Application::shared();
  auto navigation =
      std::dynamic_pointer_cast<PLVNavigationController>(delegate_->window()->rootViewController());
  ASSERT_TRUE(navigation);
  EXPECT_TRUE(navigation->isNavigationBarHidden());
  ASSERT_EQ(navigation->viewControllers().size(), 1u);
  EXPECT_TRUE(std::dynamic_pointer_cast<RootTabBarViewController>(navigation->viewControllers().front()));

  EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
  EXPECT_EQ(app.statusBarStyle(), ui::Application::StatusBarStyle::lightContent);
  EXPECT_TRUE(services::ShareService::shared().isRegistered());
  EXPECT_TRUE(services::PushService::shared().isRegisteredWithKey(base::BuildSettings::current().pushApiKey));
  const auto& settings = base::BuildSettings::current();
  // The registration is rebuilt from the build settings and compared as a whole, so a swapped pair
  // of keys fails here although isRegistered() would still be true.
  services::ShareRegistration share{settings.shareAppKey, settings.wechatAppId, settings.wechatAppSecret,
                                    settings.qqAppId,     settings.qqAppKey,    services::QQAuthType::both};
  EXPECT_TRUE(services::ShareService::shared().isRegisteredWith(share));
  ASSERT_TRUE(app.currentUserNotificationSettings());
  // The comparison is for equality, so a missing type fails and so does an extra one.
  EXPECT_EQ(app.currentUserNotificationSettings()->types, ui::UserNotificationType::badge |
                                                              ui::UserNotificationType::sound |
                                                              ui::UserNotificationType::alert);
  // The confirmed settings lead to the device token, the channel bind and the tag.
  ASSERT_TRUE(runUntil([] { return !services::PushService::shared().tags().empty(); }));
  EXPECT_TRUE(app.isRegisteredForRemoteNotifications());
  EXPECT_TRUE(services::PushService::shared().deviceToken());
  EXPECT_EQ(services::PushService::shared().tags(), std::vector<std::string>{"Mytag"});
  // A plain launch carries no payload, so the stored push stays empty and the launch does not
  // count as one by a push.
  EXPECT_TRUE(delegate_->info().empty());
  EXPECT_FALSE(delegate_->isLaunchedByNotification());
}

// Callers may use userInfo() without a null check: there is an empty record from the start, and
// setting nullptr puts an empty one in place of the old.
TEST_F(AppDelegateTest, SessionRecordIsNeverNothing) {
  launch();
  ASSERT_TRUE(delegate_->userInfo());
  EXPECT_TRUE(delegate_->userInfo()->userId().empty());
  auto record = std::make_shared<UserInfo>();
  record->setUserId("77");
  delegate_->setUserInfo(record);
  // Reading through shared() shows that the record set on the launched delegate is the one the
  // rest of the application sees.
  EXPECT_EQ(AppDelegate::shared()->userInfo()->userId(), "77");
  delegate_->setUserInfo(nullptr);
  ASSERT_TRUE(delegate_->userInfo());
  // The id "77" has to be gone: clearing gives a blank record and does not keep the previous one.
  EXPECT_TRUE(delegate_->userInfo()->userId().empty());
}

// After these calls the tab bar controller is itself the root, unlike after a launch, where it
// sits inside a navigation controller.
TEST_F(AppDelegateTest, GotoViewsReplaceTheRootWithAFreshTabBarOnTheirTab) {
  launch();
  struct Case {
    std::function<void()> go;
    int tab;
  };
  const Case cases[] = {{[&] { delegate_->gotoHomeView(); }, 0},
                        {[&] { delegate_->gotoInvestView(); }, 1},
                        {[] { ShellRouting::showTabFrame(ShellRouting::kAccountTab); }, 2},
                        {[] { ShellRouting::showInvestView(); }, 1}};
  // Holding the old root keeps it alive, so its address cannot be reused and the inequality below
  // proves that a new controller was made. The launch root serves as the first one to differ from.
  auto previous = delegate_->window()->rootViewController();
  for (const auto& c : cases) {
    c.go();
    auto root = delegate_->window()->rootViewController();
    auto tabBar = std::dynamic_pointer_cast<RootTabBarViewController>(root);
    ASSERT_TRUE(tabBar) << c.tab;
    EXPECT_NE(root, previous) << c.tab;
    EXPECT_EQ(tabBar->selectedIndex(), c.tab);
    previous = root;
  }
}

// Runs each payload in an application of its own. A tap means the user has already chosen, so the
// target must appear without an alert and without any time being advanced.
TEST_F(AppDelegateTest, TappedPushFromTheBackgroundOpensItsTargetAtOnce) {
  struct Case {
    Json payload;
    bool loggedIn;
    std::optional<std::string> title;
  };
  // Type 2 opens a product, 1 an article and 3 the user's records, which need a login first; "2"
  // works like 2. Types 1 and 2 open nothing without an id, and "x35" is no id. The large numbers
  // lie outside the integer ranges: 10'000'000'000'000'000'000 fits an unsigned 64-bit value but
  // exceeds the signed maximum of about 9.22e18, and 1e308 fits neither. Payloads that are no
  // object, or have no type, are ignored as well.
  const Case cases[] = {
      {pushOf(2, 35), false, "FinancialDetailViewController"},
      {pushOf("2", "35"), false, "FinancialDetailViewController"},
      {pushOf(3), false, "LoginViewController"},
      {pushOf(3), true, "MyFinancialRecordVCtr"},
      {pushOf(1, 12), false, "发现"},
      {pushOf(1), false, std::nullopt},  // no article named: nothing made up
      {pushOf(2), false, std::nullopt},
      {pushOf(2, "x35"), false, std::nullopt},
      {pushOf(7, 35), false, std::nullopt},
      {pushOf("abc"), false, std::nullopt},
      {pushOf(1e308, 35), false, std::nullopt},
      {pushOf(-1e308, 35), false, std::nullopt},
      {pushOf(Json(10'000'000'000'000'000'000ull), 35), false, std::nullopt},
      {pushOf(1e19, 35), false, std::nullopt},
      {Json{{"aps", {{"alert", "hi"}}}}, false, std::nullopt},
      {Json::array({1, 2}), false, std::nullopt},
      {Json("text"), false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload.dump());
    launch();
    if (c.loggedIn) logIn();
    opened_.clear();
    tapPushFromBackground(c.payload);
    EXPECT_EQ(presentedTitle(), c.title);
    // No alert may be left either, so a payload that cannot be routed is dropped silently.
    EXPECT_TRUE(driver().alerts().empty());
    ui::Application::reset();
    // The login state is held by the service and not by the application, so it is reset too;
    // otherwise a row with loggedIn false could inherit the session of a row before it.
    ZHttpService::resetForTesting();
  }
}

TEST_F(AppDelegateTest, APushNestedTooDeepIsDroppedWhereverItArrives) {
  // A product push that would open a screen, with 10,000 levels of arrays beside its fields.
  const std::string levels(10'000, '[');
  // The brackets balance, so the text parses and any refusal is due to the depth and not to the
  // syntax. Type 2 with id 35 would open a product by itself.
  const std::string deepText =
      R"({"aps":{"alert":"x"},"type":2,"id":35,"x":)" + levels + std::string(10'000, ']') + "}";
  const Json deep = Json::parse(deepText);
  // Wraps the same text under the launch option key, so the launch meets the payload as it would
  // meet a push that started the application.
  const Json deepLaunch =
      Json::parse(std::string(R"({")") + ui::kLaunchOptionsRemoteNotificationKey + R"(":)" + deepText + "}");
  // The payload goes in by all three ways in turn: at launch, on arrival while active, and as a
  // tap from the background. The 5 seconds outlast the four-second wait of a push that launched
  // the application.
  launch(deepLaunch);
  driver().advance(5.0);
  EXPECT_TRUE(services::PushService::shared().handledNotifications().empty());
  ui::Application::shared().receiveRemoteNotification(deep);
  tapPushFromBackground(deep);
  driver().advance(1.0);
  // The arrival must not even ask, although a well-formed push that arrives while the application
  // is active raises an alert.
  EXPECT_TRUE(driver().alerts().empty());
  EXPECT_FALSE(presentedTitle());
  EXPECT_TRUE(opened_.empty());

  // The same push without the nesting opens its product.
  tapPushFromBackground(pushOf(2, 35));
  EXPECT_EQ(presentedTitle(), "FinancialDetailViewController");
}

TEST_F(AppDelegateTest, ArticlePushOpensTheArticleTheMessageNames) {
  launch();
  tapPushFromBackground(pushOf(1, "42"));
  // The article screen has no recording maker, so the real controller is opened and its properties
  // are read after a cast; opened_ would stay empty here.
  auto article = std::dynamic_pointer_cast<ExplainWebVCtr>(presentedRoot());
  ASSERT_TRUE(article);
  EXPECT_EQ(article->ID(), "42");
  EXPECT_EQ(article->titleName(), "发现");
}

TEST_F(AppDelegateTest, ProductPushHandsTheProductIdOn) {
  launch();
  tapPushFromBackground(pushOf(2, 35));
  // An exact count of one also rules out that a single tap opens the product twice. The assertion
  // guards the index on the next line.
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0]["id"], 35);
}

TEST_F(AppDelegateTest, TargetIsPresentedOverTheTopMostScreen) {
  launch();
  // Builds a chain of root, first and second. A target presented from the root or from first would
  // not be found under second, which is where the test looks.
  auto first = ui::NavigationController::initWithRootViewController(ui::ViewController::create());
  delegate_->window()->rootViewController()->presentViewController(first, false);
  auto second = ui::NavigationController::initWithRootViewController(ui::ViewController::create());
  first->presentViewController(second, false);
  driver().runUntilIdle();
  // Nobody is logged in, so type 3 leads to the login screen.
  tapPushFromBackground(pushOf(3));
  auto presented = second->presentedViewController();
  ASSERT_TRUE(presented);
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(presented);
  ASSERT_TRUE(navigation);
  EXPECT_EQ(navigation->viewControllers().front()->title(), "LoginViewController");
}

TEST_F(AppDelegateTest, PushWhileActiveAsksFirstAndRoutesHalfASecondAfterAccepting) {
  launch();
  ui::Application::shared().receiveRemoteNotification(pushOf(3));
  auto alerts = driver().alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "收一条消息");
  EXPECT_EQ(alerts[0].message, "您有一条新消息");
  EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"取消", "确定"}));
  // The payload is kept while the alert is up, because the routing happens only after the user has
  // answered.
  EXPECT_EQ(delegate_->info(), pushOf(3));
  EXPECT_FALSE(presentedTitle());

  ASSERT_TRUE(driver().tapAlertButton("确定"));
  // 0.4 and then 0.2 more make 0.6 seconds, so the two checks lie on either side of the
  // half-second wait.
  driver().advance(0.4);
  EXPECT_FALSE(presentedTitle());
  driver().advance(0.2);
  EXPECT_EQ(presentedTitle(), "LoginViewController");
}

// Each payload ends with nothing presented, but for different reasons: type 3 could be routed and
// is cancelled, while type 9 and the message without a type are accepted and have no target.
TEST_F(AppDelegateTest, PushAlertCancelOpensNothingAndOtherTypesOnlyAsk) {
  for (const auto& payload : {pushOf(3), pushOf(9), Json{{"aps", {{"alert", "只是通知"}}}}}) {
    SCOPED_TRACE(payload.dump());
    launch();
    ui::Application::shared().enterBackground();
    ui::Application::shared().receiveRemoteNotification(payload);
    ASSERT_EQ(driver().alerts().size(), 1u);
    // Only the routable type 3 is cancelled. Accepting the others shows that the missing screen is
    // due to the payload and not to the button.
    const bool accept = payload != pushOf(3);
    ASSERT_TRUE(driver().tapAlertButton(accept ? "确定" : "取消"));
    // One second is past the half-second wait, so a screen that was still to come would be up by
    // now.
    driver().advance(1.0);
    EXPECT_FALSE(presentedTitle());
    ui::Application::reset();
  }
}

TEST_F(AppDelegateTest, LaunchByAPushRoutesItFourSecondsLater) {
  const Json payload = pushOf(2, 35);
  launch(Json{{ui::kLaunchOptionsRemoteNotificationKey, payload}});
  EXPECT_EQ(delegate_->info(), payload);
  // The push service is handed the launch payload once, well before the screen opens.
  ASSERT_EQ(services::PushService::shared().handledNotifications().size(), 1u);
  // Becoming active ends the launch by a push.
  EXPECT_FALSE(delegate_->isLaunchedByNotification());
  // 3.9 and then 0.2 more make 4.1 seconds, so the checks stand on either side of the four-second
  // wait.
  driver().advance(3.9);
  EXPECT_FALSE(presentedTitle());
  driver().advance(0.2);
  EXPECT_EQ(presentedTitle(), "FinancialDetailViewController");
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0]["id"], 35);
  // Waiting on shows that the routing fires a single time: the number of opened screens stays at
  // one.
  driver().advance(5.0);
  EXPECT_EQ(opened_.size(), 1u);
}

// On a first launch the guide is the root, and the push must not put a screen over it. Type 3
// would otherwise show the login after four seconds, and the test waits five.
TEST_F(AppDelegateTest, LaunchByAPushOnTheFirstLaunchRoutesNothing) {
  launch(Json{{ui::kLaunchOptionsRemoteNotificationKey, pushOf(3)}}, /*firstLaunch=*/true);
  driver().advance(5.0);
  EXPECT_FALSE(presentedTitle());
}

// Opens each link in a fresh application and compares both the screen and the values it received.
// A null arguments entry means that no recording maker may have run, which also holds for the
// login screen.
TEST_F(AppDelegateTest, LinksOpenTheirScreensAndMalformedOnesNothing) {
  struct Case {
    std::string link;
    bool loggedIn;
    std::optional<std::string> title;
    Json arguments;
  };
  // After "$$" the QR link takes two digits as tubId and the rest as userId: "0712345" gives "07"
  // and "12345", and "07" alone gives an empty userId but still opens. One digit, a letter or "/",
  // the character just before "0" in ASCII, opens nothing. The form is checked before the login,
  // so an empty QR link shows no login screen even when logged out. The registration link passes
  // on all that follows "$$" and needs no login.
  const Case cases[] = {
      {"zuvodozude://quendaldaiiosQrCode$$0712345", true, "ErWeiMaVCtr",
       Json{{"tubId", "07"}, {"userId", "12345"}, {"typeId", "1"}}},
      {"zuvodozude://quendaldaiiosQrCode$$0712345", false, "LoginViewController", nullptr},
      {"zuvodozude://quendaldaiiosQrCode$$07", true, "ErWeiMaVCtr",
       Json{{"tubId", "07"}, {"userId", ""}, {"typeId", "1"}}},
      {"zuvodozude://quendaldaiios$$ABC", true, "RegistrationViewController",
       Json{{"dddd", 1}, {"stringID", "ABC"}}},
      {"zuvodozude://quendaldaiios$$ABC", false, "RegistrationViewController",
       Json{{"dddd", 1}, {"stringID", "ABC"}}},
      {"zuvodozude://quendaldaiiosQrCode", true, std::nullopt, nullptr},
      {"zuvodozude://quendaldaiiosQrCode$$7", true, std::nullopt, nullptr},
      {"zuvodozude://quendaldaiiosQrCode$$a712345", true, std::nullopt, nullptr},
      {"zuvodozude://quendaldaiiosQrCode$$/12345", true, std::nullopt, nullptr},
      {"zuvodozude://quendaldaiiosQrCode$$", false, std::nullopt, nullptr},
      {"zuvodozude://quendaldaiios$$", true, std::nullopt, nullptr},
      {"zuvodozude://quendaldaiios", true, std::nullopt, nullptr},
      // The scheme is matched without regard to case; the rest of the link is not.
      {"ZUVODOZUDE://quendaldaiios$$ABC", true, "RegistrationViewController",
       Json{{"dddd", 1}, {"stringID", "ABC"}}},
      {"Zuvodozude://quendaldaiiosQrCode$$0712345", true, "ErWeiMaVCtr",
       Json{{"tubId", "07"}, {"userId", "12345"}, {"typeId", "1"}}},
      {"zuvodozude://QUENDALDAIIOS$$ABC", true, std::nullopt, nullptr},
      {"zuvodozude://other$$ABC", true, std::nullopt, nullptr},
      {"https://example.com/quendaldaiios$$ABC", true, std::nullopt, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link + (c.loggedIn ? " logged in" : ""));
    launch();
    if (c.loggedIn) logIn();
    opened_.clear();
    auto url = ui::URL::URLWithString(c.link);
    ASSERT_TRUE(url);
    // The call reports true for malformed and foreign links too, so its result does not tell
    // whether a screen opened; presentedTitle does.
    EXPECT_TRUE(ui::Application::shared().openURLFromApplication(*url, "com.example.scanner"));
    driver().runUntilIdle();
    EXPECT_EQ(presentedTitle(), c.title);
    if (c.arguments.is_null()) {
      EXPECT_TRUE(opened_.empty());
    } else {
      ASSERT_EQ(opened_.size(), 1u);
      EXPECT_EQ(opened_[0], c.arguments);
    }
    ui::Application::reset();
    ZHttpService::resetForTesting();
  }
}

// Unlike a launch by a push, no time is advanced here: the screen is expected as soon as launch()
// returns.
TEST_F(AppDelegateTest, LinkThatLaunchesTheApplicationIsRoutedAfterTheLaunch) {
  launch(Json{{ui::kLaunchOptionsURLKey, "zuvodozude://quendaldaiios$$REF9"}});
  EXPECT_EQ(presentedTitle(), "RegistrationViewController");
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0]["stringID"], "REF9");
}

TEST_F(AppDelegateTest, SilentReLoginSendsTheStoredLoginAndTakesAnAcceptedAnswer) {
  launch();
  // Waits until the push service has its ids. They go into the login request, and the optionals
  // are dereferenced below, so posting earlier would compare against nothing.
  ASSERT_TRUE(runUntil([] { return services::PushService::shared().getUserId().has_value(); }));
  storeCredentials();
  // The device holds what another account left.
  store::SettingsStore::standard().setString(AccountTraces::kOwnerKey, "10086");
  AppDefaultUtil::sharedInstance().setDefaultUserAccound("12580.50");
  // The id comes as the number 88, while the stored owner, the default user id and the session
  // record hold it as the text "88".
  server_->enqueue("1001", {.answer = Json{{"opt", 1001}, {"error", 0}, {"id", 88}}});
  postLoginAgain();
  EXPECT_FALSE(AppDefaultUtil::sharedInstance().getDefaultUserAccound()) << "the other account's figures go";
  // The owner key moves from "10086" to "88". A change of owner is what makes the figures of the
  // earlier account go.
  EXPECT_EQ(store::SettingsStore::standard().string(AccountTraces::kOwnerKey), "88");
  auto requests = server_->requestsWithOpt("1001");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].params["name"], "13800001111");
  EXPECT_EQ(requests[0].params["pwd"], "c2UmoxA1IZLoJ8dlmVBaKGE=");
  EXPECT_EQ(requests[0].params["userId"], *services::PushService::shared().getUserId());
  EXPECT_EQ(requests[0].params["channelId"], *services::PushService::shared().getChannelId());
  EXPECT_EQ(requests[0].params["deviceType"], "2");

  ASSERT_TRUE(runUntil([&] { return delegate_->userInfo()->userId() == "88"; }));
  EXPECT_EQ(delegate_->userInfo()->isLogin(), "1");
  EXPECT_EQ(AppDefaultUtil::sharedInstance().getDefaultUserId(), "88");
  // Only the login screen starts a session.
  EXPECT_TRUE(ZHttpService::isNotLogin());
}

// Posts three times with an incomplete login: an account without a password, a password without an
// account, and a password with an empty account. None of them may reach the server.
TEST_F(AppDelegateTest, SilentReLoginWithoutStoredLoginSendsNothing) {
  launch();
  AppDefaultUtil::sharedInstance().setDefaultAccount("13800001111");
  base::NotificationCenter::defaultCenter().post(AppDelegate::kLoginAgainNotification);
  AppDefaultUtil::sharedInstance().setDefaultAccount(std::nullopt);
  AppDefaultUtil::sharedInstance().setDefaultUserPassword("pw");
  base::NotificationCenter::defaultCenter().post(AppDelegate::kLoginAgainNotification);
  AppDefaultUtil::sharedInstance().setDefaultAccount("");
  base::NotificationCenter::defaultCenter().post(AppDelegate::kLoginAgainNotification);
  driver().runUntilIdle();
  EXPECT_EQ(loginRequests(), 0u);
}

// A refusal leaves the session record and the stored id as they were and counts towards a bound on
// attempts. Further posts are then ignored until the application becomes active again.
TEST_F(AppDelegateTest, RefusedReLoginChangesNothingAndIsBounded) {
  launch();
  storeCredentials();
  auto record = std::make_shared<UserInfo>();
  record->setUserId("5");
  delegate_->setUserInfo(record);
  AppDefaultUtil::sharedInstance().setDefaultUserId("5");
  // More refusals are queued than the test should use, so a count that stops at the bound is the
  // delegate's doing and not caused by the server running out of answers.
  for (int i = 0; i < 6; ++i) server_->enqueue("1001", {.answer = Json{{"opt", 1001}, {"error", -3}}});

  // Each post waits for its own answer, so the attempts are counted one after another and do not
  // overlap.
  for (int i = 0; i < AppDelegate::kMaxSilentReLogins; ++i) postLoginAgain();
  postLoginAgain(/*expectSent=*/false);
  postLoginAgain(/*expectSent=*/false);
  EXPECT_EQ(loginRequests(), static_cast<std::size_t>(AppDelegate::kMaxSilentReLogins));
  // Compares the pointers, so even replacing the record by an equal copy would fail.
  EXPECT_EQ(delegate_->userInfo(), record);
  EXPECT_EQ(AppDefaultUtil::sharedInstance().getDefaultUserId(), "5");

  // The user coming back to the application allows new attempts.
  ui::Application::shared().resignActive();
  ui::Application::shared().becomeActive();
  postLoginAgain();
  EXPECT_EQ(loginRequests(), static_cast<std::size_t>(AppDelegate::kMaxSilentReLogins) + 1);
}

TEST_F(AppDelegateTest, ReLoginThatKeepsBeingRefusedStopsAtTheBoundAndAnAcceptedAnswerResetsIt) {
  launch();
  storeCredentials();
  // An answer with -22 makes the request road ask for a re-login again by itself.
  server_->enqueue("1001", {.answer = Json{{"opt", 1001}, {"error", -22}}});
  server_->enqueue("1001", {.answer = Json{{"opt", 1001}, {"error", -22}}});
  // Here "error" and "id" are strings, and the answer must be accepted just like the numeric one
  // in the test of the accepted login.
  server_->enqueue("1001", {.answer = Json{{"opt", 1001}, {"error", "0"}, {"id", "9"}}});
  for (int i = 0; i < 4; ++i) server_->enqueue("1001", {.answer = Json{{"opt", 1001}, {"error", -22}}});

  // A single post leads to three requests: two answers with -22 each trigger another attempt, and
  // the third is accepted as user "9", which sets the count back.
  base::NotificationCenter::defaultCenter().post(AppDelegate::kLoginAgainNotification);
  ASSERT_TRUE(runUntil([&] { return delegate_->userInfo()->userId() == "9"; }));
  EXPECT_EQ(loginRequests(), 3u);

  base::NotificationCenter::defaultCenter().post(AppDelegate::kLoginAgainNotification);
  // Starting from three, one more post again runs into -22 and repeats until the bound, ending at
  // six. Without the reset by the accepted answer it would stop earlier.
  ASSERT_TRUE(runUntil([&] { return loginRequests() == 6u; }));
  driver().runUntilIdle();
  // A fourth -22 is still queued. Letting time pass gives a seventh request its chance to appear,
  // so the unchanged total shows that the chain really ended.
  driver().advance(1.0);
  driver().runUntilIdle();
  EXPECT_EQ(loginRequests(), 6u);
}

TEST_F(AppDelegateTest, ReLoginWithoutNetworkShowsTheNoNetworkMessage) {
  launch();
  storeCredentials();
  // A first re-login fetches the access token, so the second one meets no token request.
  server_->enqueue("1001", {.answer = Json{{"opt", 1001}, {"error", -3}}});
  postLoginAgain();
  ASSERT_EQ(loginRequests(), 1u);
  // The network goes only after the first re-login has completed, so the message below belongs to
  // the login request and not to fetching a token.
  net::Reachability::shared().forceState(false);
  base::NotificationCenter::defaultCenter().post(AppDelegate::kLoginAgainNotification);
  driver().runUntilIdle();
  const auto messages = driver().hudMessages();
  EXPECT_NE(std::find(messages.begin(), messages.end(), "无可用网络"), messages.end())
      << testing::PrintToString(messages);
  // The total stays at the one request sent while the network was there; the second attempt never
  // reaches the server.
  EXPECT_EQ(loginRequests(), 1u);
}

}  // namespace

namespace {

// Going away while a screen is presented over the frame (a login, a money page) still locks; a lock
// already up is kept rather than stacked.
TEST_F(AppDelegateTest, LockGoesOverAPresentedScreenAndIsNotStacked) {
  launch();
  auto& defaults = AppDefaultUtil::sharedInstance();
  defaults.setDefaultAccount(AppDefaultUtil::Text("13800001111"));
  defaults.setDefaultUserPassword(AppDefaultUtil::Text("enciphered"));
  // Account, password and pattern are all needed for the lock; leaving out any one of them would
  // make this test pass through the unlocked path.
  defaults.setGesturesPasswordWithAccountGesturesPassword("13800001111", "0,1,2,5,8");
  auto presented = ui::ViewController::create();
  presented->setTitle("登录");
  // Puts a login screen over the frame without animation, so the lock has to be presented from
  // that screen and not from the root.
  delegate_->window()->rootViewController()->presentViewController(
      ui::NavigationController::initWithRootViewController(presented), false);
  driver().runUntilIdle();

  ui::Application::shared().enterBackground();
  driver().advance(1);
  auto lock = delegate_->openLockView();
  ASSERT_TRUE(lock);
  EXPECT_EQ(presentedTitle(), "OpenLockViewController");
  // Being the delegate's lock is not enough; its view has to be in a window, which shows that the
  // presentation took place.
  EXPECT_TRUE(lock->view()->window());

  // Comes back and leaves again without unlocking. The same lock object must still be there
  // afterwards, with nothing presented above it.
  ui::Application::shared().enterForeground();
  ui::Application::shared().enterBackground();
  driver().advance(1);
  EXPECT_EQ(delegate_->openLockView(), lock);
  EXPECT_FALSE(AppDelegate::topPresentedViewController()->presentedViewController());
}

TEST_F(AppDelegateTest, EnteringTheBackgroundLocksOnlyWithAStoredPattern) {
  struct Case {
    bool account;
    bool password;
    bool pattern;
    bool locked;
  };
  // The first row has all three parts and locks; each later row lacks exactly one, so every part
  // is shown to be necessary.
  const Case cases[] = {{true, true, true, true},
                        {true, true, false, false},
                        {true, false, true, false},
                        {false, true, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.account) + std::to_string(c.password) + std::to_string(c.pattern));
    launch();
    auto& defaults = AppDefaultUtil::sharedInstance();
    defaults.setDefaultAccount(c.account ? AppDefaultUtil::Text("13800001111") : std::nullopt);
    defaults.setDefaultUserPassword(c.password ? AppDefaultUtil::Text("enciphered") : std::nullopt);
    if (c.pattern) {
      defaults.setGesturesPasswordWithAccountGesturesPassword("13800001111", "0,1,2,5,8");
    } else {
      // An earlier row stores a pattern for this same account, so the row without one removes it
      // explicitly and does not count on a clean store.
      defaults.removeGesturesPasswordWithAccount("13800001111");
    }
    // The bar is hidden beforehand so that the lock's effect can be seen: locking brings it back,
    // while a round without a lock leaves it hidden.
    ui::Application::shared().setStatusBarHidden(true);
    ui::Application::shared().enterBackground();
    driver().runUntilIdle();
    EXPECT_EQ(presentedTitle(),
              c.locked ? std::optional<std::string>("OpenLockViewController") : std::nullopt);
    EXPECT_EQ(delegate_->openLockView() != nullptr, c.locked);
    EXPECT_EQ(ui::Application::shared().isStatusBarHidden(), !c.locked);
    ui::Application::reset();
  }
}

}  // namespace

namespace {

// Type 9 has no target, so the launch itself opens nothing. The tap that follows must not be
// treated as the launching push and held back for four seconds.
TEST_F(AppDelegateTest, AfterALaunchByAPushLaterTapsOpenAtOnce) {
  launch(Json{{ui::kLaunchOptionsRemoteNotificationKey, pushOf(9)}});
  tapPushFromBackground(pushOf(3));
  EXPECT_EQ(presentedTitle(), "LoginViewController");
  // Passes the end of the launch delay, to show that the late routing of the first push does not
  // disturb the screen opened by the tap.
  driver().advance(5.0);
  EXPECT_EQ(presentedTitle(), "LoginViewController");
}

}  // namespace

namespace {

TEST_F(AppDelegateTest, MalformedLaunchPayloadIsNotALaunchByAPush) {
  // A string, an array and null stand where the payload object should be. With none of them may
  // the delegate keep a payload, tell the push service or route anything later.
  for (const Json& payload : {Json("type=2"), Json::array({2, 35}), Json(nullptr)}) {
    SCOPED_TRACE(payload.dump());
    launch(Json{{ui::kLaunchOptionsRemoteNotificationKey, payload}});
    EXPECT_TRUE(delegate_->info().empty());
    EXPECT_TRUE(services::PushService::shared().handledNotifications().empty());
    // Five seconds outlast the four-second wait, so a routing that had been scheduled after all
    // would show.
    driver().advance(5.0);
    EXPECT_FALSE(presentedTitle());
    ui::Application::reset();
  }
}

}  // namespace
