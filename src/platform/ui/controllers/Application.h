#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/ui/web/URLRequest.h"

namespace ui {

class Application;
class Window;

// Why the platform could not do something asked of it (registration for remote notifications).
struct ApplicationError {
  std::string domain;
  int code = 0;
  std::string localizedDescription;
};

struct UserNotificationSettings {
  // Bits of UserNotificationType.
  unsigned types = 0;
};

namespace UserNotificationType {
inline constexpr unsigned none = 0;
inline constexpr unsigned badge = 1 << 0;
inline constexpr unsigned sound = 1 << 1;
inline constexpr unsigned alert = 1 << 2;
}  // namespace UserNotificationType

enum class BackgroundFetchResult { newData, noData, failed };

// Launch option keys, as the platform names them.
inline constexpr const char* kLaunchOptionsRemoteNotificationKey =
    "UIApplicationLaunchOptionsRemoteNotificationKey";
inline constexpr const char* kLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
inline constexpr const char* kOpenURLOptionsSourceApplicationKey =
    "UIApplicationOpenURLOptionsSourceApplicationKey";
inline constexpr const char* kOpenURLOptionsAnnotationKey = "UIApplicationOpenURLOptionsAnnotationKey";

// What the application tells its delegate. The link callbacks fall through from the newest form to the
// oldest, so a delegate answers whichever one it implements.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;

  virtual bool applicationDidFinishLaunchingWithOptions(Application& application, const Json& launchOptions);
  virtual void applicationDidBecomeActive(Application& application) { (void)application; }
  virtual void applicationWillResignActive(Application& application) { (void)application; }
  virtual void applicationDidEnterBackground(Application& application) { (void)application; }
  virtual void applicationWillEnterForeground(Application& application) { (void)application; }
  virtual void applicationWillTerminate(Application& application) { (void)application; }

  virtual bool applicationOpenURLOptions(Application& application, const URL& url, const Json& options);
  virtual bool applicationOpenURLSourceApplicationAnnotation(Application& application, const URL& url,
                                                             const std::string& sourceApplication,
                                                             const Json& annotation);
  virtual bool applicationHandleOpenURL(Application& application, const URL& url);

  virtual void applicationDidRegisterUserNotificationSettings(Application& application,
                                                              const UserNotificationSettings& settings);
  virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application& application,
                                                                           const std::string& deviceToken);
  virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(Application& application,
                                                                           const ApplicationError& error);
  // The completion form falls back to the plain form and then reports no data.
  virtual void applicationDidReceiveRemoteNotificationFetchCompletionHandler(
      Application& application, const Json& userInfo, std::function<void(BackgroundFetchResult)> completion);
  virtual void applicationDidReceiveRemoteNotification(Application& application, const Json& userInfo);
};

// The running application: its delegate, windows, state, badge and status bar, and the addresses it was
// asked to open. Tests drive the platform's side (launch, push arrival, going to the background, a link
// from another application) through the operations under "The platform's side".
class Application {
 public:
  enum class State { active, inactive, background };
  enum class StatusBarStyle { defaultStyle, lightContent };
  enum class StatusBarAnimation { none, fade, slide };

  static Application& shared();
  // A fresh application between tests: no delegate, no windows, no alerts, overlays or transitions left.
  static void reset();

  std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
  // The application keeps its delegate for the whole run.
  void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
  State applicationState() const { return state_; }

  // Windows, back to front (by level, then in order of creation). Only windows still alive are listed.
  std::vector<std::shared_ptr<Window>> windows() const;
  std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
  // Where action sheets and the message overlay go: the front-most visible overlay window above normal
  // level and below the alerts' (a calculator's), else the key window while it is visible, else the
  // front-most visible window of normal level; null when none is.
  std::shared_ptr<Window> overlayWindow() const;

  int applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(int number) { badge_ = number; }
  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle style) { statusBarStyle_ = style; }
  void setStatusBarStyleAnimated(StatusBarStyle style, bool animated) {
    (void)animated;
    statusBarStyle_ = style;
  }
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
  void setStatusBarHiddenWithAnimation(bool hidden, StatusBarAnimation animation) {
    (void)animation;
    statusBarHidden_ = hidden;
  }
  // Height of the status bar in points: 20, or 0 while hidden.
  double statusBarHeight() const { return statusBarHidden_ ? 0 : 20; }
  bool isNetworkActivityIndicatorVisible() const { return networkActivityIndicatorVisible_; }
  void setNetworkActivityIndicatorVisible(bool visible) { networkActivityIndicatorVisible_ = visible; }
  // Touches that begin while the application ignores interaction events go nowhere (the touch dispatch
  // drops them whole). Besides the calls here, the application ignores them while a screen is pushed,
  // popped, presented or dismissed with animation, as the phone does.
  void beginIgnoringInteractionEvents() { ++ignoringInteraction_; }
  void endIgnoringInteractionEvents() {
    if (ignoringInteraction_ > 0) --ignoringInteraction_;
  }
  bool isIgnoringInteractionEvents() const;
  // Whether a screen is being pushed, popped, presented or dismissed with animation.
  bool isInTransition() const;

  // Addresses the system can open: telephone, mail, messages and web addresses, and the schemes of the
  // other applications installed on the device ("weixin", "mqq").
  bool canOpenURL(const URL& url) const;
  // Hands the address to the system (a call for "tel:") or to the application of its scheme; every
  // address opened is recorded. An address nobody can open is refused (false) and not recorded.
  bool openURL(const URL& url);
  // Told of every address handed to another application (the dialer for "tel:"); the window shows a
  // notice, since the desktop has no such application.
  void setOtherApplicationOpener(std::function<void(const URL&)> opener) {
    otherApplicationOpener_ = std::move(opener);
  }
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }

  // The platform answers both registrations later, on the main run loop.
  void registerUserNotificationSettings(const UserNotificationSettings& settings);
  void registerForRemoteNotifications();
  bool isRegisteredForRemoteNotifications() const { return registeredForRemote_; }
  const std::optional<UserNotificationSettings>& currentUserNotificationSettings() const {
    return notificationSettings_;
  }

  // The platform's side, for tests and the program's main.
  // Sets the delegate, launches it with the options and makes the application active.
  bool launchWithOptions(std::shared_ptr<ApplicationDelegate> delegate);
  bool launchWithOptions(std::shared_ptr<ApplicationDelegate> delegate, const Json& launchOptions);
  void resignActive();
  void becomeActive();
  void enterBackground();
  void enterForeground();
  // A push arriving now, delivered in the current state (active or background).
  void receiveRemoteNotification(const Json& userInfo);
  // The user taps a push while the application is in the background: it is delivered while inactive,
  // then the application becomes active.
  void openRemoteNotification(const Json& userInfo);
  // Another application opens a link of ours.
  bool openURLFromApplication(const URL& url, const std::string& sourceApplication = {});
  // The URL schemes of the other applications on the device, in lower case; none by default.
  void setInstalledApplicationSchemes(std::vector<std::string> schemes);
  const std::vector<std::string>& installedApplicationSchemes() const { return installedSchemes_; }
  // What the next registration for remote notifications answers: a device token, or an error.
  void setRemoteNotificationRegistrationResult(std::string deviceToken);
  void setRemoteNotificationRegistrationError(ApplicationError error);

  // For windows.
  void registerWindow(const std::shared_ptr<Window>& window);
  void windowVisibilityChanged(const std::shared_ptr<Window>& window);
  void setKeyWindow(const std::shared_ptr<Window>& window);

 private:
  Application() = default;

  std::shared_ptr<ApplicationDelegate> delegate_;
  State state_ = State::inactive;
  struct WindowEntry {
    std::weak_ptr<Window> window;
    std::shared_ptr<Window> keptWhileVisible;
    unsigned long order = 0;
  };
  std::vector<WindowEntry> windows_;
  unsigned long nextWindowOrder_ = 0;
  std::weak_ptr<Window> keyWindow_;
  int badge_ = 0;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::defaultStyle;
  bool statusBarHidden_ = false;
  bool networkActivityIndicatorVisible_ = false;
  int ignoringInteraction_ = 0;
  std::vector<std::string> openedURLs_;
  std::function<void(const URL&)> otherApplicationOpener_;
  std::vector<std::string> installedSchemes_;
  std::optional<UserNotificationSettings> notificationSettings_;
  bool registeredForRemote_ = false;
  std::string deviceToken_ = "5f1c0e9d3a7b46c2a8d4e0f2b6c9d1e3a5f7b9c0d2e4f6a8b0c2d4e6f8a0b2c4";
  std::optional<ApplicationError> registrationError_;
};

}  // namespace ui
