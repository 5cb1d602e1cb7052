/*
 * Shows one article in a web view and decides which page loads may go ahead. The id and title have
 * to be set before the view loads, since viewDidLoad reads each of them once. The web view's
 * delegate is the progress proxy, which in turn is handed this screen. A held-back request waits
 * in originRequest_ while the probe runs, and the probe's answer sets authed_ and loads that
 * request again.
 */
#include "shell/ExplainWebVCtr.h"

#include "platform/base/BuildSettings.h"
#include "platform/base/Text.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/NavigationItem.h"
#include "shell/NavigationLook.h"

// kArticlePath brings its own leading slash, so the base address should end without one. An id
// such as "7&x=1" becomes "7%26x%3D1" and stays a single value.
std::string ExplainWebVCtr::articleAddress() const {
  // The id goes into a query value, so it cannot reach the path or the host.
  return base::BuildSettings::current().apiBaseAddress + kArticlePath + base::percentEncode(id_);
}

void ExplainWebVCtr::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initNavigationBar();

  const ui::Rect bounds = view()->bounds();
  // The web view ends 64 points short of the view's height: a view 667 high gets a web view of
  // 603.
  rechargewebView_ = ui::WebView::create(ui::Rect(0, 0, bounds.width(), bounds.height() - 64));
  rechargewebView_->setScalesPageToFit(true);
  rechargewebView_->setUserInteractionEnabled(true);
  // An address that yields no request leaves the page empty, but the rest of the screen is still
  // built.
  if (auto request = ui::URLRequest::requestWithURL(articleAddress()))
    rechargewebView_->loadRequest(*request);
  view()->addSubview(rechargewebView_);

  progressProxy_ = YHWebViewProgress::create();
  progressView_ = YHWebViewProgressView::create(ui::Rect(0, 0, bounds.width(), 4));
  progressView_->setAutoresizingMask(ui::Autoresizing::flexibleWidth |
                                     ui::Autoresizing::flexibleBottomMargin);
  progressView_->setProgressBarColor(ui::Color::rgb255(144, 238, 144));
  rechargewebView_->setDelegate(progressProxy_);
  progressProxy_->setProgressView(progressView_);
  progressProxy_->setWebViewProxy(sharedFromThisAs<ExplainWebVCtr>());
  // Added after the web view so that the bar lies over the page's top edge.
  view()->addSubview(progressView_);
}

void ExplainWebVCtr::initNavigationBar() {
  setTitle(titleName_);
  view()->setBackgroundColor(ui::Color::rgb255(245, 240, 236));
  if (auto navigation = navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::fontWithNameSize("Arial-BoldMT", 18), true);
  }
  auto self = sharedFromThisAs<ExplainWebVCtr>();
  navigationItem()->setLeftBarButtonItem(
      backArrowItem(ui::BarButtonItem::targetAction(self, &ExplainWebVCtr::butClick)));
}

// Dismisses rather than pops, so this screen has to be presented, not pushed onto a caller's
// stack.
void ExplainWebVCtr::butClick() {
  dismissViewControllerAnimatedCompletion(true);
}

bool ExplainWebVCtr::webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView,
                                                                     const ui::URLRequest& request,
                                                                     ui::WebViewNavigationType) {
  if (request.url().scheme() != "https" || authed_) return true;
  // A further request held back before the answer replaces this one, and starting the probe again
  // drops the earlier connection, so the latest request is the one loaded.
  originRequest_ = request;
  // The session verifies the server's certificate; one that fails ends the probe and the page stays
  // unshown.
  std::weak_ptr<ExplainWebVCtr> weak = sharedFromThisAs<ExplainWebVCtr>();
  probe_.start(request.url().absoluteString(), [weak] {
    if (auto self = weak.lock()) self->connectionDidReceiveResponse();
  });
  webView.stopLoading();
  return false;
}

void ExplainWebVCtr::connectionDidReceiveResponse() {
  // Set before the reload below, because that load may be put to the same check and would
  // otherwise be held back again.
  authed_ = true;
  probe_.cancel();
  if (originRequest_ && rechargewebView_) {
    rechargewebView_->setScalesPageToFit(true);
    rechargewebView_->loadRequest(*originRequest_);
  }
}
