/*
 * Sells a VIP membership in three stages: fetch the terms, price the typed length, send the
 * purchase. Each appearance while logged in asks for the terms, and their answer sets hasTerms_,
 * which together with purchasing_ decides whether the confirm button works. Typing passes a digit
 * filter and then reprices the amount. A confirm runs its checks in order, converts the length to
 * months and sends it through a second client whose callbacks hold the screen weakly. A failed
 * purchase clears purchasing_ so that the user can try again; a successful one leaves it set until
 * the screen closes.
 */
#include "account/JoinVipViewController.h"

#include <algorithm>
#include <cstdio>

#include "account/MemberLook.h"
#include "core/api/ServerReply.h"
#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "core/widgets/ColorTools.h"
#include "platform/base/RunLoop.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "shell/ScreenFactory.h"
#include "user/MemberProtocolViewController.h"
#include "user/UserScreenKit.h"

namespace {

// Typed and minimum lengths may come in different units, so both are brought to months before they
// are compared.
constexpr long kMonthsPerYear = 12;
// Longer texts are no length anyone buys, and would overflow once counted in months.
constexpr std::size_t kLongestLength = 6;

std::shared_ptr<ui::Label> caption(ui::Rect frame, const std::string& text, double size = 14) {
  auto label = ui::Label::create(frame);
  label->setText(text);
  label->setFont(ui::Font::systemFontOfSize(size));
  return label;
}

// Empty text passes, because all_of holds for an empty range. The field filter relies on that to
// let a deletion through; wholeLength tests for empty text on its own.
bool isDigits(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The pattern must take exactly one long. Output is cut at 63 bytes, which leaves ample room for
// the short minimum texts built here.
std::string format(const char* pattern, long value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

}  // namespace

std::shared_ptr<JoinVipViewController> JoinVipViewController::create() {
  return ui::ViewController::make<JoinVipViewController>();
}

long JoinVipViewController::wholeLength(const std::string& text) {
  // The size and digit tests come first so that std::stol can neither throw nor overflow. The
  // largest value is 999999, which is 11999988 in months and still fits a 32-bit long. Leading
  // zeros are accepted: "007" gives 7.
  if (text.empty() || text.size() > kLongestLength || !isDigits(text)) return -1;
  return std::stol(text);
}

bool JoinVipViewController::textFieldShouldChangeCharactersInRangeReplacementString(
    const std::shared_ptr<ui::TextField>&, ui::Range, const std::string& string) {
  // Only the inserted piece is judged, not the text that results from it, so the overall size is
  // left to wholeLength.
  if (isDigits(string)) return true;
  ui::MessageHUD::showErrorWithStatus(kWholeLength);
  return false;
}

void JoinVipViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // The back item ends up inside this screen's own navigation item, so a strong capture would make
  // the screen keep itself alive.
  std::weak_ptr<JoinVipViewController> weak = sharedFromThisAs<JoinVipViewController>();
  MemberLook::applyBar(*this, kTitle, [weak] {
    if (auto self = weak.lock()) self->butClick();
  });
  UserScreenKit::applyRedLook(*this);
  initContentView();
}

void JoinVipViewController::initContentView() {
  auto self = sharedFromThisAs<JoinVipViewController>();
  const double width = view()->bounds().width();
  const ui::Color red = ui::Color::redColor();

  // Added ahead of the form's controls, so that they lie above it and a tap beside them puts the
  // keyboard away.
  UserScreenKit::addBackgroundControl(*view(), [weak = std::weak_ptr(self)](ui::Control&) {
    if (auto screen = weak.lock()) screen->ControlAction();
  });

  view()->addSubview(caption(ui::Rect(25, 85, 100, 30), "开通对象:"));
  vipName_ = caption(ui::Rect(95, 85, 200, 30), UserInfoHolder::userInfo()->userName());
  vipName_->setTextColor(red);
  view()->addSubview(vipName_);

  view()->addSubview(caption(ui::Rect(25, 125, 100, 30), "开通时间:"));
  openTime_ = ui::TextField::create(ui::Rect(95, 125, 180, 30));
  openTime_->setTextColor(red);
  openTime_->setBackgroundColor(ui::Color::whiteColor());
  openTime_->layer().setBorderWidth(1);
  openTime_->layer().setBorderColor(ui::Color::lightGrayColor());
  openTime_->setFont(ui::Font::boldSystemFontOfSize(14));
  // Lengths are whole numbers: the number pad has no decimal point, and pasted fractions are refused.
  openTime_->setKeyboardType(ui::KeyboardType::numberPad);
  openTime_->setDelegate(self);
  openTime_->setLeftView(ui::View::create(ui::Rect(0, 0, 10, 30)));
  openTime_->setLeftViewMode(ui::TextFieldViewMode::always);
  // Reprices on each edit by the user. A change of price is no edit, which is why takeTerms calls
  // valueChange itself.
  openTime_->addTarget(self, &JoinVipViewController::valueChange, ui::ControlEvents::editingChanged);
  view()->addSubview(openTime_);
  // The unit stays blank until the terms say whether lengths are typed in months or years.
  vipTimeTypeLabel_ = caption(ui::Rect(width - 40 - 15, 125, 15, 30), "");
  view()->addSubview(vipTimeTypeLabel_);

  view()->addSubview(caption(ui::Rect(25, 165, 100, 30), "应付金额:"));
  moneyLabel_ = caption(ui::Rect(95, 165, 60, 30), "0");
  moneyLabel_->setTextAlignment(ui::TextAlignment::center);
  moneyLabel_->setTextColor(red);
  moneyLabel_->setFont(ui::Font::boldSystemFontOfSize(16));
  view()->addSubview(moneyLabel_);
  view()->addSubview(caption(ui::Rect(150, 165, 15, 30), "元"));

  agreeProtocol_ = ui::CheckBox::create(ui::Rect(80, 205, 100, 30));
  agreeProtocol_->setImageForState(ui::Image::named("checkbox3_unchecked.png"), ui::ControlState::normal);
  agreeProtocol_->setImageForState(ui::Image::named("checkbox3_checked.png"), ui::ControlState::selected);
  agreeProtocol_->setTitleForState(kAcceptTitle, ui::ControlState::normal);
  agreeProtocol_->setTitleColorForState(ui::Color::blackColor(), ui::ControlState::normal);
  agreeProtocol_->titleLabel()->setFont(ui::Font::systemFontOfSize(14));
  agreeProtocol_->setDelegate(self);
  view()->addSubview(agreeProtocol_);

  auto protocol = ui::Button::create(ui::Rect(160, 205, 100, 30));
  protocol->setTitleForState(kProtocolTitle, ui::ControlState::normal);
  protocol->setTitleColorForState(ui::Color::blueColor(), ui::ControlState::normal);
  protocol->titleLabel()->setFont(ui::Font::systemFontOfSize(14));
  protocol->addTarget(self, &JoinVipViewController::protocolClick, ui::ControlEvents::touchUpInside);
  view()->addSubview(protocol);

  confirmationBtn_ = ui::Button::create(ui::Rect((width - 150) / 2, 250, 150, 35));
  confirmationBtn_->setTitleForState(kConfirmTitle, ui::ControlState::normal);
  confirmationBtn_->setBackgroundColor(ColorTools::colorWithHexString("#e34f4f"));
  confirmationBtn_->titleLabel()->setFont(ui::Font::fontWithNameSize("Arial", 14));
  confirmationBtn_->layer().setCornerRadius(6);
  confirmationBtn_->addTarget(self, &JoinVipViewController::_confirmationClick,
                              ui::ControlEvents::touchUpInside);
  view()->addSubview(confirmationBtn_);
  // Must follow the creation of the button, which it dereferences. With no terms yet, the button
  // starts disabled and dimmed.
  updateConfirmation();
}

void JoinVipViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Without a login no terms are requested, so a screen that has never had any keeps its confirm
  // button off.
  if (ZHttpService::isNotLogin()) {
    ui::MessageHUD::showErrorWithStatus(MemberLook::kLoginFirst);
    return;
  }
  if (!requestClient_) {
    requestClient_ = NetWorkClient::create();
    requestClient_->setDelegate(sharedFromThisAs<JoinVipViewController>());
  }
  // Asked again on every appearance, for instance on return from the agreement page, because
  // leaving the screen cancels a request still under way.
  requestClient_->requestGetWithParameters(MemberLook::kServicesPath,
                                           {{"OPT", kTermsOpt}, {"id", MemberLook::currentUserId()}});
}

void JoinVipViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // Only the terms are dropped: a purchase on its way is followed to its end, so its outcome is known.
  if (requestClient_) requestClient_->cancel();
}

void JoinVipViewController::protocolClick() {
  if (auto navigation = navigationController())
    navigation->pushViewControllerAnimated(MemberProtocolViewController::create(), true);
}

void JoinVipViewController::ControlAction() {
  UserScreenKit::resignTextInputsIn(*view());
}

void JoinVipViewController::butClick() {
  // Dismissal may drop the last outside owner; this reference keeps the object alive until the
  // method returns.
  auto protector = shared_from_this();
  dismissViewControllerAnimatedCompletion(true);
}

// Type 1 means months and any other value is taken as years. A minimum length of 1 with type 2
// gives 12 months.
long JoinVipViewController::minimumMonths() const {
  return vipMinTimeType_ == 1 ? vipMinTimeLength_ : vipMinTimeLength_ * kMonthsPerYear;
}

// Uses the typing unit, which is independent of the minimum's unit: 2 typed in years gives 24,
// while 2 typed in months stays 2.
long JoinVipViewController::monthsOf(long length) const {
  return vipTimeType_ == 1 ? length : length * kMonthsPerYear;
}

std::string JoinVipViewController::minimumText() const {
  // Quotes the minimum in its own unit, which may differ from the one shown beside the field.
  return format(vipMinTimeType_ == 1 ? "至少开通%ld个月" : "至少开通%ld年", vipMinTimeLength_);
}

void JoinVipViewController::valueChange() {
  // The amount is the price of what a purchase would buy: a whole length, or nothing.
  const long length = wholeLength(openTime_->text());
  char text[64];
  // The fee is charged per typing unit, not per month: 3 at a fee of 10 shows "30". Multiplying as
  // double avoids integer overflow, and the largest product has 16 digits, well within the buffer.
  // Empty or unusable text gives -1 and so shows "0".
  std::snprintf(text, sizeof text, "%.f", length > 0 ? static_cast<double>(length) * vipFee_ : 0.0);
  moneyLabel_->setText(text);
}

// The button's state is derived from the two flags, so call this after changing either of them.
void JoinVipViewController::updateConfirmation() {
  confirmationBtn_->setEnabled(hasTerms_ && !purchasing_);
  confirmationBtn_->setAlpha(confirmationBtn_->isEnabled() ? 1.0 : 0.6);
}

void JoinVipViewController::_confirmationClick() {
  // Repeats the button's own condition, so that a call arriving by another way cannot send a
  // second purchase while one is under way.
  if (!hasTerms_ || purchasing_) return;
  // An empty user id counts as not logged in, since the purchase request carries that id.
  if (ZHttpService::isNotLogin() || MemberLook::currentUserId().empty()) {
    presentViewControllerAnimatedCompletion(ui::NavigationController::initWithRootViewController(
                                                ScreenFactory::make(ScreenFactory::Screen::login)),
                                            true);
    return;
  }
  if (!agreeProtocol_->isChecked()) {
    ui::MessageHUD::showErrorWithStatus(kAgreeFirst);
    return;
  }
  // A length that is not whole is refused as it stands, never counted as the digits it holds.
  if (!isDigits(openTime_->text())) {
    ui::MessageHUD::showErrorWithStatus(kWholeLength);
    return;
  }
  const long length = wholeLength(openTime_->text());
  // Empty text passes the digit test above and is caught here as -1, as is a typed 0. With a
  // minimum of 1 year and typing in months, 6 is refused (6 < 12) and 12 is accepted.
  if (length <= 0 || monthsOf(length) < minimumMonths()) {
    ui::MessageHUD::showErrorWithStatus(minimumText());
    return;
  }
  // Built at the first purchase and reused for later attempts. The callbacks take a weak
  // reference, so an answer that arrives after the screen is gone does nothing.
  if (!purchaseClient_) {
    std::weak_ptr<JoinVipViewController> weak = sharedFromThisAs<JoinVipViewController>();
    purchaseRelay_ = std::make_shared<ClientRelay>();
    purchaseRelay_->onAnswer = [weak](const Json& answer) {
      auto self = weak.lock();
      if (!self) return;
      if (ServerReply::isSuccess(answer)) {
        self->purchaseSucceeded();
        return;
      }
      // The button is released before the message is shown, so a refused purchase can be tried
      // again.
      self->purchaseEnded();
      ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(answer));
    };
    purchaseRelay_->onFailure = [weak](const net::HttpError&) {
      if (auto self = weak.lock()) self->purchaseEnded();
    };
    purchaseRelay_->onNetworkError = [weak] {
      auto self = weak.lock();
      if (!self) return;
      self->purchaseEnded();
      ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
    };
    purchaseClient_ = NetWorkClient::create();
    purchaseClient_->setDelegate(purchaseRelay_);
  }
  // Set before the request goes out: if a callback ran at once, setting the flag afterwards would
  // undo its reset and leave the button off.
  purchasing_ = true;
  updateConfirmation();
  openTime_->resignFirstResponder();
  // The length is sent in months whatever the typing unit: 2 years goes out as "24".
  purchaseClient_->requestGetWithParameters(MemberLook::kServicesPath,
                                            {{"OPT", kPurchaseOpt},
                                             {"id", MemberLook::currentUserId()},
                                             {"openTime", std::to_string(monthsOf(length))}});
}

void JoinVipViewController::purchaseSucceeded() {
  // The button stays off: the membership is bought and the screen is closing.
  UserInfoHolder::userInfo()->setIsVipStatus("1");
  ui::MessageHUD::showSuccessWithStatus(kSucceeded);
  std::weak_ptr<ui::ViewController> weak = shared_from_this();
  // The timer holds the screen weakly, so it does not prolong its life if the user leaves before
  // the delay has passed.
  base::RunLoop::main().after(kCloseDelay, [weak] {
    if (auto self = weak.lock()) self->dismissViewControllerAnimatedCompletion(true);
  });
}

// Shared by refused answers, HTTP failures and network errors. The typed length and the accepted
// agreement are left alone for the next attempt.
void JoinVipViewController::purchaseEnded() {
  purchasing_ = false;
  updateConfirmation();
}

void JoinVipViewController::takeTerms(const Json& object) {
  // All four values are stored before any text is set, because minimumText and valueChange read
  // them. The label and the field must already exist, so the view has to be loaded by now.
  vipFee_ = base::intValue(object, "vipFee");
  vipMinTimeLength_ = base::intValue(object, "vipMinTimeLength");
  vipMinTimeType_ = base::intValue(object, "vipMinTimeType");
  vipTimeType_ = base::intValue(object, "vipTimeType");
  hasTerms_ = true;
  vipTimeTypeLabel_->setText(vipTimeType_ == 1 ? "月" : "年");
  openTime_->setPlaceholder(minimumText());
  // The amount follows the new price at once.
  valueChange();
  updateConfirmation();
}

void JoinVipViewController::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const Json& object) {
  // A refused answer leaves earlier terms in force, because hasTerms_ is never cleared once set.
  if (!ServerReply::isSuccess(object)) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(object));
    return;
  }
  takeTerms(object);
}

void JoinVipViewController::httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>&,
                                                                        const std::shared_ptr<net::Task>&,
                                                                        const net::HttpError&) {}

void JoinVipViewController::networkError() {
  ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
}
