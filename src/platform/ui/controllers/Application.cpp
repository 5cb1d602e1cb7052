/*
 * Runs the lifecycle of the one shared application and passes its events to the delegate. Calls
 * that stand for the platform (launch, state changes, pushes, links) change `state_` and call the
 * delegate directly, while answers to registrations and the opening of other applications are
 * posted to the main run loop. Windows report themselves here, and the resulting list decides
 * their order, where overlays go and what is laid out at the end of a turn. The delegate's default
 * link and push callbacks forward to older forms, so overriding a single form is enough.
 */
#include "platform/ui/controllers/Application.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/controllers/ActionSheet.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/ViewControllerInternal.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/views/ProgressHUD.h"
#include "platform/ui/web/URLCache.h"
#include "platform/ui/web/WebView.h"

namespace ui {

// The default accepts the launch, so a delegate that only cares about other events need not
// override this.
bool ApplicationDelegate::applicationDidFinishLaunchingWithOptions(Application& application,
                                                                   const Json& launchOptions) {
  (void)application;
  (void)launchOptions;
  return true;
}

// Unpacks the options for the older callback. With options that are not an object, or lack the
// keys, the source stays empty and the annotation is a null Json.
bool ApplicationDelegate::applicationOpenURLOptions(Application& application, const URL& url,
                                                    const Json& options) {
  std::string source;
  Json annotation;
  if (options.is_object()) {
    // The string check comes before `get`, which throws on a value of another type.
    if (auto it = options.find(kOpenURLOptionsSourceApplicationKey); it != options.end() && it->is_string()) {
      source = it->get<std::string>();
    }
    if (auto it = options.find(kOpenURLOptionsAnnotationKey); it != options.end()) annotation = *it;
  }
  return applicationOpenURLSourceApplicationAnnotation(application, url, source, annotation);
}

bool ApplicationDelegate::applicationOpenURLSourceApplicationAnnotation(Application& application,
                                                                        const URL& url,
                                                                        const std::string& sourceApplication,
                                                                        const Json& annotation) {
  (void)sourceApplication;
  (void)annotation;
  // Last step of the fall-through: the source and annotation are dropped here because the oldest
  // form has no parameters for them.
  return applicationHandleOpenURL(application, url);
}

bool ApplicationDelegate::applicationHandleOpenURL(Application& application, const URL& url) {
  (void)application;
  (void)url;
  // A delegate that overrides none of the three link callbacks therefore reports the link as not
  // handled.
  return false;
}

void ApplicationDelegate::applicationDidRegisterUserNotificationSettings(
    Application& application, const UserNotificationSettings& settings) {
  (void)application;
  (void)settings;
}

void ApplicationDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    Application& application, const std::string& deviceToken) {
  (void)application;
  (void)deviceToken;
}

void ApplicationDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(
    Application& application, const ApplicationError& error) {
  (void)application;
  (void)error;
}

void ApplicationDelegate::applicationDidReceiveRemoteNotificationFetchCompletionHandler(
    Application& application, const Json& userInfo, std::function<void(BackgroundFetchResult)> completion) {
  applicationDidReceiveRemoteNotification(application, userInfo);
  // The check matters because calling an empty `std::function` throws.
  if (completion) completion(BackgroundFetchResult::noData);
}

void ApplicationDelegate::applicationDidReceiveRemoteNotification(Application& application,
                                                                  const Json& userInfo) {
  (void)application;
  (void)userInfo;
}

// Built on first use and kept at one address until the program exits. References to it stay valid
// across `reset`, which swaps the contents and not the object.
Application& Application::shared() {
  static Application application;
  return application;
}

// Transitions, alerts, sheets, HUDs, script answers and cached responses live outside the
// Application object, so each is cleared by its own call; replacing the object alone would leave
// them behind.
void Application::reset() {
  detail::Transitions::reset();
  AlertView::dismissAllForReset();
  ActionSheet::dismissAllForReset();
  MessageHUD::reset();
  ProgressHUD::clearHistory();
  WebView::clearScriptAnswers();
  URLCache::shared().removeAllCachedResponses();
  // Windows and their controllers go after everything above no longer refers to them.
  Application fresh;
  // After the swap `fresh` holds the old delegate and windows and releases them on return.
  // Anything that asks for `shared()` while they are destroyed finds the new, empty application.
  std::swap(shared(), fresh);
}

// Two independent causes: the nested begin/end count, and a running transition. Balancing the
// calls does not end the second.
bool Application::isIgnoringInteractionEvents() const {
  return ignoringInteraction_ > 0 || isInTransition();
}

bool Application::isInTransition() const {
  return detail::Transitions::inFlight();
}

// Sorts pairs of entry and locked window, so no window can expire between the comparison and the
// copy. For example, levels 0, 1, 0 created in that order come out as first, third, second.
std::vector<std::shared_ptr<Window>> Application::windows() const {
  std::vector<std::pair<const WindowEntry*, std::shared_ptr<Window>>> alive;
  for (auto& entry : windows_) {
    if (auto w = entry.window.lock()) alive.emplace_back(&entry, w);
  }
  std::stable_sort(alive.begin(), alive.end(), [](const auto& a, const auto& b) {
    if (a.second->windowLevel() != b.second->windowLevel())
      return a.second->windowLevel() < b.second->windowLevel();
    return a.first->order < b.first->order;
  });
  std::vector<std::shared_ptr<Window>> result;
  for (auto& [entry, window] : alive) result.push_back(window);
  return result;
}

// Walks the back-to-front list in reverse, so the first match is the front-most.
std::shared_ptr<Window> Application::overlayWindow() const {
  auto all = windows();
  // A visible overlay window over the screens (a calculator's) would hide a message raised inside it.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if ((*it)->isHidden() || (*it)->windowLevel() >= Window::kLevelAlert) continue;
    if ((*it)->windowLevel() > Window::kLevelNormal) return *it;
    // The list is sorted by level, so once a visible window at or below normal level is reached,
    // nothing further back can be above it.
    break;
  }
  if (auto key = keyWindow(); key && !key->isHidden()) return key;
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (!(*it)->isHidden() && (*it)->windowLevel() == Window::kLevelNormal) return *it;
  }
  return nullptr;
}

namespace {
// As on the phone, what needs layout is laid out at the end of each turn of the main loop, so rows and
// the pictures they ask for come while the application runs, not when someone reads the screen.
void layOutAtEndOfTurns() {
  // Being static, the observer is installed once however many windows register. It looks up the
  // shared application on each turn, so it goes on working after `reset`.
  static base::LoopObserver observer = base::RunLoop::main().observeEndOfTurn([] {
    // `windows()` returns a separate list of owning pointers, so a layout that opens or closes
    // windows does not disturb this loop.
    for (const auto& window : Application::shared().windows()) {
      if (!window->isHidden()) window->layoutIfNeeded();
    }
  });
}
}  // namespace

// Safe to repeat: a window already listed keeps its entry and its order. Expired entries are
// pruned here, while `windows()` merely skips them.
void Application::registerWindow(const std::shared_ptr<Window>& window) {
  layOutAtEndOfTurns();
  std::erase_if(windows_, [](const WindowEntry& e) { return e.window.expired(); });
  for (auto& entry : windows_) {
    if (entry.window.lock() == window) return;
  }
  WindowEntry entry;
  entry.window = window;
  entry.order = nextWindowOrder_++;
  // The strong reference lets a visible window live with no other owner. Hidden windows are held
  // weakly and go when their owner lets go.
  if (!window->isHidden()) entry.keptWhileVisible = window;
  windows_.push_back(std::move(entry));
}

// Registers first, so a window whose first report is a visibility change has an entry to update.
// Showing it takes the strong reference and hiding it gives that up.
void Application::windowVisibilityChanged(const std::shared_ptr<Window>& window) {
  registerWindow(window);
  for (auto& entry : windows_) {
    if (entry.window.lock() == window) entry.keptWhileVisible = window->isHidden() ? nullptr : window;
  }
}

// Held weakly: being key does not keep a window alive, and `keyWindow()` gives null once it is
// gone.
void Application::setKeyWindow(const std::shared_ptr<Window>& window) {
  keyWindow_ = window;
}

// Schemes are compared exactly, letter case included, which is why the installed ones are stored
// in lower case.
bool Application::canOpenURL(const URL& url) const {
  static const char* kSchemes[] = {"tel", "telprompt", "sms", "mailto", "http", "https"};
  if (std::any_of(std::begin(kSchemes), std::end(kSchemes), [&](const char* s) { return url.scheme() == s; }))
    return true;
  return std::find(installedSchemes_.begin(), installedSchemes_.end(), url.scheme()) !=
         installedSchemes_.end();
}

// Only ASCII letters are folded, whatever the locale: "WeiXin" is stored as "weixin". The new list
// replaces the old one.
void Application::setInstalledApplicationSchemes(std::vector<std::string> schemes) {
  for (auto& scheme : schemes) {
    for (char& c : scheme) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  installedSchemes_ = std::move(schemes);
}

// An address is recorded even when no opener is set, and the result is true in that case too.
bool Application::openURL(const URL& url) {
  if (!canOpenURL(url)) return false;
  openedURLs_.push_back(url.absoluteString());
  if (otherApplicationOpener_) {
    // The other application opens after the call, as on the phone.
    base::RunLoop::main().post([opener = otherApplicationOpener_, url] { opener(url); });
  }
  return true;
}

// The settings are readable at once through `currentUserNotificationSettings`; only the callback
// waits. The delegate is looked up when the task runs, so one replaced in between gets the answer,
// and none is called if there is none by then.
void Application::registerUserNotificationSettings(const UserNotificationSettings& settings) {
  notificationSettings_ = settings;
  base::RunLoop::main().post([settings] {
    auto& app = Application::shared();
    if (auto d = app.delegate_) d->applicationDidRegisterUserNotificationSettings(app, settings);
  });
}

// The answer is fixed at the time of the call: the error and token are copied, so changing them
// before the task runs affects only later registrations. On success the registered flag is already
// true before the delegate hears of it.
void Application::registerForRemoteNotifications() {
  auto error = registrationError_;
  auto token = deviceToken_;
  if (!error) registeredForRemote_ = true;
  base::RunLoop::main().post([error, token] {
    auto& app = Application::shared();
    auto d = app.delegate_;
    if (!d) return;
    if (error) {
      d->applicationDidFailToRegisterForRemoteNotificationsWithError(app, *error);
    } else {
      d->applicationDidRegisterForRemoteNotificationsWithDeviceToken(app, token);
    }
  });
}

// Clears the error as well, because a stored error takes precedence over the token when
// registering.
void Application::setRemoteNotificationRegistrationResult(std::string deviceToken) {
  deviceToken_ = std::move(deviceToken);
  registrationError_.reset();
}

void Application::setRemoteNotificationRegistrationError(ApplicationError error) {
  registrationError_ = error;
}

bool Application::launchWithOptions(std::shared_ptr<ApplicationDelegate> delegate) {
  return launchWithOptions(std::move(delegate), Json::object());
}

// Returns the delegate's answer to the launch, or true without a delegate. A false answer does not
// stop the launch: the link is still delivered and the application still becomes active.
bool Application::launchWithOptions(std::shared_ptr<ApplicationDelegate> delegate, const Json& givenOptions) {
  // Options nested deeper than any real push or link are dropped before anything copies them.
  const bool bounded = base::jsonDepthWithin(givenOptions);
  if (!bounded) base::logWarning("launch options nested too deep were dropped");
  static const Json noOptions = Json::object();
  const Json& launchOptions = bounded ? givenOptions : noOptions;
  delegate_ = std::move(delegate);
  state_ = State::inactive;
  bool result = true;
  // The local pointer keeps the delegate alive even if a callback replaces it in the application.
  if (auto d = delegate_) {
    result = d->applicationDidFinishLaunchingWithOptions(*this, launchOptions);
    // A link that launched the application reaches its link callback after the launch.
    if (launchOptions.is_object()) {
      if (auto it = launchOptions.find(kLaunchOptionsURLKey); it != launchOptions.end() && it->is_string()) {
        // Text that does not parse as a URL is skipped. The link arrives with empty options, and
        // its result does not change what the launch returns.
        if (auto url = URL::URLWithString(it->get<std::string>()))
          d->applicationOpenURLOptions(*this, *url, Json::object());
      }
    }
  }
  becomeActive();
  return result;
}

// The delegate is told before the state changes, so inside the callback the application still
// counts as active.
void Application::resignActive() {
  if (state_ != State::active) return;
  if (auto d = delegate_) d->applicationWillResignActive(*this);
  state_ = State::inactive;
}

// From the background this passes through `enterForeground` first, so the delegate gets
// will-enter-foreground and then did-become-active. Here the state changes before the callback.
void Application::becomeActive() {
  if (state_ == State::active) return;
  if (state_ == State::background) enterForeground();
  state_ = State::active;
  if (auto d = delegate_) d->applicationDidBecomeActive(*this);
}

// An active application resigns first, giving will-resign-active and then did-enter-background; an
// inactive one gets only the second.
void Application::enterBackground() {
  if (state_ == State::background) return;
  resignActive();
  state_ = State::background;
  if (auto d = delegate_) d->applicationDidEnterBackground(*this);
}

// Ends in the inactive state; `becomeActive` has to follow to finish the return.
void Application::enterForeground() {
  if (state_ != State::background) return;
  if (auto d = delegate_) d->applicationWillEnterForeground(*this);
  state_ = State::inactive;
}

// Does nothing without a delegate, and leaves the application state as it is.
void Application::receiveRemoteNotification(const Json& userInfo) {
  // A payload nested deeper than any real push is refused before anything copies it.
  if (!base::jsonDepthWithin(userInfo)) {
    base::logWarning("a push nested too deep was dropped");
    return;
  }
  // Delegates call the completion unconditionally, so it is always a callable one.
  if (auto d = delegate_) {
    d->applicationDidReceiveRemoteNotificationFetchCompletionHandler(*this, userInfo,
                                                                     [](BackgroundFetchResult) {});
  }
}

// From the background the order is will-enter-foreground, the push while inactive, then
// did-become-active, so a delegate can tell a tapped push from one that arrives while active. If
// already active, it is delivered like any other push.
void Application::openRemoteNotification(const Json& userInfo) {
  if (state_ == State::active) return receiveRemoteNotification(userInfo);
  if (state_ == State::background) enterForeground();
  state_ = State::inactive;
  receiveRemoteNotification(userInfo);
  becomeActive();
}

// False without a delegate. An empty source leaves its key out of the options instead of storing
// an empty string.
bool Application::openURLFromApplication(const URL& url, const std::string& sourceApplication) {
  auto d = delegate_;
  if (!d) return false;
  Json options = Json::object();
  if (!sourceApplication.empty()) options[kOpenURLOptionsSourceApplicationKey] = sourceApplication;
  return d->applicationOpenURLOptions(*this, url, options);
}

}  // namespace ui
