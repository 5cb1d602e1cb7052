/*
 * Loads one listing, lays the purchase form out from the answer and passes a checked amount on to
 * a web page. Each appearance sends the request; a successful answer is stored in data_ and the
 * form is rebuilt from it, while a refused one leaves the earlier form standing. The confirm
 * button leads through login, digit and range checks to withdrawBtn, which enciphers the listing
 * id and the amount and pushes the page. The limits come from the same data_ that the form shows.
 */
#include "invest/ImmediateInvestmentViewController.h"

#include <algorithm>

#include "core/api/FieldEncryption.h"
#include "core/api/ServerReply.h"
#include "core/session/AppDefaultUtil.h"
#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "core/widgets/HudShortcuts.h"
#include "invest/InvestCommon.h"
#include "platform/base/BuildSettings.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/GestureRecognizer.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/NavigationItem.h"
#include "shell/NavigationLook.h"
#include "shell/PushWebViewController.h"
#include "shell/ScreenFactory.h"

using InvestCommon::scaledRect;

namespace {

std::shared_ptr<ui::Label> makeLabel(ui::Rect frame, double fontSize, const std::string& text) {
  auto label = ui::Label::create(frame);
  label->setFont(ui::Font::systemFontOfSize(fontSize));
  label->setText(text);
  return label;
}

bool isDigitsOnly(const std::string& text) {
  // Text such as "100" passes; "", "12.5", "-5" and "1 000" do not. The empty case needs its own
  // test, since all_of is true for an empty range.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

ImmediateInvestmentViewController::~ImmediateInvestmentViewController() {
  if (requestClient_) requestClient_->cancel();
}

std::shared_ptr<ImmediateInvestmentViewController> ImmediateInvestmentViewController::create() {
  return ui::ViewController::make<ImmediateInvestmentViewController>();
}

void ImmediateInvestmentViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // Shown once, when the view loads, and taken away when the first request ends. Reloads on later
  // appearances run without it.
  HudShortcuts::showMessageToView("加载中...", view());
  view()->setBackgroundColor(ui::Color::rgb255(241, 236, 234));
  // The view owns the recognizer and the page owns the view, so a strong pointer in the handler
  // would keep the page alive for good.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  view()->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->view()->endEditing(true);
  }));
  initNavigationBar();
  // Made once and kept through all layouts. It has to exist before the first answer, because
  // layoutContent fills it and inserts the other parts beneath it.
  keYong_ = makeLabel(scaledRect(35, 71, 250, 13), 13, "");
  view()->addSubview(keYong_);
}

void ImmediateInvestmentViewController::initNavigationBar() {
  setTitle("我要买");
  applyLook();
  auto self = sharedFromThisAs<ImmediateInvestmentViewController>();
  auto recharge = ui::BarButtonItem::initWithTitleStyleTargetAction(
      "充值", ui::BarButtonItem::Style::plain,
      ui::BarButtonItem::targetAction(self, &ImmediateInvestmentViewController::topUp));
  recharge->setTintColor(ui::Color::whiteColor());
  navigationItem()->setRightBarButtonItem(recharge);
  navigationItem()->setLeftBarButtonItem(
      backArrowItem(ui::BarButtonItem::targetAction(self, &ImmediateInvestmentViewController::back)));
  // This item gives the back button its title on screens pushed from here; this page's own left
  // button is the arrow set above.
  navigationItem()->setBackBarButtonItem(
      ui::BarButtonItem::initWithTitleStyleTargetAction("返回", ui::BarButtonItem::Style::plain, {}));
}

void ImmediateInvestmentViewController::applyLook() {
  if (auto navigation = navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::systemFontOfSize(20));
    navigation->navigationBar()->setTintColor(ui::Color::whiteColor());
  }
}

void ImmediateInvestmentViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // The shared bar comes back from the confirmation page in that page's look.
  applyLook();
  // Each visit may show the timeout alert once more.
  network_ = 0;
  initData();
}

void ImmediateInvestmentViewController::back() {
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void ImmediateInvestmentViewController::initData() {
  // The user id is read at each request, so a login made from this page is taken up by the next
  // load.
  Params parameters{
      {"OPT", "4005"}, {"borrowId", std::to_string(id_)}, {"userId", UserInfoHolder::userInfo()->userId()}};
  InvestCommon::send(requestClient_, sharedFromThisAs<ImmediateInvestmentViewController>(), parameters);
}

void ImmediateInvestmentViewController::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const Json& object) {
  // Hidden before the reply is judged, so a refused reply does not leave the loading message
  // standing.
  HudShortcuts::hideHUDForView(view());
  if (!ServerReply::isSuccess(object)) {
    InvestCommon::showFailure(object);
    return;
  }
  // Has to be stored before layoutContent, which reads its texts from data_; the later range check
  // takes its limits from there too.
  data_ = object;
  layoutContent();
  AppDefaultUtil::sharedInstance().setDefaultUserAccound(base::textOf(data_, "availableBalance"));
}

void ImmediateInvestmentViewController::layoutContent() {
  // The parts leave the view before the list is cleared, since afterwards nothing here could find
  // them. The amount field is among them, so text typed before a reload is lost, and moneyCount_
  // is emptied to match.
  for (const auto& part : content_) part->removeFromSuperview();
  moneyCount_.clear();
  content_.clear();
  auto self = sharedFromThisAs<ImmediateInvestmentViewController>();

  auto header = ui::View::create(scaledRect(0, 0, 320, 60));
  header->setBackgroundColor(ui::Color::whiteColor());
  auto headerIcon = ui::ImageView::create(scaledRect(15, 15, 35, 30));
  headerIcon->setImage(ui::Image::named("未标题-1"));
  header->addSubview(headerIcon);
  header->addSubview(makeLabel(scaledRect(60, 10, 220, 15), 15, base::textOf(data_, "title")));
  auto open =
      makeLabel(scaledRect(60, 38, 220, 15), 13, "可投金额:" + base::textOf(data_, "investmentAmountStr"));
  open->setTextColor(ui::Color::redColor());
  // The picture gives the amounts no unit; the reader does.
  open->readWithCaption("可投金额", "元", "可投金额:");
  header->addSubview(open);
  content_.push_back(header);

  auto balanceIcon = ui::ImageView::create(scaledRect(15, 70, 15, 15));
  balanceIcon->setImage(ui::Image::named("gant"));
  content_.push_back(balanceIcon);
  keYong_->setText("个人可用余额:" + base::textOf(data_, "availableBalance"));
  keYong_->readWithCaption("个人可用余额", "元", "个人可用余额:");

  auto inputRow = ui::View::create(scaledRect(0, 95, 320, 45));
  inputRow->setBackgroundColor(ui::Color::whiteColor());
  inputRow->addSubview(makeLabel(scaledRect(15, 15, 60, 16), 16, "我要买"));
  field_ = ui::TextField::create(scaledRect(75, 0, 220, 45));
  field_->setFont(ui::Font::systemFontOfSize(12));
  // The keypad offers digits, but pasted text can still hold other characters, which is why the
  // confirm step checks the whole text.
  field_->setKeyboardType(ui::KeyboardType::numberPad);
  field_->setPlaceholder("起投金额" + base::textOf(data_, "minTenderedSum") + "元");
  field_->setDelegate(self);
  // Its unit is only in the placeholder, with the minimum.
  field_->setAccessibilityHint(std::string(kAmountUnit) + "，" + field_->placeholder());
  inputRow->addSubview(field_);
  content_.push_back(inputRow);

  auto confirm = ui::Button::create(scaledRect(15, 150, 290, 45));
  confirm->setBackgroundColor(ui::Color::rgb255(191, 46, 46));
  confirm->layer().setCornerRadius(5);
  confirm->setTitleForState("立即投资", ui::ControlState::normal);
  confirm->addTarget(self, &ImmediateInvestmentViewController::ImmediateInvestment,
                     ui::ControlEvents::touchUpInside);
  content_.push_back(confirm);

  // Each part goes directly beneath the balance label, so the label stays on top and later parts
  // lie above earlier ones. A part left out of content_ would be neither shown nor removed on the
  // next layout.
  for (const auto& part : content_) view()->insertSubviewBelowSubview(part, keYong_);
}

void ImmediateInvestmentViewController::httpResponseFailureDataTaskDidFailWithError(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const net::HttpError& error) {
  HudShortcuts::hideHUDForView(view());
  if (!InvestCommon::isTimeout(error)) return;
  // The count goes up on every timeout, but the alert appears just for the first since the page
  // appeared.
  if (++network_ == 1) InvestCommon::showTimeoutAlert();
}

void ImmediateInvestmentViewController::networkError() {
  InvestCommon::endWithoutNetwork(view());
}

void ImmediateInvestmentViewController::textFieldDidEndEditing(
    const std::shared_ptr<ui::TextField>& textField) {
  // Keeps the amount as last typed. withdrawBtn reads the field again, so what is sent does not
  // depend on this callback having run.
  moneyCount_ = textField->text();
}

bool ImmediateInvestmentViewController::textFieldShouldReturn(
    const std::shared_ptr<ui::TextField>& textField) {
  textField->resignFirstResponder();
  return true;
}

void ImmediateInvestmentViewController::presentLogin() {
  presentViewController(
      ui::NavigationController::initWithRootViewController(ScreenFactory::make(ScreenFactory::Screen::login)),
      true);
}

void ImmediateInvestmentViewController::ImmediateInvestment() {
  // Login is asked for before the amount is looked at. After logging in the user has to tap again;
  // the purchase does not go on by itself.
  if (ZHttpService::isNotLogin()) {
    presentLogin();
    return;
  }
  // The amount checked is the amount enciphered and sent: a pasted text with anything but digits would
  // pass the numeric check on its leading digits and reach the page as it stands.
  const std::string text = field_ ? field_->text() : std::string();
  // A field not yet laid out counts as empty text and is refused here, so withdrawBtn can use
  // field_ without a check of its own.
  if (!isDigitsOnly(text)) {
    ui::MessageHUD::showErrorWithStatus(kNoAmount);
    return;
  }
  // Money is compared in double precision: above 2^24 yuan single precision makes neighbouring amounts
  // equal, and one yuan over the open amount would pass.
  const double amount = base::doubleValue(Json(text));
  const double minimum = base::doubleValue(data_, "minTenderedSum");
  const double open = base::doubleValue(data_, "investmentAmount");
  // Both limits are included: with a minimum of 100 and 5000 still open, 100 and 5000 pass while
  // 99 and 5001 are refused.
  if (amount < minimum || amount > open) {
    ui::MessageHUD::showErrorWithStatus(kOutOfBounds);
    return;
  }
  withdrawBtn();
}

void ImmediateInvestmentViewController::withdrawBtn() {
  auto navigation = navigationController();
  // A second tap while the page is being pushed must not open a second one.
  if (!navigation || navigation->topViewController().get() != this) return;
  // Closes the keyboard before the page slides in; the amount is then taken from the field, which
  // still holds the text just checked.
  field_->resignFirstResponder();
  moneyCount_ = field_->text();
  // Either value may fail to encipher. Both are tested before the address is put together, because
  // dereferencing an empty result would be undefined.
  const auto bidIdSign = encryptField(std::to_string(id_));
  const auto investAmountSign = encryptField(moneyCount_);
  if (!bidIdSign || !investAmountSign) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::kServerBusy);
    return;
  }
  const std::string address = base::BuildSettings::current().apiBaseAddress + kConfirmPath +
                              "?bidIdSign=" + *bidIdSign + "&investAmountSign=" + *investAmountSign;
  auto page = ui::ViewController::make<PushWebViewController>();
  page->setUrl(address);
  // The type has to be set before the push, together with the address, so the page has both when
  // it loads its view.
  page->setType(PushWebViewController::kTypePop);
  navigation->pushViewController(page, true);
}

void ImmediateInvestmentViewController::topUp() {
  // The recharge form needs a logged-in user just as buying does. It is presented in a navigation
  // controller of its own, so it gets its own bar and does not join this page's stack.
  if (ZHttpService::isNotLogin()) {
    presentLogin();
    return;
  }
  presentViewController(ui::NavigationController::initWithRootViewController(
                            ScreenFactory::make(ScreenFactory::Screen::recharge)),
                        true);
}
