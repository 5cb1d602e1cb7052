/*
 * Guards a remembered login with a drawn pattern. A match resets the miss count, plays a short
 * animation and sends the stored name and encrypted password again; the reply rebuilds the user
 * record and the screen closes. A miss raises a count that outlives the screen, and at the limit
 * the lock view goes dead and an alert leads to the password login. Skipping, a failed login and a
 * password login closed unused meet in endSession, which clears the session and installs a fresh
 * tab frame; ended_ lets that happen once.
 */
#include "user/OpenLockViewController.h"

#include <cstdio>

#include "core/api/ServerAddress.h"
#include "core/api/ServerReply.h"
#include "core/session/AppDefaultUtil.h"
#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "core/widgets/ColorTools.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Text.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/web/ImageViewWebCache.h"
#include "shell/LoginParameters.h"
#include "shell/PLVNavigationController.h"
#include "shell/RootTabBarViewController.h"
#include "user/GestureLockAttempts.h"
#include "user/LoginViewController.h"
#include "user/UserScreenKit.h"

std::shared_ptr<OpenLockViewController> OpenLockViewController::create() {
  return ui::ViewController::make<OpenLockViewController>();
}

// The buffer holds 63 bytes and the terminator; snprintf cuts a longer text instead of writing
// past the end.
std::string OpenLockViewController::triesLeftText(long triesLeft) {
  char text[64];
  std::snprintf(text, sizeof text, kTriesLeftFormat, triesLeft);
  return text;
}

void OpenLockViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  // The count must be read before the view is built, because initView ends by deciding from it
  // whether to start locked.
  initData();
  initView();
}

void OpenLockViewController::initData() {
  count_ = GestureLockAttempts::count();
}

void OpenLockViewController::initView() {
  auto self = sharedFromThisAs<OpenLockViewController>();
  auto root = view();
  const double w = root->frame().width();
  const double h = root->frame().height();
  root->setBackgroundColor(UserScreenKit::brandRed());
  auto& defaults = AppDefaultUtil::sharedInstance();

  // On a view 320 wide the picture starts at 122.5 and is centred on 160. The radius of 37.5 is
  // half its side, which together with clipping makes it a circle.
  headView_ = ui::ImageView::create(ui::Rect(w / 2 - 37.5, 45, 75, 75));
  headView_->layer().setCornerRadius(37.5);
  headView_->setClipsToBounds(true);
  headView_->setUserInteractionEnabled(false);
  const std::string address =
      absoluteServerAddress(defaults.getDefaultHeaderImageUrl().value_or(std::string()));
  // With no usable address the default picture is final; otherwise it stands in until the download
  // arrives.
  if (address.empty()) {
    headView_->setImage(ui::Image::named("default_head"));
  } else {
    ui::ImageViewWebCache::setImageWithURL(headView_, address, ui::Image::named("default_head"));
  }
  root->addSubview(headView_);

  nameLabel_ = ui::Label::create(ui::Rect(w / 2 - 80, 120, 160, 30));
  nameLabel_->setText(defaults.getDefaultAccount().value_or(std::string()));
  nameLabel_->setTextAlignment(ui::TextAlignment::center);
  nameLabel_->setFont(ui::Font::fontWithNameSize("Verdana-Bold", 15));
  nameLabel_->setTextColor(ui::Color::whiteColor());
  // The tag is how lockOut tells this label from the ones it removes.
  nameLabel_->setTag(kNameTag);
  root->addSubview(nameLabel_);

  auto plainButton = [](ui::Rect frame, const char* title) {
    auto button = ui::Button::create(frame);
    button->setTitleForState(std::string(title), ui::ControlState::normal);
    button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlState::normal);
    button->titleLabel()->setFont(ui::Font::systemFontOfSize(13));
    return button;
  };
  auto forget = plainButton(ui::Rect(15, h - 40, 100, 15), kForgetTitle);
  forget->addTarget(self, &OpenLockViewController::forgetBtnClick, ui::ControlEvents::touchUpInside);
  root->addSubview(forget);
  auto skip = plainButton(ui::Rect(w - 120, h - 40, 100, 15), kSkipTitle);
  skip->addTarget(self, &OpenLockViewController::otherBtnClick, ui::ControlEvents::touchUpInside);
  root->addSubview(skip);

  // Shifted up by 70, the lock view ends at h - 70, so it does not cover the two buttons that
  // start at h - 40.
  lockView_ = GestureLockView::create(ui::Rect(0, -70, root->bounds().width(), root->bounds().height()));
  lockView_->setNormalGestureNodeImage(ui::Image::named("gesture_node_normal"));
  lockView_->setSelectedGestureNodeImage(ui::Image::named("gesture_node_selected1"));
  lockView_->setLineColor(ui::Color::whiteColor().withAlpha(0.5));
  lockView_->setLineWidth(8);
  lockView_->setDelegate(self);
  // The insets push the nodes into the lower half. At 320 by 568 they are 314, 48, 30 and 48,
  // leaving a square of 224 by 224. At a height of 480 the smaller bottom inset of 10 and wider
  // sides of 53 leave 214 by 205.
  if (h == 480) {
    lockView_->setContentInsets({h / 2 + 25, 0.15 * w + 5, 10, 0.15 * w + 5});
  } else {
    lockView_->setContentInsets({h / 2 + 30, 0.15 * w, 30, 0.15 * w});
  }
  root->addSubview(lockView_);

  // Tries used up before the application went away stay used up.
  if (count_ >= GestureLockAttempts::kAllowed) {
    lockOut();
  } else if (count_ > 0) {
    showTriesLeft();
  }
}

void OpenLockViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // The cancellation can come back as a failure, which the failure callback recognises and
  // ignores.
  if (requestClient_) requestClient_->cancel();
}

void OpenLockViewController::gestureLockViewDidEndWithPasscode(GestureLockView&,
                                                               const std::string& passcode) {
  auto& defaults = AppDefaultUtil::sharedInstance();
  const auto stored = defaults.getGesturesPasswordWithAccount(defaults.getDefaultAccount());
  auto root = view();
  // Without a stored pattern nothing can match, so even an empty drawing counts as a miss.
  if (stored && !stored->empty() && passcode == *stored) {
    GestureLockAttempts::reset();
    nameLabel_->removeFromSuperview();
    lockView_->removeFromSuperview();
    // This is a copy of the list, so removing views from the root does not disturb the loop.
    const auto subviews = root->subviews();
    for (const auto& subview : subviews)
      if (std::dynamic_pointer_cast<ui::Label>(subview)) subview->removeFromSuperview();
    auto self = sharedFromThisAs<OpenLockViewController>();
    const ui::Point middle{root->frame().width() / 2, root->frame().height() / 2};
    // The completion holds a strong reference, so the screen lives until login has been called.
    ui::View::animate(
        kUnlockAnimation, [&] { headView_->setCenter(middle); }, [self](bool) { self->login(); });
    return;
  }
  ++count_;
  // The new count is stored before the screen reacts, so quitting the application right after a
  // miss does not win the try back.
  GestureLockAttempts::setCount(count_);
  // If kAllowed were 5, the fourth miss would show one try left and the fifth would lock the view.
  if (count_ >= GestureLockAttempts::kAllowed) {
    lockOut();
  } else {
    showTriesLeft();
  }
}

void OpenLockViewController::showTriesLeft() {
  auto root = view();
  const double w = root->frame().width();
  const long left = GestureLockAttempts::kAllowed - count_;
  auto label = ui::Label::create(ui::Rect(w / 2 - 90, 150, 180, 30));
  label->setText(triesLeftText(left));
  label->setTag(static_cast<int>(left));
  label->setTextAlignment(ui::TextAlignment::center);
  label->setFont(ui::Font::fontWithNameSize("Verdana-Bold", 15));
  label->setTextColor(ColorTools::colorWithHexString("#65a3e0"));
  // The new label is not in the root yet, so this sweep cannot remove it.
  const auto subviews = root->subviews();
  for (const auto& subview : subviews)
    if (std::dynamic_pointer_cast<ui::Label>(subview) && subview->tag() <= 4) subview->removeFromSuperview();
  root->addSubview(label);
  shakeAnimationForView(*label);
}

// Clears the tries label but keeps the account name, then stops the lock view from taking touches,
// so no further pattern can be drawn. The alert reports back to this screen, where its button
// opens the password login.
void OpenLockViewController::lockOut() {
  auto root = view();
  const auto subviews = root->subviews();
  for (const auto& subview : subviews)
    if (std::dynamic_pointer_cast<ui::Label>(subview) && subview->tag() != kNameTag)
      subview->removeFromSuperview();
  lockView_->setUserInteractionEnabled(false);
  ui::AlertView::create("提示", kLockedOutMessage, sharedFromThisAs<OpenLockViewController>(), "确定")
      ->show();
}

void OpenLockViewController::shakeAnimationForView(ui::View& view) {
  UserScreenKit::shake(view);
}

void OpenLockViewController::login() {
  // The skip button stays on screen during the unlock animation; if it was tapped meanwhile, the
  // session is over and no login may follow.
  if (ended_) return;
  auto& defaults = AppDefaultUtil::sharedInstance();
  const auto account = defaults.getDefaultAccount();
  const auto password = defaults.getDefaultUserPassword();
  // Nothing to log in with: the remembered login is gone, so is the session.
  if (!account || account->empty() || !password || password->empty()) {
    otherBtnClick();
    return;
  }
  if (!requestClient_) {
    requestClient_ = NetWorkClient::create();
    requestClient_->setDelegate(sharedFromThisAs<OpenLockViewController>());
  }
  // The stored password is the cipher that the password login sent, so it goes out as it is,
  // without another encryption.
  requestClient_->requestGetWithParameters(UserScreenKit::kServicesPath,
                                           LoginParameters::loginParametersWithNamePwd(*account, *password));
}

void OpenLockViewController::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const Json& object) {
  auto protector = shared_from_this();
  auto& defaults = AppDefaultUtil::sharedInstance();
  if (!ServerReply::isSuccess(object)) {
    UserInfoHolder::setUserInfo(nullptr);
    defaults.setDefaultUserNoPassword("");
    defaults.setDefaultAccount("");
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(object));
    // The delay leaves the server's message on screen for a while before the frame is replaced.
    failAfterDelay();
    return;
  }
  using base::textOf;
  auto record = std::make_shared<UserInfo>();
  // Server paths are joined only where they cannot point at another host.
  record->setUserCreditRating(absoluteServerAddress(textOf(object, "creditRating")));
  record->setUserName(textOf(object, "username"));
  record->setUserImg(absoluteServerAddress(textOf(object, "headImg")));
  record->setUserLimit(textOf(object, "creditLimit"));
  record->setIsVipStatus(textOf(object, "vipStatus"));
  record->setUserId(textOf(object, "id"));
  record->setIsLogin("1");
  record->setReceive_corpus(textOf(object, "receive_corpus"));
  record->setAvailableBalance(textOf(object, "availableBalance"));
  record->setCreditScore(textOf(object, "creditScore"));
  defaults.setAuditmaticStatu(textOf(object, "auditmaticStatu") != "0");
  // Eight characters or more set the mark; seven or fewer clear it.
  defaults.setBankAccount(base::nsLength(textOf(object, "ipsAcctNo")) > 7);
  defaults.setDefaultUserAccound(textOf(object, "availableBalance"));
  UserInfoHolder::setUserInfo(record);
  // Posted after the record is in place, so an observer that reads the user from the holder finds
  // the new one.
  base::NotificationCenter::defaultCenter().post(kUpdateNotification, nullptr, textOf(object, "username"));
  loginSuccess();
}

void OpenLockViewController::httpResponseFailureDataTaskDidFailWithError(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const net::HttpError& error) {
  // Leaving for the password login stops the re-login; that is no failure to end the session over.
  if (error.isCancelled()) return;
  otherBtnClick();
}

void OpenLockViewController::networkError() {
  ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
  failAfterDelay();
}

void OpenLockViewController::failAfterDelay() {
  auto self = sharedFromThisAs<OpenLockViewController>();
  // The strong capture keeps the screen alive until the timer fires. If the user has skipped in
  // the meantime, endSession finds ended_ raised and does nothing.
  base::RunLoop::main().after(kFailureDelay, [self] { self->otherBtnClick(); });
}

void OpenLockViewController::loginSuccess() {
  dismissViewController(true);
}

void OpenLockViewController::otherBtnClick() {
  endSession(/*forgetPlainPassword=*/false);
}

void OpenLockViewController::endSession(bool forgetPlainPassword) {
  if (ended_) return;
  // Raised before the work starts, so a call that arrives during the notification or the change of
  // frame returns at once.
  ended_ = true;
  // Replacing the window's root can release the last reference to this screen while the method is
  // still running.
  auto protector = shared_from_this();
  auto& defaults = AppDefaultUtil::sharedInstance();
  defaults.removeGesturesPasswordWithAccount(defaults.getDefaultAccount());
  GestureLockAttempts::reset();
  if (forgetPlainPassword) defaults.setDefaultUserNoPassword("");
  defaults.setDefaultAccount("");
  defaults.setDefaultUserPassword("");
  defaults.setDefaultHeaderImageUrl("");
  defaults.setDefaultUserId(std::nullopt);
  ZHttpService::instance().setIsLoginStatus(false);
  UserInfoHolder::setUserInfo(nullptr);
  // Observers are told only after the login status and the record are cleared; unlike the post
  // after a login, this one carries no name.
  base::NotificationCenter::defaultCenter().post(kUpdateNotification);
  installFreshFrame();
}

// Puts a new tab frame at the window's root, in place of this screen and the frame it covered.
// Without a key window only the status bar changes, though the session has been cleared by then.
void OpenLockViewController::installFreshFrame() {
  auto& application = ui::Application::shared();
  application.setStatusBarStyle(ui::Application::StatusBarStyle::lightContent);
  application.setStatusBarHidden(false);
  auto window = application.keyWindow();
  if (!window) return;
  auto navigation = PLVNavigationController::initWithRootViewController(RootTabBarViewController::create());
  navigation->setNavigationBarHidden(true);
  window->setRootViewController(navigation);
}

void OpenLockViewController::forgetBtnClick() {
  // The handlers live in the login screen and may outlast this one, so they hold it weakly.
  std::weak_ptr<OpenLockViewController> weak = sharedFromThisAs<OpenLockViewController>();
  auto login = LoginViewController::create();
  // Closing that login without logging in must not leave the remembered session usable.
  login->setCloseHandler([weak] {
    if (auto self = weak.lock()) self->otherBtnClick();
  });
  // A password login proves the user as a pattern does: the lock has done its work.
  login->setLoginHandler([weak] {
    // The count is reset before the weak reference is tried, so the misses are forgotten even if
    // the lock screen is already gone.
    GestureLockAttempts::reset();
    if (auto self = weak.lock()) self->loginSuccess();
  });
  // The login gets its own navigation controller because its registration, recovery and agreement
  // links push onto one and do nothing without it.
  presentViewController(ui::NavigationController::initWithRootViewController(login), true);
}

void OpenLockViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
  // Index 0 is the alert's single button, so confirming the lockout leads to the same login as the
  // forgotten-pattern button.
  if (buttonIndex == 0) forgetBtnClick();
}
