/*
 * Shows one news article: an empty page is laid out first, then a request by id is sent, and the
 * reply fills the labels and the web view. The views must exist before the request goes out,
 * because the reply handler writes to them without a null check. The opener has to set the id and
 * title before the view loads, as both are read during loading, while the type text is read only
 * when the user goes back. The request is cancelled both on going back and when the view
 * disappears.
 */
#include "content/InfoNewsViewController.h"

#include <nlohmann/json.hpp>

#include "content/ArticleHtml.h"
#include "content/ContentLook.h"
#include "core/api/ServerReply.h"
#include "core/session/ZHttpService.h"
#include "core/widgets/ColorTools.h"
#include "core/widgets/PictureButtonLabels.h"
#include "platform/base/Clock.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/NavigationItem.h"

std::shared_ptr<InfoNewsViewController> InfoNewsViewController::create() {
  return ui::ViewController::make<InfoNewsViewController>();
}

void InfoNewsViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initView();
  initData();
}

void InfoNewsViewController::initNavigationBar() {
  // The closures below end up in bar buttons that this controller's own navigation item holds. A
  // strong pointer in them would make the page own itself and never be freed, so they capture a
  // weak one and do nothing once the page is gone.
  std::weak_ptr<InfoNewsViewController> weak = sharedFromThisAs<InfoNewsViewController>();
  ContentLook::applyBar(*this, kTitle, [weak] {
    if (auto self = weak.lock()) self->backClick();
  });
  // A page shown without a navigation controller has no bar to tint, and the colour step is
  // skipped.
  if (auto navigation = navigationController())
    navigation->navigationBar()->setBarTintColor(ColorTools::colorWithHexString("#195a9c"));
  auto share = ui::BarButtonItem::initWithImageStyleTargetAction(
      ui::Image::named("nav_share"), ui::BarButtonItem::Style::plain, [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->ShareClick();
      });
  share->setTintColor(ui::Color::whiteColor());
  share->setAccessibilityLabel(PictureButtonLabels::kShare);
  navigationItem()->setRightBarButtonItem(share);
}

void InfoNewsViewController::initView() {
  initNavigationBar();
  const double width = view()->bounds().width();
  const double height = view()->bounds().height();
  view()->setBackgroundColor(ui::Color::whiteColor());
  auto header = ui::View::create(ui::Rect(0, 0, width, kHeaderHeight));
  header->setBackgroundColor(ui::Color::whiteColor());
  view()->addSubview(header);

  titlelabel_ = ui::Label::create(ui::Rect(12, 68, width - 24, 25));
  titlelabel_->setTextAlignment(ui::TextAlignment::center);
  titlelabel_->setFont(ui::Font::boldSystemFontOfSize(13.5));
  titlelabel_->setAdjustsFontSizeToFitWidth(true);
  titlelabel_->setText(titleString_);
  view()->addSubview(titlelabel_);

  // Date and author share one line directly under the header. On a view 320 wide the date starts
  // at x 50 and the author at x 210, both running from y 90 to y 110, where the web view begins.
  datelabel_ = ui::Label::create(ui::Rect(width / 2 - 110, kHeaderHeight, 120, 20));
  countlabel_ = ui::Label::create(ui::Rect(width / 2 + 50, kHeaderHeight, 120, 20));
  for (const auto& label : {datelabel_, countlabel_}) {
    label->setTextColor(ui::Color::lightGrayColor());
    label->setFont(ui::Font::boldSystemFontOfSize(11));
    label->setNumberOfLines(0);
    view()->addSubview(label);
  }

  // The web view takes what is left below y 110: on a 320 by 568 view it is 314 wide and 458 high.
  contentView_ = ui::WebView::create(ui::Rect(3, kContentTop, width - 6, height - kContentTop));
  contentView_->setBackgroundColor(ui::Color::clearColor());
  auto scroll = contentView_->scrollView();
  scroll->setShowsVerticalScrollIndicator(false);
  scroll->setBounces(false);
  ui::Rect frame = scroll->frame();
  // The scroll view is made 80 taller than the web view around it, so a web view of 458 gets a
  // scroll frame of 538.
  frame.size.height = contentView_->bounds().height() + 80;
  scroll->setFrame(frame);
  view()->addSubview(contentView_);
}

void InfoNewsViewController::initData() {
  // An article is asked for by its id only: without one there is nothing to ask for.
  if (newsId_.empty()) return;
  // The client is made once and kept as a member, so that leaving the page can cancel the request
  // and a later call reuses the same client and delegate.
  if (!requestClient_) {
    requestClient_ = NetWorkClient::create();
    requestClient_->setDelegate(sharedFromThisAs<InfoNewsViewController>());
  }
  requestClient_->requestGetWithParameters(ContentLook::kServicesPath, {{"OPT", kOpt}, {"id", newsId_}});
}

void InfoNewsViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // The client is null when the article had no id, since no request was made then.
  if (requestClient_) requestClient_->cancel();
}

void InfoNewsViewController::backClick() {
  // Closing the page may drop the last outside reference to it. This local pointer keeps the
  // object alive until the method returns.
  auto protector = shared_from_this();
  if (requestClient_) requestClient_->cancel();
  // The way out must match the way in: a page marked as a push message was presented and is
  // dismissed, while one with other type text, or none, is popped from its navigation stack.
  if (typeStr_ == kPushType) {
    dismissViewControllerAnimatedCompletion(true);
  } else if (auto navigation = navigationController()) {
    navigation->popViewControllerAnimated(true);
  }
}

void InfoNewsViewController::ShareClick() {
  if (ZHttpService::isNotLogin()) ui::MessageHUD::showErrorWithStatus(kLoginFirst);
}

void InfoNewsViewController::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const Json& object) {
  // A refused request leaves the opener's title on the page and changes no label.
  if (!ServerReply::isSuccess(object)) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(object));
    return;
  }
  titlelabel_->setText(base::textOf(object, "title"));
  // The time is an object inside the reply, with its own "time" in milliseconds. Dividing by 1000
  // gives the seconds formatDate takes: 1500000000000 becomes 1500000000, which is 2017-07-14 in
  // UTC.
  const Json& time = base::objectOf(object, "time");
  // Without a publication time the date stays empty rather than reading 1970.
  if (time.contains("time") && !time["time"].is_null())
    datelabel_->setText(base::formatDate(base::doubleValue(time, "time") / 1000.0, "yyyy-MM-dd"));
  authorStr_ = base::textOf(object, "author");
  countlabel_->setText("作者:" + authorStr_);
  // Title, date and author are already set here, so an article without a text body still shows
  // them and only the web view stays as it was.
  auto content = object.find("content");
  if (content == object.end() || !content->is_string()) return;
  // The page is loaded without a base address, so a relative path in the HTML would lead nowhere.
  // The rewriting therefore has to come before the load, and contentStr_ keeps the rewritten text,
  // not the server's.
  contentStr_ = ArticleHtml::rewrittenContent(content->get<std::string>());
  contentView_->loadHTMLStringBaseURL(contentStr_, std::nullopt);
}

void InfoNewsViewController::httpResponseFailureDataTaskDidFailWithError(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const net::HttpError& error) {
  // The numeric code is added to the prefix: code 404 reads "失败：404".
  ui::MessageHUD::showErrorWithStatus(kFailurePrefix + std::to_string(error.code));
}

void InfoNewsViewController::networkError() {
  ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
}
