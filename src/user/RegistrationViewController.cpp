/*
 * Builds the sign-up form and runs it as a chain of three requests: the SMS code, the
 * registration, and the login that follows an accepted registration. Each step has its own client,
 * and the one success callback tells the replies apart by comparing client pointers. Phone,
 * password and cipher wait in members between the steps, because the fields can change while a
 * request runs. The register button is off while the registration and the login are under way. The
 * layout uses fixed frames, so folding the referrer row moves the views below it by hand.
 */
#include "user/RegistrationViewController.h"

#include "core/api/FieldEncryption.h"
#include "core/api/NSStringTarvo.h"
#include "core/api/ServerReply.h"
#include "core/session/AppDefaultUtil.h"
#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "core/widgets/HudShortcuts.h"
#include "core/widgets/PictureButtonLabels.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "shell/LoginParameters.h"
#include "user/LoginViewController.h"
#include "user/MemberProtocolViewController.h"
#include "user/RetrievePasswordViewController.h"
#include "user/SmsCountdown.h"
#include "user/UserScreenKit.h"
#include "user/registerSuccessViewController.h"

namespace {

constexpr double kRowHeight = 45;
// Four rows and the three separators between them: 4 × 45 + 3 = 183.
constexpr double kOpenBoxHeight = 183;
// Three rows and two separators, 3 × 45 + 2 = 137, so the box ends where the third separator and
// the referrer row begin.
constexpr double kClosedBoxHeight = 137;

// Changes a copy of the frame; the view moves only when the copy is set back.
void moveBy(const std::shared_ptr<ui::View>& view, double dy) {
  auto frame = view->frame();
  frame.origin.y += dy;
  view->setFrame(frame);
}

void setHeight(const std::shared_ptr<ui::View>& view, double height) {
  auto frame = view->frame();
  frame.size.height = height;
  view->setFrame(frame);
}

}  // namespace

std::shared_ptr<RegistrationViewController> RegistrationViewController::create() {
  return ui::ViewController::make<RegistrationViewController>();
}

void RegistrationViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initNavigationBar();
  initContent();
  // The screen owns both observers, so their handlers hold it weakly; a strong capture would keep
  // it alive for good. They are registered after initContent because they use passWindow_ and
  // refereeText_ without a null check.
  std::weak_ptr<RegistrationViewController> weak = sharedFromThisAs<RegistrationViewController>();
  auto& center = base::NotificationCenter::defaultCenter();
  keyboardShowObserver_ =
      center.observe("UIKeyboardWillShowNotification", [weak](const base::Notification& notification) {
        if (auto self = weak.lock()) self->keyboardWillShow(notification);
      });
  keyboardHideObserver_ =
      center.observe("UIKeyboardWillHideNotification", [weak](const base::Notification& notification) {
        if (auto self = weak.lock()) self->keyboardWillHide(notification);
      });
}

void RegistrationViewController::initNavigationBar() {
  setTitle(kTitle);
  UserScreenKit::applyRedLook(*this);
  std::weak_ptr<RegistrationViewController> weak = sharedFromThisAs<RegistrationViewController>();
  navigationItem()->setLeftBarButtonItem(UserScreenKit::backItem([weak](ui::BarButtonItem&) {
    if (auto self = weak.lock()) self->backClick();
  }));
}

void RegistrationViewController::initContent() {
  auto self = sharedFromThisAs<RegistrationViewController>();
  std::weak_ptr<RegistrationViewController> weak = self;
  auto root = view();
  const double w = root->bounds().width();
  const double h = root->bounds().height();
  const double boxWidth = w - 40;

  UserScreenKit::addBackgroundControl(*root, [weak](ui::Control&) {
    if (auto screen = weak.lock()) screen->ControlAction();
  });

  backView_ = UserScreenKit::inputBox(ui::Rect(20, 31.5, boxWidth, kOpenBoxHeight));
  root->addSubview(backView_);

  phoneWindow_ = LoginWindowTextField::create(ui::Rect(0, 0, boxWidth, kRowHeight));
  phoneWindow_->textWithleftImageRightImagePlaceName("zhanghao", std::nullopt, "手机号");
  phoneWindow_->setKeyboardType(ui::KeyboardType::phonePad);
  phoneWindow_->setDelegate(self);
  backView_->addSubview(phoneWindow_);
  backView_->addSubview(UserScreenKit::separator(ui::Rect(0, 45, boxWidth, 1)));

  // On a view 320 points wide boxWidth is 280 and codeWidth about 173.1, which leaves the button
  // about 106.9 points up to the right edge of the box.
  const double codeWidth = boxWidth * 20 / 29 - 20;
  verificationWindow_ = ui::TextField::create(ui::Rect(20, 46, codeWidth, kRowHeight));
  verificationWindow_->setPlaceholder("请输入手机验证码");
  verificationWindow_->setFont(ui::Font::boldSystemFontOfSize(18));
  verificationWindow_->setKeyboardType(ui::KeyboardType::numberPad);
  verificationWindow_->setDelegate(self);
  backView_->addSubview(verificationWindow_);

  verificationBtn_ = ui::Button::create(ui::Rect(codeWidth, 46, boxWidth - codeWidth, kRowHeight));
  verificationBtn_->setBackgroundColor(ui::Color::rgb255(249, 121, 55));
  verificationBtn_->setTitleForState(kCodeTitle, ui::ControlState::normal);
  verificationBtn_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlState::normal);
  verificationBtn_->titleLabel()->setFont(ui::Font::fontWithNameSize("Arial-BoldMT", 12));
  verificationBtn_->addTarget(self, &RegistrationViewController::verificationClick,
                              ui::ControlEvents::touchUpInside);
  backView_->addSubview(verificationBtn_);
  backView_->addSubview(UserScreenKit::separator(ui::Rect(0, 91, boxWidth, 1)));

  passWindow_ = LoginWindowTextField::create(ui::Rect(0, 92, boxWidth, kRowHeight));
  passWindow_->textWithleftImageRightImagePlaceName("mima", "conceal", "密码");
  passWindow_->setDelegate(self);
  // This second delegate receives the picture button's rightButtonaddTarget, while setDelegate
  // covers the text field's own events such as the return key.
  passWindow_->setDelegate1(self);
  passWindow_->setSecureTextEntry(true);
  // True stands for a hidden password and has to agree with the secure entry set just above, since
  // rightButtonaddTarget derives the next state from it.
  isSee_ = true;
  seeBtn_ = passWindow_->rightImage();
  seeBtn_->setAccessibilityLabel(PictureButtonLabels::kShowPassword);
  backView_->addSubview(passWindow_);
  backView_->addSubview(UserScreenKit::separator(ui::Rect(0, 137, boxWidth, 1)));

  refereeText_ = ui::TextField::create(ui::Rect(20, 138, w - 60, kRowHeight));
  refereeText_->setPlaceholder(kRefereePlaceholder);
  refereeText_->setKeyboardType(ui::KeyboardType::numberPad);
  refereeText_->setFont(ui::Font::boldSystemFontOfSize(18));
  refereeText_->setClearButtonMode(ui::TextFieldViewMode::whileEditing);
  refereeText_->setDelegate(self);
  // The code is read only here, so setStringID has no effect on the field once the view has
  // loaded. An absent value leaves the field open for typing.
  if (stringID_) {
    refereeText_->setText(*stringID_);
    refereeText_->setEnabled(false);
  }
  backView_->addSubview(refereeText_);

  // Everything below hangs on the bottom edge of the box: 31.5 + 183 = 214.5 puts this button at
  // 229.5, the two links at 229.5 + 45 + 14.5 = 289, and the centre of the referrer toggle at 289
  // + 14 + 22 = 325.
  signBtn_ =
      UserScreenKit::mainButton(ui::Rect(20, backView_->frame().maxY() + 15, boxWidth, 45), kRegisterTitle);
  signBtn_->addTarget(self, &RegistrationViewController::CompleteClick1, ui::ControlEvents::touchUpInside);
  root->addSubview(signBtn_);

  registerBtn_ = UserScreenKit::linkButton(ui::Rect(37, signBtn_->frame().maxY() + 14.5, 140, 14),
                                           "忘记密码?", ui::ContentHorizontalAlignment::left);
  registerBtn_->setTag(2);
  registerBtn_->addTarget(self, &RegistrationViewController::foundPassWord, ui::ControlEvents::touchUpInside);
  root->addSubview(registerBtn_);

  // w - 177 is w - 37 - 140, so this link keeps the same 37 points from the right edge as the
  // other one keeps from the left.
  getBackbutton_ = UserScreenKit::linkButton(ui::Rect(w - 177, signBtn_->frame().maxY() + 14.5, 140, 14),
                                             "已有账号", ui::ContentHorizontalAlignment::right);
  getBackbutton_->addTarget(self, &RegistrationViewController::loginAction, ui::ControlEvents::touchUpInside);
  root->addSubview(getBackbutton_);

  // Placed from the bottom of the view, so folding the referrer row does not move it.
  agreePtlBtn_ = UserScreenKit::linkButton(ui::Rect(20, h - 90, boxWidth, 14), UserScreenKit::kAgreementTitle,
                                           ui::ContentHorizontalAlignment::center);
  agreePtlBtn_->addTarget(self, &RegistrationViewController::agreePtlBtn1, ui::ControlEvents::touchUpInside);
  root->addSubview(agreePtlBtn_);

  refereeToggle_ = BtnTextImage::create(ui::Rect(0, 0, 80, 14));
  refereeToggle_->setTextName(kRefereePlaceholder);
  // Its text is a label inside it; screen readers read the button by this.
  refereeToggle_->setAccessibilityLabel(kRefereePlaceholder);
  refereeToggle_->iconImg()->setImage(ui::Image::named("Double-Arrow"));
  refereeToggle_->setCenter({ui::Screen::main().bounds().width() / 2, getBackbutton_->frame().maxY() + 22});
  // Matches the layout just built, with the box at kOpenBoxHeight; the first tap on the toggle
  // therefore folds the row.
  isOpen_ = true;
  refereeToggle_->addTarget(self, &RegistrationViewController::animationAction,
                            ui::ControlEvents::touchUpInside);
  root->addSubview(refereeToggle_);
}

// Pushing another page over this one also ends up here, so a request still under way is cancelled
// then too. A client that was never needed is still null and is skipped.
void RegistrationViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  for (const auto& client : {requestClient1_, requestClient_, requestClient2_})
    if (client) client->cancel();
}

// Takes the member by reference so that the new client is stored in it. The success callback
// compares against these members, so a client made elsewhere would match no step and its reply
// would be ignored.
std::shared_ptr<NetWorkClient> RegistrationViewController::client(std::shared_ptr<NetWorkClient>& slot) {
  if (!slot) {
    slot = NetWorkClient::create();
    slot->setDelegate(sharedFromThisAs<RegistrationViewController>());
  }
  return slot;
}

std::optional<std::string> RegistrationViewController::encipher(const std::string& password) {
  auto cipher = encryptField(password);
  if (!cipher) ui::MessageHUD::showErrorWithStatus(UserScreenKit::kEncryptionFailed);
  return cipher;
}

void RegistrationViewController::showLocalError(const std::string& text) {
  ui::MessageHUD::showErrorWithStatus(text);
}

void RegistrationViewController::verificationClick() {
  const std::string phone = phoneWindow_->text();
  if (!NSStringTarvo::isPhone(phone)) {
    showLocalError(kBadPhone);
    return;
  }
  // The countdown starts as the request goes out, without waiting for the reply. Storing it
  // replaces the one from an earlier tap.
  smsCountdown_ = SmsCountdown::startOnButton(verificationBtn_);
  // RetrievePasswordViewController sends the same OPT, but without a type.
  client(requestClient1_)
      ->requestGetWithParameters(UserScreenKit::kServicesPath,
                                 {{"OPT", "6005"}, {"type", "2"}, {"name", phone}});
}

// The checks follow the order of the fields and stop at the first failure, so one message is shown
// at a time and nothing is sent until they all pass.
void RegistrationViewController::CompleteClick1() {
  ControlAction();
  const std::string phone = phoneWindow_->text();
  const std::string code = verificationWindow_->text();
  const std::string password = passWindow_->text();
  if (!NSStringTarvo::isPhone(phone)) {
    showLocalError(kBadPhone);
    return;
  }
  if (code.empty()) {
    showLocalError(kNoCode);
    return;
  }
  const std::size_t length = UserScreenKit::characterCount(password);
  // Both limits are allowed: 6 and 20 characters pass, 5 and 21 are refused.
  if (length < 6 || length > 20) {
    showLocalError(kBadPassword);
    return;
  }
  // Enciphering comes before the busy overlay and the disabled button, so a failure here leaves
  // nothing to undo.
  const auto cipher = encipher(password);
  if (!cipher) return;
  HudShortcuts::showMessageToView(kBusyText, view());
  loginPhone_ = phone;
  loginPassword_ = password;
  // An account is made once: the button waits for the outcome before it takes another tap.
  signBtn_->setEnabled(false);
  // An untouched referrer field is sent as an empty recommendName, and a code from a referral link
  // is sent from the field like a typed one.
  client(requestClient_)
      ->requestGetWithParameters(UserScreenKit::kServicesPath, {{"OPT", "1002"},
                                                                {"name", phone},
                                                                {"pwd", *cipher},
                                                                {"recommendName", refereeText_->text()},
                                                                {"mobileCode", code}});
}

// The second half of a registration, started by its accepted reply. The password is enciphered
// afresh here, as the registration keeps only the plain text.
void RegistrationViewController::registrationLoginPwd(const std::string& phone, const std::string& password) {
  const auto cipher = encipher(password);
  if (!cipher) {
    // No login reply will follow to turn the button on again, so it has to happen here.
    signBtn_->setEnabled(true);
    return;
  }
  // The success callback passes these very members in by reference, so the first two assignments
  // then copy a string onto itself, which std::string allows.
  loginPhone_ = phone;
  loginPassword_ = password;
  loginCipher_ = *cipher;
  client(requestClient2_)
      ->requestGetWithParameters(UserScreenKit::kServicesPath,
                                 LoginParameters::loginParametersWithNamePwd(phone, *cipher));
}

// Runs after the caller has stored the user id and completes the remembered login before the
// welcome page is pushed. Without a navigation controller the values are still stored, but no page
// follows.
void RegistrationViewController::loginSuccess() {
  auto& defaults = AppDefaultUtil::sharedInstance();
  defaults.setDefaultAccount(loginPhone_);
  defaults.setDefaultUserNoPassword(loginPassword_);
  defaults.setDefaultUserPassword(loginCipher_);
  auto welcome = registerSuccessViewController::create();
  welcome->setPhoneNumber(loginPhone_);
  if (auto navigation = navigationController()) navigation->pushViewController(welcome, true);
}

void RegistrationViewController::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>& client, const std::shared_ptr<net::Task>&, const Json& object) {
  // Pushing a page from a reply must not leave the method running on a released screen, so it
  // holds itself until the end.
  auto protector = shared_from_this();
  HudShortcuts::hideHUDForView(view());
  const bool accepted = ServerReply::isSuccess(object);
  if (client == requestClient1_) {
    if (accepted) {
      ui::MessageHUD::showSuccessWithStatus(base::textOf(object, "msg"));
    } else {
      ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(object));
    }
  } else if (client == requestClient_) {
    if (accepted) {
      // The button stays off on this path: the account now exists, and the login started here
      // turns the button on again when it ends, whether it is accepted, refused or fails.
      registrationLoginPwd(loginPhone_, loginPassword_);
      ui::MessageHUD::showSuccessWithStatus(base::textOf(object, "msg"));
    } else {
      // A refused registration ends the chain, so the user may correct the fields and try again.
      signBtn_->setEnabled(true);
      ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(object));
    }
  } else if (client == requestClient2_) {
    signBtn_->setEnabled(true);
    auto& defaults = AppDefaultUtil::sharedInstance();
    // The new user counts as logged out until a login through the login screen, and a session that an
    // earlier user left must not carry over to the new user id.
    ZHttpService::instance().setIsLoginStatus(false);
    defaults.loginTimeoutTime(0);
    if (accepted) {
      defaults.setDefaultUserId(base::textOf(object, "id"));
      loginSuccess();
    } else {
      // The account was already made when this login is refused. The user info, id and account
      // name are cleared, and the user stays on this screen, from where loginAction still leads to
      // the login page.
      UserInfoHolder::setUserInfo(nullptr);
      defaults.setDefaultUserNoPassword("");
      defaults.setDefaultUserId("");
      defaults.setDefaultAccount("");
      ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(object));
    }
  }
}

// Ends the waiting state without a message of its own, whereas networkError also tells the user.
void RegistrationViewController::httpResponseFailureDataTaskDidFailWithError(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const net::HttpError&) {
  HudShortcuts::hideHUDForView(view());
  signBtn_->setEnabled(true);
}

void RegistrationViewController::networkError() {
  HudShortcuts::hideHUDForView(view());
  signBtn_->setEnabled(true);
  ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
}

// Every line here reads the old state, so the flip has to come last. From the start, isSee_ true
// picks "Seepassword" and turns secure entry off, then becomes false; the next tap picks
// "conceal", hides the text and sets it to true again.
void RegistrationViewController::rightButtonaddTarget() {
  passWindow_->textWithleftImageRightImagePlaceName("mima", isSee_ ? "Seepassword" : "conceal", "密码");
  passWindow_->rightImage()->setAccessibilityLabel(PictureButtonLabels::kShowPassword);
  passWindow_->setSecureTextEntry(!isSee_);
  isSee_ = !isSee_;
}

void RegistrationViewController::animationAction(ui::Button&) {
  // Distance, height and picture are all chosen from the state before the flip. Folding takes the
  // box from 183 to 137 and the register button from 229.5 to 184.5; the next tap adds the same 45
  // back, so the buttons return to where they were.
  const double shift = isOpen_ ? -kRowHeight : kRowHeight;
  const double boxHeight = isOpen_ ? kClosedBoxHeight : kOpenBoxHeight;
  refereeToggle_->iconImg()->setImage(ui::Image::named(isOpen_ ? "down" : "Double-Arrow"));
  isOpen_ = !isOpen_;
  // The block captures locals by reference, so it relies on animate running it before returning.
  ui::View::animate(kRowAnimation, [&] {
    setHeight(backView_, boxHeight);
    // The casts give the braced list a single element type, since refereeToggle_ is a BtnTextImage
    // and the others are Buttons. A view newly placed below the box has to be added here to follow
    // the fold.
    for (const auto& moved :
         {std::static_pointer_cast<ui::View>(signBtn_), std::static_pointer_cast<ui::View>(registerBtn_),
          std::static_pointer_cast<ui::View>(getBackbutton_),
          std::static_pointer_cast<ui::View>(refereeToggle_)})
      moveBy(moved, shift);
  });
}

// Only the value 1 dismisses; any other pops, and without a navigation controller nothing happens.
// Either way out can release the screen, hence the protector.
void RegistrationViewController::backClick() {
  auto protector = shared_from_this();
  if (dddd_ == 1) {
    dismissViewController(true);
  } else if (auto navigation = navigationController()) {
    navigation->popViewControllerAnimated(true);
  }
}

void RegistrationViewController::loginAction() {
  if (auto navigation = navigationController())
    navigation->pushViewController(LoginViewController::create(), true);
}

// The retrieval screen closes by dismissing itself and moves on by pushing, so it is presented,
// and inside a navigation controller of its own.
void RegistrationViewController::foundPassWord() {
  presentViewController(
      ui::NavigationController::initWithRootViewController(RetrievePasswordViewController::create()), true);
}

void RegistrationViewController::agreePtlBtn1() {
  if (auto navigation = navigationController())
    navigation->pushViewController(MemberProtocolViewController::create(), true);
}

// All four text fields lie in backView_, so searching that box is enough to put the keyboard away.
void RegistrationViewController::ControlAction() {
  UserScreenKit::resignTextInputsIn(*backView_);
}

bool RegistrationViewController::textFieldShouldReturn(const std::shared_ptr<ui::TextField>& textField) {
  textField->resignFirstResponder();
  return true;
}

void RegistrationViewController::keyboardWillShow(const base::Notification&) {
  if (view()->isHidden()) return;
  ui::View::animate(kKeyboardAnimation, [&] {
    // While the password is being typed the picture button is cut off from this screen;
    // keyboardWillHide connects it again.
    if (passWindow_->isFirstResponder()) passWindow_->setDelegate1({});
    // On the small 640 × 960 screens the keyboard would cover the referrer row.
    const auto& screen = ui::Screen::main();
    // Bounds are in points, so the scale turns them into pixels: 320 × 2 = 640 and 480 × 2 = 960.
    const bool smallScreen =
        screen.bounds().width() * screen.scale() == 640 && screen.bounds().height() * screen.scale() == 960;
    if (smallScreen && refereeText_->isFirstResponder())
      backView_->setFrame(ui::Rect(20, 13.5, view()->bounds().width() - 40, kOpenBoxHeight));
  });
}

// Connects the picture button again whichever field was being edited; where it was never cut off,
// this sets the same delegate once more.
void RegistrationViewController::keyboardWillHide(const base::Notification&) {
  if (view()->isHidden()) return;
  ui::View::animate(kKeyboardAnimation,
                    [&] { passWindow_->setDelegate1(sharedFromThisAs<RegistrationViewController>()); });
}
