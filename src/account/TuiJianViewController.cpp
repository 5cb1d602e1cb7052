/*
 * Shows a referral offer that is requested anew each time the page appears. viewWillAppear sends
 * the request, a successful answer is stored in the fields, and createUI then rebuilds the content
 * from them; leaving the page cancels the request. The link is only stored by the answer and is
 * read later, when fengXiang shares it. A timeout counter, reset on each appearance, limits the
 * alerts.
 */
#include "account/TuiJianViewController.h"

#include "account/MemberLook.h"
#include "core/api/ServerReply.h"
#include "core/session/ZHttpService.h"
#include "invest/InvestCommon.h"
#include "invest/ShareOffer.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/NavigationItem.h"
#include "shell/NavigationLook.h"
#include "user/UserScreenKit.h"

namespace {

bool isWebAddress(const std::string& address) {
  // rfind with position 0 can match only at the very start, so this is a prefix test; it is
  // case-sensitive, and an empty address fails it.
  return address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0;
}

}  // namespace

std::shared_ptr<TuiJianViewController> TuiJianViewController::create() {
  return ui::ViewController::make<TuiJianViewController>();
}

void TuiJianViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  initNVC();
}

void TuiJianViewController::initNVC() {
  setTitle(kTitle);
  // The page may be shown outside a navigation controller, in which case there is no bar to style.
  if (auto navigation = navigationController())
    applyNavigationLook(*navigation->navigationBar(), ui::Font::systemFontOfSize(19));
  // The page's navigation item keeps this closure, so a strong pointer would tie the page to
  // itself.
  std::weak_ptr<TuiJianViewController> weak = sharedFromThisAs<TuiJianViewController>();
  auto item = UserScreenKit::backItem([weak](ui::BarButtonItem&) {
    if (auto self = weak.lock()) self->back();
  });
  item->setStyle(ui::BarButtonItem::Style::done);
  navigationItem()->setLeftBarButtonItem(item);
}

void TuiJianViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  initData();
  // Starts the timeout count again, so a new appearance may show its own alert.
  network_ = 0;
}

void TuiJianViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  if (requestClient_) requestClient_->cancel();
}

void TuiJianViewController::initData() {
  // Without a login there is no user id to ask with; content from an earlier answer stays on the
  // page.
  if (ZHttpService::isNotLogin()) {
    ui::MessageHUD::showErrorWithStatus(MemberLook::kLoginFirst);
    return;
  }
  InvestCommon::send(requestClient_, sharedFromThisAs<TuiJianViewController>(),
                     {{"OPT", kOpt}, {"id", MemberLook::currentUserId()}});
}

void TuiJianViewController::back() {
  // Holds the page until the method ends, even if dismissal drops its last other owner.
  auto protector = shared_from_this();
  dismissViewControllerAnimatedCompletion(true);
}

void TuiJianViewController::createUI() {
  // Each answer lays the content out afresh over the last one.
  if (backgroundView_) backgroundView_->removeFromSuperview();
  const ui::Size screen = ui::Screen::main().bounds().size;
  backgroundView_ = ui::ImageView::create(ui::Rect(0, 0, screen.width, screen.height - 64));
  backgroundView_->setImage(ui::Image::named(kBackground));
  backgroundView_->setContentMode(ui::ContentMode::scaleToFill);

  // Screens 480 points high get fixed frames; other heights use frames scaled by InvestCommon.
  const bool small = screen.height == 480;
  promoteView_ = ui::ImageView::create(small ? ui::Rect(90, 240, 140, 140)
                                             : InvestCommon::scaledRect(80, 295, 160, 160));
  // ID_ holds the answer's "promoteImg" value, that is, the picture to load and not a user's id.
  InvestCommon::loadServerImage(promoteView_, ID_);

  rewardLabel_ =
      ui::Label::create(small ? ui::Rect(190, 160, 90, 40) : InvestCommon::scaledRect(180, 200, 80, 40));
  rewardLabel_->setText(reward_ + "元");
  rewardLabel_->setFont(ui::Font::systemFontOfSize(32));
  rewardLabel_->setTextColor(ui::Color::whiteColor());

  // Both views are children of the background, so removing that one view on the next answer clears
  // the whole content.
  backgroundView_->addSubview(rewardLabel_);
  backgroundView_->addSubview(promoteView_);
  view()->addSubview(backgroundView_);
}

void TuiJianViewController::fengXiang() {
  // The link goes out as an address of the web; a missing or other kind of link is not shared.
  if (!isWebAddress(spreadLink_) || !ui::Image::hasNamed(kShareLogo)) return;
  // Before the first successful answer the link is empty, so the check above has already returned.
  ShareOffer::share(services::ShareContent{
      .text = kShareText, .images = {kShareLogo}, .url = spreadLink_, .title = kShareTitle});
}

void TuiJianViewController::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const Json& object) {
  // A refused request changes none of the stored fields, so the earlier content and link remain in
  // use.
  if (!ServerReply::isSuccess(object)) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(object));
    return;
  }
  ID_ = base::textOf(object, "promoteImg");
  spreadLink_ = base::textOf(object, "spreadLink");
  reward_ = base::textOf(object, "reward");
  // Must follow the assignments, since createUI reads ID_ and reward_.
  createUI();
}

void TuiJianViewController::httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>&,
                                                                        const std::shared_ptr<net::Task>&,
                                                                        const net::HttpError& error) {
  // Failures other than a timeout leave the page as it is, with no message from here.
  if (!InvestCommon::isTimeout(error)) return;
  // One alert per appearance, however many requests time out.
  if (++network_ <= 1) InvestCommon::showTimeoutAlert();
}

void TuiJianViewController::networkError() {
  ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
}
