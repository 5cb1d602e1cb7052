#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "core/session/UserInfo.h"
#include "platform/base/Json.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"

// Where the application starts: the first screen, the outside services, the session record, the silent
// re-login and the routing of push messages and links of our scheme.
class AppDelegate : public ui::ApplicationDelegate,
                    public HTTPClientDelegate,
                    public ui::AlertViewDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
 public:
  static constexpr const char* kLoginAgainNotification = "loginAgain";
  static constexpr const char* kPushAlertTitle = "收一条消息";
  static constexpr const char* kArticleTitle = "发现";
  static constexpr const char* kRedemptionCodePrefix = "zuvodozude://quendaldaiiosQrCode";
  static constexpr const char* kReferrerPrefix = "zuvodozude://quendaldaiios$$";
  static constexpr double kAlertRoutingDelay = 0.5;
  // A refused re-login may bring another "loginAgain" at once; past this many attempts in a row without
  // an accepted answer the delegate waits until the application becomes active again.
  static constexpr int kMaxSilentReLogins = 3;

  // The delegate of the shared application, when it is one of ours.
  static std::shared_ptr<AppDelegate> shared();

  bool applicationDidFinishLaunchingWithOptions(ui::Application& application,
                                                const Json& launchOptions) override;
  void applicationDidBecomeActive(ui::Application& application) override;
  void applicationDidEnterBackground(ui::Application& application) override;
  void applicationDidRegisterUserNotificationSettings(ui::Application& application,
                                                      const ui::UserNotificationSettings& settings) override;
  void applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application& application,
                                                                   const std::string& deviceToken) override;
  void applicationDidReceiveRemoteNotificationFetchCompletionHandler(
      ui::Application& application, const Json& userInfo,
      std::function<void(ui::BackgroundFetchResult)> completion) override;
  bool applicationOpenURLOptions(ui::Application& application, const ui::URL& url,
                                 const Json& options) override;
  bool applicationOpenURLSourceApplicationAnnotation(ui::Application& application, const ui::URL& url,
                                                     const std::string& sourceApplication,
                                                     const Json& annotation) override;

  std::shared_ptr<UserInfo> userInfo() const { return UserInfoHolder::userInfo(); }
  void setUserInfo(std::shared_ptr<UserInfo> info) { UserInfoHolder::setUserInfo(std::move(info)); }

  const std::shared_ptr<ui::Window>& window() const { return window_; }
  const Json& info() const { return info_; }
  bool isLaunchedByNotification() const { return isLaunchedByNotification_; }
  // The unlock screen most recently put up on entering the background.
  const std::shared_ptr<ui::ViewController>& openLockView() const { return openLockView_; }

  void gotoHomeView();
  void gotoInvestView();
  void startRootView();

  void loginAgain();
  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void networkError() override;

  void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
  // Routes `info`.
  void tiaozhuan();
  void alreadyRepayMoneyAction();

  // Routing shared with the tab frame: presents the payload's target over the top-most screen.
  static void routePayload(const Json& payload);
  // Opens what a link of our scheme names; other links are left alone.
  static void routeLink(const std::string& link);
  static std::shared_ptr<ui::ViewController> topPresentedViewController();

 private:
  void installHooks();
  void showTabFrame(int tab);

  std::shared_ptr<ui::Window> window_;
  Json info_ = Json::object();
  bool isLaunchedByNotification_ = false;
  bool launchPushPosted_ = false;
  std::shared_ptr<NetWorkClient> requestClient2_;
  std::shared_ptr<ui::ViewController> openLockView_;
  base::Observer loginAgainObserver_;
  int silentReLoginsInARow_ = 0;
};
