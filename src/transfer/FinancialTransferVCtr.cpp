/*
 * Loads one claim by its id, shows it as caption and value rows, and sends it back as an offer for
 * sale. Loading the view asks for the claim; its answer fills titleName_ and titleName1_, draws
 * the panel and then the submit button, whose tap sends those same two values. The two requests
 * run on separate clients, and the shared success callback tells their answers apart by comparing
 * the client. submitting_ spans an offer from the tap to its refusal, failure or the screen being
 * left, and the button's enabled state follows it.
 */
#include "transfer/FinancialTransferVCtr.h"

#include <nlohmann/json.hpp>

#include "core/api/ServerReply.h"
#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "invest/InvestCommon.h"
#include "platform/base/Text.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/NavigationItem.h"
#include "shell/NavigationLook.h"

namespace {

// Caption k belongs to entry k of the vector built in takeClaimData, so the two lists must keep
// the same order and length. A caption without a value, or the reverse, is not drawn.
constexpr const char* kCaptions[] = {"转让标标题", "转让方式", "转让期限",         "转让原因",
                                     "投标本金",   "待收本金", "本息合计应收金额", "剩余应收金额"};

std::shared_ptr<ui::Label> rowLabel(const ui::Rect& frame, const std::string& text,
                                    ui::TextAlignment alignment) {
  auto label = ui::Label::create(frame);
  label->setFont(ui::Font::systemFontOfSize(14));
  label->setTextAlignment(alignment);
  label->setText(text);
  return label;
}

}  // namespace

std::shared_ptr<FinancialTransferVCtr> FinancialTransferVCtr::create() {
  return ui::ViewController::make<FinancialTransferVCtr>();
}

FinancialTransferVCtr::~FinancialTransferVCtr() {
  if (requestClient1_) requestClient1_->cancel();
  if (requestClient_) requestClient_->cancel();
}

void FinancialTransferVCtr::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initNavigationBar();
  requestData();
}

void FinancialTransferVCtr::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  if (requestClient1_) requestClient1_->cancel();
  if (requestClient_) requestClient_->cancel();
  // A cancelled offer may be made again when the form comes back.
  endSubmitting();
}

void FinancialTransferVCtr::initNavigationBar() {
  setTitle(kTitle);
  if (auto navigation = navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::fontWithNameSize("Arial-BoldMT", 18), true);
  }
  auto self = sharedFromThisAs<FinancialTransferVCtr>();
  auto cancel = ui::BarButtonItem::initWithTitleStyleTargetAction(
      kCancel, ui::BarButtonItem::Style::plain,
      ui::BarButtonItem::targetAction(self, &FinancialTransferVCtr::butClick));
  cancel->setTintColor(ui::Color::whiteColor());
  navigationItem()->setLeftBarButtonItem(cancel);
  view()->setBackgroundColor(ui::Color::rgb255(245, 240, 236));
}

void FinancialTransferVCtr::requestData() {
  if (ZHttpService::isNotLogin()) {
    ui::MessageHUD::showErrorWithStatus(kLoginFirst);
    return;
  }
  InvestCommon::send(requestClient_, sharedFromThisAs<FinancialTransferVCtr>(),
                     Params{{"OPT", "3002"}, {"investId", std::to_string(id_)}});
}

void FinancialTransferVCtr::submitAccountInfo() {
  // One offer per tap: the button stays off while an offer is on the wire.
  if (submitting_) return;
  if (ZHttpService::isNotLogin()) {
    ui::MessageHUD::showErrorWithStatus(kLoginFirst);
    return;
  }
  // The flag goes up before the request is sent, but after the login check, whose early return
  // would otherwise leave the button blocked.
  submitting_ = true;
  if (submitButton_) submitButton_->setEnabled(false);
  const auto user = UserInfoHolder::userInfo();
  // The title goes escaped for an address; the request road escapes every value once more, so the
  // server, after decoding the address, reads it escaped once, as it expects.
  InvestCommon::send(requestClient1_, sharedFromThisAs<FinancialTransferVCtr>(),
                     Params{{"OPT", "3003"},
                            {"transferTitle", base::escapeRFC2396(titleName_)},
                            {"transferPrice", titleName1_},
                            {"investId", std::to_string(id_)},
                            {"userId", user ? user->userId() : std::string()}});
}

void FinancialTransferVCtr::butClick() {
  close();
}

void FinancialTransferVCtr::close() {
  // This reference keeps the controller alive until the call returns, even if dismissing drops the
  // other owners.
  auto protector = shared_from_this();
  dismissViewController(true, [] {});
}

void FinancialTransferVCtr::endSubmitting() {
  submitting_ = false;
  // No button exists until a claim has been shown, yet this also runs when the screen is left or
  // the network fails before that.
  if (submitButton_) submitButton_->setEnabled(true);
}

void FinancialTransferVCtr::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>& client, const std::shared_ptr<net::Task>&, const Json& object) {
  // The null test matters because an unset client member is null too and would match a null
  // argument.
  if (client && client == requestClient_) {
    takeClaimData(object);
  } else if (client && client == requestClient1_) {
    takeOfferAnswer(object);
  }
}

void FinancialTransferVCtr::takeClaimData(const Json& object) {
  if (!ServerReply::isSuccess(object)) {
    InvestCommon::showFailure(object);
    // Without a claim there is nothing to offer, so the form closes; a refused offer keeps it open
    // instead.
    close();
    return;
  }
  const Json empty = Json::object();
  // Reading a missing key from a const Json is not allowed in nlohmann, so contains is asked
  // first. Both branches are const lvalues, so list refers to one of them without a copy, and
  // empty has to outlive it.
  const Json& list = object.contains("list") && object["list"].is_object() ? object["list"] : empty;
  const auto amount = [&](const char* key) { return base::textOf(list, key) + "元"; };
  // Both values are kept without a unit because submitAccountInfo sends them: a price of "500" is
  // shown as "500元" but sent as "500".
  titleName_ = base::textOf(list, "debtTitle");
  titleName1_ = base::textOf(list, "endReceivedInterest");
  dataArray_ = {titleName_,
                "定价转让",
                "1天",
                "因故转让",
                amount("investAmount"),
                amount("remainReceivedCorpus"),
                amount("receivingAmount"),
                amount("remainReceivedAmount")};
  initContentViewTitle(dataArray_, titleName1_ + "元");
}

void FinancialTransferVCtr::takeOfferAnswer(const Json& object) {
  if (!ServerReply::isSuccess(object)) {
    // The offer was refused: the form stays for the user to read the reason or to try again.
    InvestCommon::showFailure(object);
    endSubmitting();
    return;
  }
  ui::MessageHUD::showSuccessWithStatus(base::textOf(object, "msg"));
  close();
}

void FinancialTransferVCtr::httpResponseFailureDataTaskDidFailWithError(
    const std::shared_ptr<NetWorkClient>& client, const std::shared_ptr<net::Task>&, const net::HttpError&) {
  // A failed claim request changes nothing here, since the flag belongs to the offer alone.
  if (client && client == requestClient1_) endSubmitting();
}

void FinancialTransferVCtr::networkError() {
  ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
  // This callback names no client, so the flag is cleared whichever request was running.
  endSubmitting();
}

void FinancialTransferVCtr::initContentViewTitle(const std::vector<std::string>& values,
                                                 const std::string& price) {
  const double width = view()->bounds().width();
  // A second call would otherwise stack a new panel on the old one.
  if (panel_) panel_->removeFromSuperview();
  panel_ = ui::View::create();
  panel_->setBackgroundColor(ui::Color::whiteColor());
  panel_->layer().setBorderWidth(1);
  panel_->layer().setBorderColor(ui::Color::rgb255(210, 210, 210));
  for (std::size_t k = 0; k < values.size() && k < std::size(kCaptions); ++k) {
    // Rows are 30 high from 17 on: k = 0 gives 17 and k = 7 gives 227, so the eighth row ends at
    // 257, above the divider at 272.
    const double y = 17 + 30 * static_cast<double>(k);
    panel_->addSubview(rowLabel(ui::Rect(15, y, 150, 30), kCaptions[k], ui::TextAlignment::left));
    panel_->addSubview(rowLabel(ui::Rect(width - 165, y, 150, 30), values[k], ui::TextAlignment::right));
  }
  auto divider = ui::ImageView::create(ui::Rect(0, 272, width, 5));
  divider->setImage(ui::Image::named("分割线@2x"));
  panel_->addSubview(divider);
  auto priceCaption = rowLabel(ui::Rect(15, 297, 200, 30), "待收本金转让底价", ui::TextAlignment::left);
  panel_->addSubview(priceCaption);
  panel_->addSubview(rowLabel(ui::Rect(width - 165, 297, 150, 30), price, ui::TextAlignment::right));
  // The height follows the price row: 297 + 30 + 20 = 347.
  panel_->setFrame(ui::Rect(0, 0, width, priceCaption->frame().maxY() + 20));
  view()->addSubview(panel_);
  AddThirdView();
}

void FinancialTransferVCtr::AddThirdView() {
  const ui::Rect bounds = view()->bounds();
  if (submitButton_) submitButton_->removeFromSuperview();
  submitButton_ = ui::Button::create(ui::Rect(0, bounds.height() - 45, bounds.width(), 45));
  submitButton_->setBackgroundColor(ui::Color::rgb255(191, 46, 46));
  submitButton_->setTitleForState(kSubmit, ui::ControlState::normal);
  submitButton_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlState::normal);
  submitButton_->addTarget(sharedFromThisAs<FinancialTransferVCtr>(),
                           &FinancialTransferVCtr::submitAccountInfo, ui::ControlEvents::touchUpInside);
  // A button rebuilt while an offer is pending must start disabled, or it would look ready while
  // submitAccountInfo ignores its taps.
  submitButton_->setEnabled(!submitting_);
  view()->addSubview(submitButton_);
}
