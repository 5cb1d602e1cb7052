#include "shell/AdViewController.h"

#include "core/api/ServerReply.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/NavigationItem.h"
#include "platform/ui/web/URLRequest.h"
#include "shell/NavigationLook.h"

namespace {

const ui::Color kBarRed = ui::Color::rgb255(191, 46, 46);
const ui::Color kProgressGreen = ui::Color::rgb255(144, 238, 144);

}  // namespace

void AdViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initNVC();
  createWebView();
  addProgress();
  view()->setBackgroundColor(kBarRed);
  // The bar shows from the moment the page is asked for, not only once the engine reports its start:
  // until then the screen would be bare.
  loadPage();
}

void AdViewController::initNVC() {
  setTitle(titleName_);
  auto self = sharedFromThisAs<AdViewController>();
  navigationItem()->setLeftBarButtonItem(
      backArrowItem(ui::BarButtonItem::targetAction(self, &AdViewController::back)));
  if (auto navigation = navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::systemFontOfSize(19));
  }
}

void AdViewController::createWebView() {
  const ui::Rect bounds = view()->bounds();
  webView_ = ui::WebView::create(ui::Rect(0, 0, bounds.width(), bounds.height() - 64));
  webView_->setBackgroundColor(ui::Color::clearColor());
  webView_->scrollView()->setBounces(false);
  view()->addSubview(webView_);
}

void AdViewController::loadPage() {
  // Addresses come from the server and from push messages: nothing but web pages is opened.
  if (auto request = ui::URLRequest::requestWithURL(url_)) {
    const std::string& scheme = request->url().scheme();
    if (scheme == "http" || scheme == "https") {
      webView_->loadRequest(*request);
      progressProxy_->loadRequested(*request);
    }
  }
}

void AdViewController::addProgress() {
  progressProxy_ = YHWebViewProgress::create();
  progressView_ = YHWebViewProgressView::create(ui::Rect(0, 0, view()->bounds().width(), 4));
  progressView_->setAutoresizingMask(ui::Autoresizing::flexibleWidth |
                                     ui::Autoresizing::flexibleBottomMargin);
  progressView_->setProgressBarColor(kProgressGreen);
  webView_->setDelegate(progressProxy_);
  progressProxy_->setProgressView(progressView_);
  progressProxy_->setWebViewProxy(sharedFromThisAs<AdViewController>());
  view()->addSubview(progressView_);
}

void AdViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  panDuanWangLuo();
}

void AdViewController::panDuanWangLuo() {
  std::weak_ptr<AdViewController> weak = sharedFromThisAs<AdViewController>();
  conn_ = net::Reachability::shared().observe([weak](bool reachable) {
    if (auto self = weak.lock()) self->checkNetworkState(reachable);
  });
}

void AdViewController::checkNetworkState(bool reachable) {
  // The one monitor stands for both the local Wi-Fi and the internet connection.
  if (!reachable && !net::Reachability::shared().isReachable()) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
  }
}

void AdViewController::back() {
  dismissViewControllerAnimatedCompletion(true);
}

void AdViewController::webViewDidFinishLoad(ui::WebView& webView) {
  // A page opened without a title of its own (a banner's) is named by the page, as the money pages are.
  if (!titleName_.empty()) return;
  const std::string title = webView.stringByEvaluatingJavaScriptFromString("document.title");
  if (!title.empty()) setTitle(title);
}

void AdViewController::webViewDidFailLoadWithError(ui::WebView&, const net::HttpError&) {
  auto label = ui::Label::create(ui::Rect(0, 100, view()->bounds().width(), 40));
  label->setText(kNoConnectionText);
  label->setTextAlignment(ui::TextAlignment::center);
  view()->addSubview(label);
  failureLabels_.push_back(label);
}
