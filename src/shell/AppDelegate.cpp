/*
 * Brings up the window and the services at launch, then turns pushes and links into screens and
 * renews a lost login in the background. Payloads come from the launch options, the arrival
 * callback or the alert and are opened by routePayload, links by routeLink; both present over the
 * top-most screen. info_ keeps the payload of the launch or of the alert last shown, and the
 * launch flags decide whether an arriving push goes to the tab frame or is routed at once. The
 * hooks are installed before the root view is built, because the guide's end and the frame's
 * pushes come back through them. A login-again notification sends the stored account and password,
 * and an accepted reply replaces the user record.
 */
#include "shell/AppDelegate.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "core/api/ServerReply.h"
#include "core/session/AccountTraces.h"
#include "core/session/AppDefaultUtil.h"
#include "core/session/ZHttpService.h"
#include "platform/base/BuildSettings.h"
#include "platform/base/RunLoop.h"
#include "platform/base/value.h"
#include "platform/net/Reachability.h"
#include "platform/services/PushService.h"
#include "platform/services/ShareService.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "shell/AdViewController.h"
#include "shell/ExplainWebVCtr.h"
#include "shell/GuideViewController.h"
#include "shell/LoginParameters.h"
#include "shell/PLVNavigationController.h"
#include "shell/RootTabBarViewController.h"
#include "shell/ScreenFactory.h"
#include "shell/ShellRouting.h"

namespace {

// `link` begins with `prefix`, the scheme compared without regard to case as schemes are, the rest
// exactly.
bool linkStartsWith(std::string_view link, std::string_view prefix) {
  if (link.size() < prefix.size()) return false;
  const std::size_t schemeEnd = prefix.find("://");
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = link[i];
    char b = prefix[i];
    if (i < schemeEnd) {
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
      if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    }
    if (a != b) return false;
  }
  return true;
}

// A payload value read as an integer: a whole number, or a text made only of one.
std::optional<long long> integerOf(const Json& payload, const char* key) {
  if (!payload.is_object()) return std::nullopt;
  auto it = payload.find(key);
  if (it == payload.end()) return std::nullopt;
  // Numbers out of range (1e19, ±1e308) saturate instead of overflowing.
  if (it->is_number()) return base::integerValue(*it);
  if (!it->is_string()) return std::nullopt;
  const auto& text = it->get_ref<const std::string&>();
  long long value = 0;
  // The number must fill the whole text: "12" gives 12, while "12a", " 12" and "+12" give nothing.
  // A text too large for long long gives nothing either, unlike a number, which saturates.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// A text comes back without quotes and anything else but null as its JSON, so 0 and "0" both read
// "0"; the login reply's check counts on that.
std::string textOf(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}

// A null screen or a missing key window makes this do nothing, so callers pass on what the factory
// returns without testing it.
void presentInNewNavigation(const std::shared_ptr<ui::ViewController>& screen) {
  auto top = AppDelegate::topPresentedViewController();
  if (!top || !screen) return;
  top->presentViewController(ui::NavigationController::initWithRootViewController(screen), true);
}

// The repayment records are behind the login.
void presentRepaymentRecords() {
  // While logged out the login is presented in their place, and the records are not opened by this
  // call afterwards.
  presentInNewNavigation(ScreenFactory::make(
      ZHttpService::isNotLogin() ? ScreenFactory::Screen::login : ScreenFactory::Screen::repaymentRecords));
}

// The pieces of a link between its "$$" marks.
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// There is at least one piece, the whole link when it has no mark. "a$$b$$c" gives "a", "b" and
// "c", and a mark at the very end gives an empty last piece.
std::vector<std::string> piecesOf(const std::string& link) {
  std::vector<std::string> pieces;
  std::size_t from = 0;
  while (true) {
    auto at = link.find("$$", from);
    pieces.push_back(link.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 2;
  }
  return pieces;
}

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::shared() {
  // Null when the application has no delegate or one of another type.
  return std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate());
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application& application,
                                                           const Json& launchOptions) {
  setUserInfo(std::make_shared<UserInfo>());
  isLaunchedByNotification_ = false;
  launchPushPosted_ = false;
  // An empty object has no "type", so routing it before any push has come does nothing.
  info_ = Json::object();
  application.setStatusBarStyle(ui::Application::StatusBarStyle::lightContent);
  window_ = ui::Window::create();
  window_->makeKeyAndVisible();

  installHooks();
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  loginAgainObserver_ = base::NotificationCenter::defaultCenter().observe(kLoginAgainNotification,
                                                                          [weak](const base::Notification&) {
                                                                            if (auto self = weak.lock())
                                                                              self->loginAgain();
                                                                          });

  const auto& settings = base::BuildSettings::current();
  services::ShareRegistration share;
  share.wechatAppId = settings.wechatAppId;
  share.wechatAppSecret = settings.wechatAppSecret;
  share.qqAppId = settings.qqAppId;
  share.appKey = settings.shareAppKey;
  share.qqAppKey = settings.qqAppKey;
  share.qqAuthType = services::QQAuthType::both;
  services::ShareService::shared().registerApp(share);

  net::Reachability::shared().start(settings.reachabilityHost);

  ui::UserNotificationSettings notificationSettings;
  notificationSettings.types =
      ui::UserNotificationType::badge | ui::UserNotificationType::sound | ui::UserNotificationType::alert;
  application.registerUserNotificationSettings(notificationSettings);

  auto& push = services::PushService::shared();
  push.registerWithLaunchOptions(launchOptions, settings.pushApiKey, services::PushMode::production, true);
  if (launchOptions.is_object()) {
    auto it = launchOptions.find(ui::kLaunchOptionsRemoteNotificationKey);
    if (it != launchOptions.end() && it->is_object()) {
      // Only an object counts as a launching push. It is kept so that the arrival callback can
      // recognise the same payload if it is delivered again.
      info_ = *it;
      push.handleNotification(*it);
      isLaunchedByNotification_ = true;
    }
  }
  application.setApplicationIconBadgeNumber(0);
  startRootView();
  // This platform does not hand the launching push to the arrival callback, so the new frame hears it
  // here, while the application is still inactive, as it would from that callback.
  if (isLaunchedByNotification_) {
    launchPushPosted_ = true;
    base::NotificationCenter::defaultCenter().post(RootTabBarViewController::kTongzhiNotification, nullptr,
                                                   {}, info_);
  }
  return true;
}

// The hooks are not tied to this object's lifetime, so they hold it weakly and do nothing once it
// is gone. The push router needs no object, as routePayload is static.
void AppDelegate::installHooks() {
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  ShellRouting::installTabFrame = [weak](int tab) {
    if (auto self = weak.lock()) self->showTabFrame(tab);
  };
  ShellRouting::gotoInvestView = [weak] {
    if (auto self = weak.lock()) self->gotoInvestView();
  };
  // The guide gives way to the same root that later launches start with: the tab frame inside a
  // navigation controller whose bar is hidden.
  GuideViewController::onFinish = [weak] {
    auto self = weak.lock();
    if (!self || !self->window_) return;
    auto navigation = PLVNavigationController::initWithRootViewController(RootTabBarViewController::create());
    navigation->setNavigationBarHidden(true);
    self->window_->setRootViewController(navigation);
  };
  RootTabBarViewController::setPushRouter(
      [](RootTabBarViewController&, const Json& payload) { AppDelegate::routePayload(payload); });
}

void AppDelegate::startRootView() {
  auto& defaults = AppDefaultUtil::sharedInstance();
  // True means the guide has already been shown. The first run reads false, shows the guide and
  // stores true; a run that reads true goes straight to the tab frame.
  if (defaults.isFirstLancher()) {
    auto navigation = PLVNavigationController::initWithRootViewController(RootTabBarViewController::create());
    navigation->setNavigationBarHidden(true);
    window_->setRootViewController(navigation);
  } else {
    // Marked when shown, so a run that ends inside the guide is not asked again.
    defaults.setFirstLancher(true);
    defaults.setRemeberUser(true);
    window_->setRootViewController(GuideViewController::create());
  }
  window_->makeKeyAndVisible();
}

// The frame is built anew and replaces the whole root, so nothing of the former tabs' state is
// carried over. Here it is the root itself, without the navigation controller used at launch.
void AppDelegate::showTabFrame(int tab) {
  if (!window_) return;
  auto tabBar = RootTabBarViewController::create();
  tabBar->setSelectedIndex(tab);
  window_->setRootViewController(tabBar);
}

void AppDelegate::gotoHomeView() {
  showTabFrame(ShellRouting::kHomeTab);
}

void AppDelegate::gotoInvestView() {
  showTabFrame(ShellRouting::kInvestTab);
}

void AppDelegate::applicationDidBecomeActive(ui::Application&) {
  // Ends the launch phase: from now on a push that arrives while the application is inactive is
  // routed directly and not posted to the frame. Clearing the count gives the silent logins a new
  // round of tries.
  isLaunchedByNotification_ = false;
  silentReLoginsInARow_ = 0;
}

void AppDelegate::applicationDidEnterBackground(ui::Application& application) {
  auto& defaults = AppDefaultUtil::sharedInstance();
  // The lock needs a stored account, its password and a gesture pattern for that account; if one
  // is missing or empty, the application goes to the background unlocked.
  const auto account = defaults.getDefaultAccount();
  const auto password = defaults.getDefaultUserPassword();
  if (!account || account->empty() || !password || password->empty()) return;
  const auto pattern = defaults.getGesturesPasswordWithAccount(*account);
  if (!pattern || pattern->empty() || !window_ || !window_->rootViewController()) return;
  application.setStatusBarStyle(ui::Application::StatusBarStyle::lightContent);
  application.setStatusBarHidden(false);
  // A lock still on screen from an earlier trip to the background stays; a screen presented over the
  // root (a login, a money page) must not keep the lock away, so it goes over the top-most one.
  if (openLockView_ && openLockView_->isViewLoaded() && openLockView_->view()->window()) return;
  auto presenter = window_->rootViewController();
  while (presenter->presentedViewController()) presenter = presenter->presentedViewController();
  // Kept in a member so that the next trip to the background can tell whether this lock is still
  // on screen.
  openLockView_ = ScreenFactory::make(ScreenFactory::Screen::unlock);
  presenter->presentViewController(ui::NavigationController::initWithRootViewController(openLockView_), true);
}

void AppDelegate::applicationDidRegisterUserNotificationSettings(ui::Application& application,
                                                                 const ui::UserNotificationSettings&) {
  // Second step of the push registration: launch registers the settings, this asks for remote
  // notifications, and the device token arrives in the next callback.
  application.registerForRemoteNotifications();
}

void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    ui::Application&, const std::string& deviceToken) {
  auto& push = services::PushService::shared();
  push.registerDeviceToken(deviceToken);
  // The token is handed over before the binding is asked for, and the tag is set only when the
  // binding brings a result.
  push.bindChannelWithCompleteHandler([](const std::optional<Json>& result) {
    if (result) services::PushService::shared().setTag("Mytag");
  });
}

void AppDelegate::loginAgain() {
  auto& defaults = AppDefaultUtil::sharedInstance();
  auto account = defaults.getDefaultAccount();
  auto password = defaults.getDefaultUserPassword();
  if (!account || account->empty() || !password || password->empty()) return;
  // The count rises with each request and goes back to zero on an accepted reply or when the
  // application becomes active. Without the limit, a server that answers each login with another
  // demand to log in would keep this going without end.
  if (silentReLoginsInARow_ >= kMaxSilentReLogins) return;
  ++silentReLoginsInARow_;

  const auto parameters = LoginParameters::loginParametersWithNamePwd(*account, *password);
  // One client is made at the first need and serves the later logins too. It is given a weak
  // pointer to this object as its delegate.
  if (!requestClient2_) {
    requestClient2_ = NetWorkClient::create();
    requestClient2_->setDelegate(weak_from_this());
  }
  requestClient2_->requestGetWithParameters("/app/services", parameters);
}

void AppDelegate::httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>&,
                                                                  const std::shared_ptr<net::Task>&,
                                                                  const Json& object) {
  // A missing "opt" compares unequal to 1001 and is refused. The object test must come before
  // value(), which throws on other JSON types. "error" may be 0 or "0", but a missing one reads as
  // empty and is refused.
  if (integerOf(object, "opt") != 1001 || !object.is_object() ||
      textOf(object.value("error", Json())) != "0") {
    return;
  }
  silentReLoginsInARow_ = 0;
  const auto id = textOf(object.value("id", Json()));
  // The stored login may be another account's than the traces on the device (one just registered).
  AccountTraces::accountLoggedIn(id);
  auto record = std::make_shared<UserInfo>();
  record->setIsLogin("1");
  record->setUserId(id);
  setUserInfo(record);
  AppDefaultUtil::sharedInstance().setDefaultUserId(id);
}

void AppDelegate::networkError() {
  ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
}

void AppDelegate::applicationDidReceiveRemoteNotificationFetchCompletionHandler(
    ui::Application& application, const Json& userInfo,
    std::function<void(ui::BackgroundFetchResult)> completion) {
  // While inactive, a push goes to the tab frame during launch and straight to its screen later.
  // In the other states the payload is kept and the user is asked first.
  if (application.applicationState() == ui::Application::State::inactive) {
    if (isLaunchedByNotification_) {
      // The launching push was already handed to the frame at launch.
      if (launchPushPosted_ && userInfo == info_) {
        // Cleared at the first match, so one repeat of the launching push is dropped and a later
        // push with equal content is still posted.
        launchPushPosted_ = false;
      } else {
        base::NotificationCenter::defaultCenter().post(RootTabBarViewController::kTongzhiNotification,
                                                       nullptr, {}, userInfo);
      }
    } else {
      routePayload(userInfo);
    }
  } else {
    // A payload that is not an object becomes an empty one, so the lookups below and the later
    // routing find nothing to act on.
    info_ = userInfo.is_object() ? userInfo : Json::object();
    std::string message;
    if (info_.contains("aps") && info_["aps"].is_object())
      message = textOf(info_["aps"].value("alert", Json()));
    ui::AlertView::create(kPushAlertTitle, message, weak_from_this(), "取消", {"确定"})->show();
  }
  // Reached on each path, also when nothing was opened, because the system waits for this call.
  if (completion) completion(ui::BackgroundFetchResult::newData);
}

void AppDelegate::alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
  // Index 0 is the cancel button, so only the confirming one leads on. The delegate is held
  // weakly, as it may be gone when the delay ends.
  if (buttonIndex == 0) return;
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  base::RunLoop::main().after(kAlertRoutingDelay, [weak] {
    if (auto self = weak.lock()) self->tiaozhuan();
  });
}

void AppDelegate::tiaozhuan() {
  // info_ is read when the delay has passed, not when the button is pressed, so the payload stored
  // last is the one opened.
  routePayload(info_);
}

void AppDelegate::alreadyRepayMoneyAction() {
  presentRepaymentRecords();
}

// Follows the chain of presented screens from the key window's root to the one that presents
// nothing itself. Null when there is no key window or it has no root.
std::shared_ptr<ui::ViewController> AppDelegate::topPresentedViewController() {
  auto window = ui::Application::shared().keyWindow();
  if (!window) return nullptr;
  auto top = window->rootViewController();
  while (top && top->presentedViewController()) top = top->presentedViewController();
  return top;
}

// "type" picks the screen, and both it and "id" may be numbers or texts: {"type":"1","id":"25"}
// opens article 25. Types 1 and 2 need an id above zero, type 3 needs none, and a missing or other
// type does nothing.
void AppDelegate::routePayload(const Json& payload) {
  const auto type = integerOf(payload, "type");
  if (!type) return;
  switch (*type) {
    case 1: {
      // The article is the one the message names; without a usable id there is nothing to open.
      const auto id = integerOf(payload, "id");
      if (!id || *id <= 0) return;
      auto screen = ui::ViewController::make<ExplainWebVCtr>();
      screen->setTitleName(kArticleTitle);
      screen->setID(std::to_string(*id));
      presentInNewNavigation(screen);
      return;
    }
    case 2: {
      const auto id = integerOf(payload, "id");
      if (!id || *id <= 0) return;
      presentInNewNavigation(
          ScreenFactory::make(ScreenFactory::Screen::pushedFinancialDetail, Json{{"id", *id}}));
      return;
    }
    case 3:
      presentRepaymentRecords();
      return;
    default:
      return;
  }
}

// Acts on the text between the first and second "$$" and ignores what follows. For a redemption
// link the piece "12345" gives tubId "12" and userId "345", and a piece of just two digits leaves
// userId empty. The piece is checked before the login, so a malformed link does not bring up the
// login screen either.
void AppDelegate::routeLink(const std::string& link) {
  if (linkStartsWith(link, kRedemptionCodePrefix)) {
    const auto pieces = piecesOf(link);
    // The item's id is the piece's first two characters, and ids are numbers: anything else does nothing.
    if (pieces.size() < 2 || pieces[1].size() < 2 || !isDigit(pieces[1][0]) || !isDigit(pieces[1][1])) return;
    if (ZHttpService::isNotLogin()) {
      presentInNewNavigation(ScreenFactory::make(ScreenFactory::Screen::login));
      return;
    }
    presentInNewNavigation(ScreenFactory::make(
        ScreenFactory::Screen::redemptionCode,
        Json{{"tubId", pieces[1].substr(0, 2)}, {"userId", pieces[1].substr(2)}, {"typeId", "1"}}));
  } else if (linkStartsWith(link, kReferrerPrefix)) {
    // Registration opens without asking whether someone is logged in; only an empty or missing
    // piece stops it.
    const auto pieces = piecesOf(link);
    if (pieces.size() < 2 || pieces[1].empty()) return;
    presentInNewNavigation(
        ScreenFactory::make(ScreenFactory::Screen::registration, Json{{"dddd", 1}, {"stringID", pieces[1]}}));
  }
}

// Reports the link as handled even when routeLink finds nothing to open, as does the other open
// callback.
bool AppDelegate::applicationOpenURLOptions(ui::Application&, const ui::URL& url, const Json&) {
  routeLink(url.absoluteString());
  return true;
}

bool AppDelegate::applicationOpenURLSourceApplicationAnnotation(ui::Application&, const ui::URL& url,
                                                                const std::string&, const Json&) {
  routeLink(url.absoluteString());
  return true;
}
