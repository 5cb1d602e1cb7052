/*
 * Shows the new-password form, sends the reset request and, once the server accepts it, stores the
 * login and moves on to the login screen. The phone number and code must be set before the view
 * loads and before submitting: initView copies the number into a locked field, and signClick reads
 * the code. signClick checks and enciphers the password, then disables the submit button and
 * sends. The answer arrives in one of three delegate methods, each of which enables the button
 * again.
 */
#include "user/RetrieveThreeViewController.h"

#include "core/api/FieldEncryption.h"
#include "core/api/ServerReply.h"
#include "core/session/AppDefaultUtil.h"
#include "platform/base/RunLoop.h"
#include "platform/base/value.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/text/Font.h"
#include "user/LoginViewController.h"
#include "user/MemberProtocolViewController.h"
#include "user/RetrievePasswordViewController.h"
#include "user/UserScreenKit.h"

std::shared_ptr<RetrieveThreeViewController> RetrieveThreeViewController::create() {
  return ui::ViewController::make<RetrieveThreeViewController>();
}

void RetrieveThreeViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initView();
}

void RetrieveThreeViewController::initView() {
  setTitle(kTitle);
  UserScreenKit::applyRedLook(*this);
  auto self = sharedFromThisAs<RetrieveThreeViewController>();
  std::weak_ptr<RetrieveThreeViewController> weak = self;
  // The screen holds its navigation item, so a strong capture in the action would keep the screen
  // alive through itself. The weak pointer is locked on each tap instead.
  navigationItem()->setLeftBarButtonItem(UserScreenKit::backItem(
      [weak](ui::BarButtonItem&) {
        if (auto screen = weak.lock()) screen->backClick();
      },
      1));

  auto root = view();
  const double w = root->bounds().width();
  const double h = root->bounds().height();
  UserScreenKit::addBackgroundControl(*root, [weak](ui::Control&) {
    if (auto screen = weak.lock()) screen->ControlAction();
  });

  // The height of 91 is the sum of the rows: 45 for the number, 1 for the separator and 45 for the
  // password. The password row therefore starts at 46, and changing one height means moving the
  // others.
  backView_ = UserScreenKit::inputBox(ui::Rect(20, 45, w - 40, 91));
  root->addSubview(backView_);
  const double boxWidth = backView_->bounds().width();

  nameWindow_ = LoginWindowTextField::create(ui::Rect(0, 0, boxWidth, 45));
  nameWindow_->textWithleftImageRightImagePlaceName("zhanghao", std::nullopt, phoneNum_);
  nameWindow_->setText(phoneNum_);
  // The number is for reading only here; a different one has to be entered in the previous step.
  nameWindow_->setEnabled(false);
  backView_->addSubview(nameWindow_);
  backView_->addSubview(UserScreenKit::separator(ui::Rect(0, 45, boxWidth, 1)));

  passWindow_ = LoginWindowTextField::create(ui::Rect(0, 46, boxWidth, 45));
  passWindow_->setSecureTextEntry(true);
  passWindow_->textWithleftImageRightImagePlaceName("mima", std::nullopt, kPasswordPlaceholder);
  passWindow_->setFont(ui::Font::systemFontOfSize(13));
  backView_->addSubview(passWindow_);

  // Placed from the box's bottom edge: 45 + 91 + 15 puts the button at y = 151, and it follows if
  // the box grows.
  submitBtn_ =
      UserScreenKit::mainButton(ui::Rect(20, backView_->frame().maxY() + 15, w - 40, 45), kSubmitTitle);
  submitBtn_->addTarget(self, &RetrieveThreeViewController::signClick, ui::ControlEvents::touchUpInside);
  root->addSubview(submitBtn_);

  agreePtlBtn_ = UserScreenKit::linkButton(ui::Rect(20, h - 90, w - 40, 14), UserScreenKit::kAgreementTitle,
                                           ui::ContentHorizontalAlignment::center);
  agreePtlBtn_->addTarget(self, &RetrieveThreeViewController::agreePtlBtn1, ui::ControlEvents::touchUpInside);
  root->addSubview(agreePtlBtn_);
}

void RetrieveThreeViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // The client is made by the first submit, so it is still null when the user leaves without
  // sending anything.
  if (requestClient_) requestClient_->cancel();
}

void RetrieveThreeViewController::signClick() {
  const std::string password = passWindow_->text();
  const std::size_t length = UserScreenKit::characterCount(password);
  // The limits count characters rather than bytes: six Chinese characters take 18 bytes in UTF-8
  // but count as 6 and pass. Both this check and the cipher check return before the button is
  // disabled, so the user can try again at once.
  if (length < 6 || length > 20) {
    ui::MessageHUD::showErrorWithStatus(kBadPassword);
    return;
  }
  const auto cipher = encryptField(password);
  if (!cipher) {
    ui::MessageHUD::showErrorWithStatus(UserScreenKit::kEncryptionFailed);
    return;
  }
  // The code went to the number stored when it was sent, which the phone field may no longer show.
  const std::string phone = store::SettingsStore::standard()
                                .string(RetrievePasswordViewController::kPhoneKey)
                                .value_or(std::string());
  // Kept apart from the field, whose text may change before the answer comes; the success handler
  // must store the password that was really sent.
  sentPassword_ = password;
  // A password is reset once per tap: the button waits for the outcome.
  submitBtn_->setEnabled(false);
  // One client serves every submit of this screen, so viewWillDisappear has a single request owner
  // to cancel.
  if (!requestClient_) {
    requestClient_ = NetWorkClient::create();
    requestClient_->setDelegate(sharedFromThisAs<RetrieveThreeViewController>());
  }
  requestClient_->requestGetWithParameters(
      UserScreenKit::kServicesPath,
      {{"OPT", "1004"}, {"name", phone}, {"newpwd", *cipher}, {"mobileCode", code_}});
}

void RetrieveThreeViewController::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const Json& object) {
  // Enabled before the reply is examined, so a refused reset can be submitted again.
  submitBtn_->setEnabled(true);
  if (!ServerReply::isSuccess(object)) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(object));
    return;
  }
  ui::MessageHUD::showSuccessWithStatus(base::textOf(object, "msg"));
  // The remembered login is written only after the server has accepted the reset; a refused one
  // returns above and leaves it untouched.
  auto& defaults = AppDefaultUtil::sharedInstance();
  defaults.setDefaultAccount(phoneNum_);
  defaults.setDefaultUserPassword("");
  defaults.setDefaultHeaderImageUrl("");
  defaults.setDefaultUserNoPassword(sentPassword_);
  std::weak_ptr<RetrieveThreeViewController> weak = sharedFromThisAs<RetrieveThreeViewController>();
  // The push waits 0.6 seconds after the success message is raised. The screen may be gone by
  // then, so it is held weakly, and its navigation controller is looked up when the delay ends
  // rather than now.
  base::RunLoop::main().after(kLoginDelay, [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (auto navigation = self->navigationController())
      navigation->pushViewController(LoginViewController::create(), true);
  });
}

void RetrieveThreeViewController::httpResponseFailureDataTaskDidFailWithError(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const net::HttpError&) {
  submitBtn_->setEnabled(true);
}

void RetrieveThreeViewController::networkError() {
  submitBtn_->setEnabled(true);
  ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
}

void RetrieveThreeViewController::backClick() {
  // Popping can drop the navigation controller's reference to this screen while the method is
  // still running; the local pointer keeps the object alive until it returns.
  auto protector = shared_from_this();
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void RetrieveThreeViewController::agreePtlBtn1() {
  if (auto navigation = navigationController())
    navigation->pushViewController(MemberProtocolViewController::create(), true);
}

void RetrieveThreeViewController::ControlAction() {
  // The inputs are direct children of the box, and the helper looks only one level down, so
  // passing the root view would miss them.
  UserScreenKit::resignTextInputsIn(*backView_);
}
