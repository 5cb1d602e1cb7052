/*
 * Builds the password login screen, checks and encrypts what was typed, sends it and turns the
 * reply into a session. signClick copies the name, password and cipher into the sent fields before
 * the request leaves, and a successful reply stores those copies, not the current field texts. On
 * success another account's traces go first, then the user record is filled and published, and
 * loginSuccess stores the login, raises the login status, dismisses the screen and calls the
 * handler. isLoading_ goes up in startRequest and comes down in the reply callbacks; signClick
 * sends nothing while it is up.
 */
#include "user/LoginViewController.h"

#include "core/api/FieldEncryption.h"
#include "core/api/ServerAddress.h"
#include "core/api/ServerReply.h"
#include "core/session/AccountTraces.h"
#include "core/session/AppDefaultUtil.h"
#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "core/widgets/HudShortcuts.h"
#include "platform/base/Clock.h"
#include "platform/base/Text.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/focus/Accessibility.h"
#include "shell/LoginParameters.h"
#include "shell/ShellRouting.h"
#include "user/MemberProtocolViewController.h"
#include "user/RegistrationViewController.h"
#include "user/RetrievePasswordViewController.h"
#include "user/UserScreenKit.h"

namespace {

// The lower controls are chained through this: the input box spans y 45 to 136, so the login
// button starts at 151 and ends at 196, and both links start at 210.5.
double bottomOf(const std::shared_ptr<ui::View>& view) {
  return view->frame().maxY();
}

}  // namespace

// The screen has to be owned by a shared_ptr before its view loads, since the setup takes shared
// and weak references to the screen itself.
std::shared_ptr<LoginViewController> LoginViewController::create() {
  return ui::ViewController::make<LoginViewController>();
}

void LoginViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initNavigationBar();
  initContent();
}

void LoginViewController::initNavigationBar() {
  setTitle(kTitle);
  UserScreenKit::applyRedLook(*this);
  // The bar item belongs to this screen, so a strong capture would let the screen keep itself
  // alive through its own button.
  std::weak_ptr<LoginViewController> weak = sharedFromThisAs<LoginViewController>();
  navigationItem()->setLeftBarButtonItem(UserScreenKit::backItem(
      [weak](ui::BarButtonItem& item) {
        if (auto self = weak.lock()) self->butClick(item.tag());
      },
      kCloseTag));
}

void LoginViewController::initContent() {
  auto self = sharedFromThisAs<LoginViewController>();
  std::weak_ptr<LoginViewController> weak = self;
  auto root = view();
  const double w = root->bounds().width();
  const double h = root->bounds().height();
  auto& defaults = AppDefaultUtil::sharedInstance();

  UserScreenKit::addBackgroundControl(*root, [weak](ui::Control&) {
    if (auto screen = weak.lock()) screen->ControlAction();
  });

  // The height of 91 is the name row of 45, the separator of 1 and the password row of 45.
  backView_ = UserScreenKit::inputBox(ui::Rect(20, 45, w - 40, 91));
  root->addSubview(backView_);

  nameWindow_ = LoginWindowTextField::create(ui::Rect(0, 0, w - 40, 45));
  nameWindow_->setKeyboardType(ui::KeyboardType::numberPad);
  // A remembered login fills both fields, so a tap on the button may be enough; with nothing
  // remembered they start empty.
  nameWindow_->setText(defaults.getDefaultAccount().value_or(std::string()));
  nameWindow_->addTarget(self, &LoginViewController::changeValue, ui::ControlEvents::editingChanged);
  nameWindow_->setDelegate(self);
  nameWindow_->textWithleftImageRightImagePlaceName("zhanghao", std::nullopt, "手机号");
  backView_->addSubview(nameWindow_);

  backView_->addSubview(UserScreenKit::separator(ui::Rect(0, 45, w - 40, 1)));

  passWindow_ = LoginWindowTextField::create(ui::Rect(0, 46, w - 40, 45));
  passWindow_->setSecureTextEntry(true);
  passWindow_->setText(defaults.getDefaultUserNoPassword().value_or(std::string()));
  passWindow_->textWithleftImageRightImagePlaceName("mima", std::nullopt, "密码");
  passWindow_->setDelegate(self);
  backView_->addSubview(passWindow_);

  auto signButton =
      UserScreenKit::mainButton(ui::Rect(20, bottomOf(backView_) + 15, w - 40, 45), kLoginTitle);
  signButton->addTarget(self, &LoginViewController::signClick, ui::ControlEvents::touchUpInside);
  root->addSubview(signButton);

  auto registerButton = UserScreenKit::linkButton(ui::Rect(37, bottomOf(signButton) + 14.5, 140, 14), "注册",
                                                  ui::ContentHorizontalAlignment::left);
  registerButton->setTag(kRegisterTag);
  registerButton->addAction(
      [weak](ui::Control& sender) {
        if (auto screen = weak.lock()) screen->butClick(sender.tag());
      },
      ui::ControlEvents::touchUpInside);
  root->addSubview(registerButton);

  // Starting at w - 177 with a width of 140, the link ends at w - 37, which mirrors the register
  // link's left margin of 37.
  auto forgotButton = UserScreenKit::linkButton(ui::Rect(w - 177, bottomOf(signButton) + 14.5, 140, 14),
                                                "忘记密码?", ui::ContentHorizontalAlignment::right);
  forgotButton->addTarget(self, &LoginViewController::getBackPassword, ui::ControlEvents::touchUpInside);
  root->addSubview(forgotButton);

  // This link hangs from the bottom edge instead of the chain above: a view 568 high puts it at y
  // 478.
  agreePtlBtn_ = UserScreenKit::linkButton(ui::Rect(20, h - 90, w - 40, 14), UserScreenKit::kAgreementTitle,
                                           ui::ContentHorizontalAlignment::center);
  agreePtlBtn_->addTarget(self, &LoginViewController::agreePtlBtn1, ui::ControlEvents::touchUpInside);
  root->addSubview(agreePtlBtn_);
}

// Pushing registration, recovery or the agreement comes through here just as closing does, so a
// login still waiting for its reply is cancelled in those cases too.
void LoginViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  HudShortcuts::hideHUDForView(view());
  if (requestClient_) requestClient_->cancel();
}

void LoginViewController::signClick() {
  ControlAction();
  const std::string name = nameWindow_->text();
  const std::string password = passWindow_->text();
  if (name.empty()) {
    ui::MessageHUD::showErrorWithStatus(kNoAccount);
    return;
  }
  if (password.empty()) {
    ui::MessageHUD::showErrorWithStatus(kNoPassword);
    return;
  }
  // A second tap during a running login stops here, so the sent fields keep matching the request
  // on the wire.
  if (isLoading_) return;
  // When encryption fails nothing is sent, and the busy message and the sent fields have not been
  // touched yet.
  const auto cipher = encryptField(password);
  if (!cipher) {
    ui::MessageHUD::showErrorWithStatus(UserScreenKit::kEncryptionFailed);
    return;
  }
  HudShortcuts::showMessageToView(kBusyText, view());
  sentName_ = name;
  sentPassword_ = password;
  sentCipher_ = *cipher;
  // The client is made at the first valid attempt and reused for later ones, so its delegate is
  // set once.
  if (!requestClient_) {
    requestClient_ = NetWorkClient::create();
    requestClient_->setDelegate(sharedFromThisAs<LoginViewController>());
  }
  requestClient_->requestGetWithParameters(UserScreenKit::kServicesPath,
                                           LoginParameters::loginParametersWithNamePwd(name, *cipher));
}

void LoginViewController::butClick(int tag) {
  // The close handler may drop the last outside reference to this screen, for example by replacing
  // the window's root, and dismissViewController must still run on a living object.
  auto protector = shared_from_this();
  if (tag == kCloseTag) {
    // A close handler replaces the jump to the home tab; the dismissal follows in both cases.
    if (closeHandler_) {
      closeHandler_();
    } else {
      ShellRouting::showTabFrame(ShellRouting::kHomeTab);
    }
    dismissViewController(true);
  } else if (tag == kRegisterTag) {
    // Registration needs an enclosing navigation controller; a login presented without one ignores
    // the tap.
    if (auto navigation = navigationController())
      navigation->pushViewController(RegistrationViewController::create(), true);
  }
}

void LoginViewController::getBackPassword() {
  if (auto navigation = navigationController())
    navigation->pushViewController(RetrievePasswordViewController::create(), true);
}

void LoginViewController::agreePtlBtn1() {
  if (auto navigation = navigationController())
    navigation->pushViewController(MemberProtocolViewController::create(), true);
}

void LoginViewController::ControlAction() {
  UserScreenKit::resignTextInputsIn(*backView_);
}

// The password belongs to the account it was entered or remembered for, so an edit of the number,
// even by one digit, empties it.
void LoginViewController::changeValue() {
  passWindow_->setText("");
}

bool LoginViewController::textFieldShouldReturn(const std::shared_ptr<ui::TextField>& textField) {
  textField->resignFirstResponder();
  return true;
}

// Raising the flag here and not in signClick means that a tap turned back by an empty field or a
// failed encryption leaves it down.
void LoginViewController::startRequest() {
  isLoading_ = true;
}

void LoginViewController::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const Json& object) {
  auto protector = shared_from_this();
  HudShortcuts::hideHUDForView(view());
  auto& defaults = AppDefaultUtil::sharedInstance();
  if (ServerReply::isSuccess(object)) {
    const std::string id = base::textOf(object, "id");
    forgetAnotherAccount(id);
    auto record = std::make_shared<UserInfo>();
    record->setIsLogin("1");
    record->setUserId(id);
    fillRecordFromAnswer(*record, object);
    // The record is published before loginSuccess, which reads it back to choose the name it
    // announces.
    UserInfoHolder::setUserInfo(record);
    defaults.setDefaultUserId(id);
    loginSuccess();
    isLoading_ = false;
    return;
  }
  // A refused login also wipes the remembered one, so the next opening of this screen starts with
  // empty fields.
  UserInfoHolder::setUserInfo(nullptr);
  defaults.setDefaultUserNoPassword("");
  defaults.setDefaultUserId("");
  defaults.setDefaultAccount("");
  // With the user id and the record gone, a session left from an earlier login must end too.
  ZHttpService::instance().setIsLoginStatus(false);
  defaults.loginTimeoutTime(0);
  ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(object));
  isLoading_ = false;
}

void LoginViewController::forgetAnotherAccount(const std::string& userId) {
  // Before anything of the new session is stored: what goes is the last account's only.
  AccountTraces::accountLoggedIn(userId);
}

void LoginViewController::fillRecordFromAnswer(UserInfo& record, const Json& object) {
  using base::textOf;
  // Server paths are joined only where they cannot point at another host.
  record.setUserCreditRating(absoluteServerAddress(textOf(object, "creditRating")));
  record.setUserName(textOf(object, "username"));
  record.setUserImg(absoluteServerAddress(textOf(object, "headImg")));
  record.setUserLimit(textOf(object, "creditLimit"));
  record.setIsVipStatus(textOf(object, "vipStatus"));
  record.setReceive_corpus(textOf(object, "receive_corpus"));
  record.setAvailableBalance(textOf(object, "availableBalance"));
  record.setCreditScore(textOf(object, "creditScore"));
  auto& defaults = AppDefaultUtil::sharedInstance();
  // Any text other than "0" sets this mark, an empty one included.
  defaults.setAuditmaticStatu(textOf(object, "auditmaticStatu") != "0");
  // The mark needs at least eight characters: "12345678" sets it, "1234567" does not.
  defaults.setBankAccount(base::nsLength(textOf(object, "ipsAcctNo")) > 7);
  defaults.setDefaultUserAccound(textOf(object, "availableBalance"));
}

void LoginViewController::loginSuccess() {
  auto& defaults = AppDefaultUtil::sharedInstance();
  // The deadline is an absolute time in seconds: a login at 1000 is good until 4600.
  defaults.loginTimeoutTime(base::Clock::current().now() + kSessionSeconds);
  defaults.setDefaultAccount(sentName_);
  defaults.setDefaultUserNoPassword(sentPassword_);
  defaults.setDefaultUserPassword(sentCipher_);
  // The session holds before the screen closes: the screens under it appear during the closing and
  // must find the user logged in, to show it and to send their refreshes.
  ZHttpService::instance().setIsLoginStatus(true);
  // The screen beneath need not show who is in, and a reader would hear only where its focus lands: it is
  // told once, by the name the account tab shows (the number typed where the answer gave none).
  const auto record = UserInfoHolder::userInfo();
  const std::string name = record && !record->userName().empty() ? record->userName() : sentName_;
  ui::postAccessibilityAnnouncement(kLoggedIn + name);
  dismissViewController(true);
  // The handler runs last, when the login is stored and the status raised, so it can rely on both;
  // the lock screen uses it to close itself.
  if (loginHandler_) loginHandler_();
}

// Lowering the flag lets signClick send again, and the typed texts stay in the fields for another
// try.
void LoginViewController::httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>&,
                                                                      const std::shared_ptr<net::Task>&,
                                                                      const net::HttpError&) {
  HudShortcuts::hideHUDForView(view());
  isLoading_ = false;
}

void LoginViewController::networkError() {
  HudShortcuts::hideHUDForView(view());
  ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
  isLoading_ = false;
}
