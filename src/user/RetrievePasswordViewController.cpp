/*
 * Runs the first step of recovering a password: it requests an SMS code for a phone number and
 * hands the number and the typed code to the next page. The code is not verified here, only its
 * length. isSuccess_ links the two buttons: a new code request clears it, an accepted reply sets
 * it, and the next button goes nowhere without it.
 */
#include "user/RetrievePasswordViewController.h"

#include "core/api/NSStringTarvo.h"
#include "core/api/ServerReply.h"
#include "platform/base/value.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/text/Font.h"
#include "user/RetrieveThreeViewController.h"
#include "user/SmsCountdown.h"
#include "user/UserScreenKit.h"

std::shared_ptr<RetrievePasswordViewController> RetrievePasswordViewController::create() {
  return ui::ViewController::make<RetrievePasswordViewController>();
}

void RetrievePasswordViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initData();
  initView();
}

void RetrievePasswordViewController::initData() {
  isSuccess_ = false;
}

void RetrievePasswordViewController::initView() {
  setTitle(kTitle);
  UserScreenKit::applyRedLook(*this);
  auto self = sharedFromThisAs<RetrievePasswordViewController>();
  // The screen owns the bar item and the background control, so their callbacks hold it weakly to
  // avoid a cycle.
  std::weak_ptr<RetrievePasswordViewController> weak = self;
  navigationItem()->setLeftBarButtonItem(UserScreenKit::backItem([weak](ui::BarButtonItem&) {
    if (auto screen = weak.lock()) screen->backClick();
  }));

  auto root = view();
  const double w = root->bounds().width();
  UserScreenKit::addBackgroundControl(*root, [weak](ui::Control&) {
    if (auto screen = weak.lock()) screen->ControlAction();
  });

  // Two rows of 45 and the separator between them make the height of 91.
  backView_ = UserScreenKit::inputBox(ui::Rect(20, 45, w - 40, 91));
  root->addSubview(backView_);
  const double boxWidth = backView_->bounds().width();

  phoneWindow_ = LoginWindowTextField::create(ui::Rect(0, 0, boxWidth, 45));
  phoneWindow_->textWithleftImageRightImagePlaceName("zhanghao", std::nullopt, "手机号");
  phoneWindow_->setKeyboardType(ui::KeyboardType::numberPad);
  phoneWindow_->setDelegate(self);
  backView_->addSubview(phoneWindow_);
  backView_->addSubview(UserScreenKit::separator(ui::Rect(0, 45, boxWidth, 1)));

  // On a view 375 points wide the box is 335 and codeWidth about 211, which leaves about 124
  // points for the button.
  const double codeWidth = boxWidth * 20 / 29 - 20;
  verificationWindow_ = ui::TextField::create(ui::Rect(20, 46, codeWidth, 45));
  verificationWindow_->setPlaceholder("请输入手机验证码");
  verificationWindow_->setFont(ui::Font::boldSystemFontOfSize(18));
  verificationWindow_->setKeyboardType(ui::KeyboardType::numberPad);
  verificationWindow_->setDelegate(self);
  backView_->addSubview(verificationWindow_);

  verificationBtn_ = ui::Button::create(ui::Rect(codeWidth, 46, boxWidth - codeWidth, 45));
  verificationBtn_->setBackgroundColor(ui::Color::rgb255(249, 121, 55));
  verificationBtn_->setTitleForState(kCodeTitle, ui::ControlState::normal);
  verificationBtn_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlState::normal);
  verificationBtn_->titleLabel()->setFont(ui::Font::fontWithNameSize("Arial-BoldMT", 12));
  verificationBtn_->addTarget(self, &RetrievePasswordViewController::verificationClick,
                              ui::ControlEvents::touchUpInside);
  backView_->addSubview(verificationBtn_);

  auto next = UserScreenKit::mainButton(ui::Rect(20, backView_->frame().maxY() + 15, w - 40, 45), kNextTitle);
  next->addTarget(self, &RetrievePasswordViewController::signClick1, ui::ControlEvents::touchUpInside);
  root->addSubview(next);
}

// Moving on to the next page also cancels a code request that is still under way.
void RetrievePasswordViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  if (requestClient_) requestClient_->cancel();
}

void RetrievePasswordViewController::verificationClick() {
  const std::string phone = phoneWindow_->text();
  if (!NSStringTarvo::isPhone(phone)) {
    ui::MessageHUD::showErrorWithStatus(kBadPhone);
    return;
  }
  // A code accepted earlier stops counting as soon as a new one is requested, so the next button
  // waits for the new reply.
  isSuccess_ = false;
  // The field can be edited before the reply comes, so the number is kept for storing it on
  // success.
  sentPhone_ = phone;
  smsCountdown_ = SmsCountdown::startOnButton(verificationBtn_);
  // One client serves repeated requests; it is made on the first tap that passes the phone check.
  if (!requestClient_) {
    requestClient_ = NetWorkClient::create();
    requestClient_->setDelegate(sharedFromThisAs<RetrievePasswordViewController>());
  }
  requestClient_->requestGetWithParameters(UserScreenKit::kServicesPath, {{"OPT", "6005"}, {"name", phone}});
}

void RetrievePasswordViewController::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const Json& object) {
  if (ServerReply::isSuccess(object)) {
    ui::MessageHUD::showSuccessWithStatus(kSent);
    isSuccess_ = true;
    store::SettingsStore::standard().setString(kPhoneKey, sentPhone_);
  } else {
    // isSuccess_ needs no reset here, as verificationClick cleared it before sending.
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(object));
  }
}

// Leaves isSuccess_ false, so the next button keeps asking for a code.
void RetrievePasswordViewController::networkError() {
  ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
}

void RetrievePasswordViewController::signClick1() {
  const std::string code = verificationWindow_->text();
  const std::string phone = phoneWindow_->text();
  // The lengths are checked before the request state: a code of 3 characters gives kBadInput even
  // after an accepted request, while 4 characters and a phone of 11 give kNoCodeYet if no request
  // was accepted.
  if (UserScreenKit::characterCount(code) < 4 || UserScreenKit::characterCount(phone) != 11) {
    ui::MessageHUD::showErrorWithStatus(kBadInput);
  } else if (!isSuccess_) {
    ui::MessageHUD::showErrorWithStatus(kNoCodeYet);
  } else {
    // Number and code are set before the push, so the next page has both by the time it appears.
    auto next = RetrieveThreeViewController::create();
    next->setPhoneNum(phone);
    next->setCode(code);
    if (auto navigation = navigationController()) navigation->pushViewController(next, true);
  }
}

// RegistrationViewController presents this screen in its own navigation controller, so going back
// dismisses rather than pops.
void RetrievePasswordViewController::backClick() {
  dismissViewController(true);
}

void RetrievePasswordViewController::ControlAction() {
  UserScreenKit::resignTextInputsIn(*backView_);
}
