/*
 * Drives the shared application object through launch, background, links, pushes and registration,
 * and checks what its delegate hears and in which order. The delegate writes its calls as text
 * into one list, which tests clear after the launch when they care only about what follows.
 * Registration answers and the opening of other applications arrive later, so those tests run the
 * main loop before they look. The object is shared by all tests, so state left in it would carry
 * over unless it is reset.
 */
#include "platform/ui/controllers/Application.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/ui/ControllerTestSupport.h"

namespace ui::testing {
namespace {

class RecordingDelegate : public ApplicationDelegate {
 public:
  // Keeps the application, so a push can be recorded together with the state the app is in at that
  // moment.
  explicit RecordingDelegate(Application& app) : app_(app) {}
  bool applicationDidFinishLaunchingWithOptions(Application&, const Json& options) override {
    calls.push_back("launch");
    launchOptions = options;
    return true;
  }
  void applicationDidBecomeActive(Application&) override { calls.push_back("active"); }
  void applicationWillResignActive(Application&) override { calls.push_back("resign"); }
  void applicationDidEnterBackground(Application&) override { calls.push_back("background"); }
  void applicationWillEnterForeground(Application&) override { calls.push_back("foreground"); }
  // Only the older link form, as some delegates have it.
  bool applicationOpenURLSourceApplicationAnnotation(Application&, const URL& url, const std::string& source,
                                                     const Json&) override {
    // A launch link has an empty source, which leaves the text ending in "from " with a trailing
    // space.
    calls.push_back("link " + url.absoluteString() + " from " + source);
    return true;
  }
  void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application&,
                                                                   const std::string& token) override {
    calls.push_back("token " + token);
  }
  void applicationDidFailToRegisterForRemoteNotificationsWithError(Application&,
                                                                   const ApplicationError& e) override {
    calls.push_back("token failed " + e.localizedDescription);
  }
  void applicationDidReceiveRemoteNotificationFetchCompletionHandler(
      Application&, const Json& payload, std::function<void(BackgroundFetchResult)> completion) override {
    // Read during the callback, because opening a push makes the app active right after it and a
    // later look would miss the inactive state.
    std::string state = app_.applicationState() == Application::State::active     ? "active"
                        : app_.applicationState() == Application::State::inactive ? "inactive"
                                                                                  : "background";
    // A payload without a type gives an empty string instead of throwing.
    calls.push_back("push " + payload.value("type", std::string()) + " while " + state);
    // Called before returning, so the application gets its fetch result within the delivery
    // itself.
    completion(BackgroundFetchResult::newData);
  }

  std::vector<std::string> calls;
  Json launchOptions;

 private:
  Application& app_;
};

class ApplicationTest : public ControllerTest {
 protected:
  Application& app() { return Application::shared(); }
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>(Application::shared());
};

TEST_F(ApplicationTest, LaunchHandsOverOptionsThenBecomesActiveAndALaunchLinkFollows) {
  // The link is passed as a launch option, not through an open call, and must still reach the link
  // callback.
  Json options = {{kLaunchOptionsURLKey, "zuvodozude://quendaldaiios$$ABC"}};
  EXPECT_TRUE(app().launchWithOptions(delegate_, options));
  // The link comes between the launch call and the change to active, so the delegate gets it
  // before it hears it is active.
  EXPECT_EQ(delegate_->calls,
            (std::vector<std::string>{"launch", "link zuvodozude://quendaldaiios$$ABC from ", "active"}));
  EXPECT_EQ(delegate_->launchOptions, options);
  EXPECT_EQ(app().applicationState(), Application::State::active);
}

TEST_F(ApplicationTest, TappedPushFromTheBackgroundArrivesWhileInactiveThenTheAppBecomesActive) {
  app().launchWithOptions(delegate_);
  app().enterBackground();
  // Drops the calls from the launch and the move to the background, leaving only what the push
  // causes.
  delegate_->calls.clear();
  app().openRemoteNotification(Json{{"type", "2"}});
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"foreground", "push 2 while inactive", "active"}));
}

TEST_F(ApplicationTest, PushArrivingWhileActiveIsDeliveredActive) {
  app().launchWithOptions(delegate_);
  delegate_->calls.clear();
  // Receiving a push, unlike opening one, changes no state: no foreground or active call comes
  // with it.
  app().receiveRemoteNotification(Json{{"type", "3"}});
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"push 3 while active"}));
}

TEST_F(ApplicationTest, BackgroundAndForegroundCallsComeInThePlatformsOrder) {
  app().launchWithOptions(delegate_);
  delegate_->calls.clear();
  app().enterBackground();
  app().becomeActive();
  // The first two come from entering the background, the last two from becoming active again.
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"resign", "background", "foreground", "active"}));
}

TEST_F(ApplicationTest, LinkFromAnotherApplicationReachesTheOlderCallback) {
  // Set directly without a launch, so no launch or active call gets into the list.
  app().setDelegate(delegate_);
  auto url = URL::URLWithString("zuvodozude://quendaldaiiosQrCode$$0712345");
  ASSERT_TRUE(url);
  // The recorder implements only the older form, so the true returned here is that callback's own
  // answer.
  EXPECT_TRUE(app().openURLFromApplication(*url, "com.example.scanner"));
  EXPECT_EQ(delegate_->calls.back(),
            "link zuvodozude://quendaldaiiosQrCode$$0712345 from com.example.scanner");
}

TEST_F(ApplicationTest, RemoteRegistrationAnswersLaterOnTheRunLoop) {
  app().setDelegate(delegate_);
  app().setRemoteNotificationRegistrationResult("abc123");
  app().registerForRemoteNotifications();
  // The token must not arrive inside the register call; it is delivered when the loop runs.
  EXPECT_TRUE(delegate_->calls.empty());
  base::RunLoop::main().runUntilIdle(1.0);
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"token abc123"}));

  // Takes the place of the token set before, so the same call now ends in the failure callback,
  // which records the error's description.
  app().setRemoteNotificationRegistrationError(ApplicationError{"NSCocoaErrorDomain", 3010, "模拟器不支持"});
  app().registerForRemoteNotifications();
  base::RunLoop::main().runUntilIdle(1.0);
  EXPECT_EQ(delegate_->calls.back(), "token failed 模拟器不支持");
}

TEST_F(ApplicationTest, OpenURLRecordsTelephoneAddressesAndRefusesUnknownSchemes) {
  // Telephone addresses open with no scheme installed. The refused one is not recorded, so the
  // list holds one entry.
  EXPECT_TRUE(app().openURL(*URL::URLWithString("tel:4008001234")));
  EXPECT_FALSE(app().openURL(*URL::URLWithString("weixin://dl/chat")));
  EXPECT_EQ(app().openedURLs(), (std::vector<std::string>{"tel:4008001234"}));
}

TEST_F(ApplicationTest, AddressesHandedToOtherApplicationsAreToldAfterTheCall) {
  std::vector<std::string> told;
  // The opener writes to a local list, so the loop must run while this test is still in scope.
  app().setOtherApplicationOpener([&](const URL& url) { told.push_back(url.absoluteString()); });
  EXPECT_TRUE(app().openURL(*URL::URLWithString("tel:4008-123-456")));
  EXPECT_TRUE(told.empty()) << "the other application opens after the call";
  EXPECT_FALSE(app().openURL(*URL::URLWithString("unknownapp://x")));
  base::RunLoop::main().runUntilIdle();
  // The refused address is not handed to the opener, even after the loop has run.
  EXPECT_EQ(told, std::vector<std::string>{"tel:4008-123-456"});
}

TEST_F(ApplicationTest, OtherApplicationsOpenOnlyWhenTheirSchemeIsInstalled) {
  struct Case {
    std::vector<std::string> installed;
    const char* address;
    bool opens;
  };
  // The scheme must be in the installed list, with case ignored: "WeiXin" opens weixin addresses.
  // Having weixin installed does not open mqq.
  const Case cases[] = {
      {{}, "weixin://", false},        {{}, "mqq://im/chat", false},
      {{"weixin"}, "weixin://", true}, {{"WeiXin"}, "weixin://dl/chat", true},
      {{"weixin"}, "mqq://", false},   {{"weixin", "mqq"}, "mqq://", true},
  };
  for (const auto& c : cases) {
    // Clears the schemes and the opened addresses of the case before, so the count below is 1 or 0
    // for this case alone.
    Application::reset();
    app().setInstalledApplicationSchemes(c.installed);
    auto url = URL::URLWithString(c.address);
    ASSERT_TRUE(url) << c.address;
    EXPECT_EQ(app().canOpenURL(*url), c.opens) << c.address;
    // Asking whether an address can be opened and opening it must agree, and only a successful
    // opening is recorded.
    EXPECT_EQ(app().openURL(*url), c.opens) << c.address;
    EXPECT_EQ(app().openedURLs().size(), c.opens ? 1u : 0u) << c.address;
  }
  Application::reset();
  EXPECT_TRUE(app().installedApplicationSchemes().empty());
}

TEST_F(ApplicationTest, ResetForgetsDelegateBadgeWindowsAndOpenedAddresses) {
  app().setDelegate(delegate_);
  app().setApplicationIconBadgeNumber(5);
  app().setStatusBarStyle(Application::StatusBarStyle::lightContent);
  app().openURL(*URL::URLWithString("tel:1"));
  Application::reset();
  // The fixture holds the window as well, so it is let go before the application is checked for
  // having no windows.
  window_.reset();
  EXPECT_EQ(app().delegate(), nullptr);
  EXPECT_EQ(app().applicationIconBadgeNumber(), 0);
  EXPECT_EQ(app().statusBarStyle(), Application::StatusBarStyle::defaultStyle);
  EXPECT_TRUE(app().openedURLs().empty());
  EXPECT_TRUE(app().windows().empty());
  EXPECT_EQ(app().keyWindow(), nullptr);
}

}  // namespace
}  // namespace ui::testing
