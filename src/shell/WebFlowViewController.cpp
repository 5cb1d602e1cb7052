/*
 * Runs one server page flow inside a web view, from the first load to the signal that ends it.
 * `setUrl` must come first, since loading the view builds the bar and at once requests the stored
 * address. From then on the web view's callbacks drive the screen: every navigation it asks about
 * is checked for a result, and the first result is stored, shown and followed by the subclass's
 * way of leaving. The stored result also acts as the switch that stops further loading.
 */
#include "shell/WebFlowViewController.h"

#include "core/session/AppDefaultUtil.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/views/NavigationItem.h"
#include "platform/ui/web/URLCache.h"

void WebFlowViewController::setUrl(const std::string& address) {
  // Nobody stored: the page gets an empty id and shows its own login notice.
  const std::string userId = AppDefaultUtil::sharedInstance().getDefaultUserId().value_or("");
  // With user id 7, "page" becomes "page?id=7" and "page?type=1" becomes "page?type=1&id=7".
  url_ = address + (address.find('?') != std::string::npos ? "&id=" : "?id=") + userId;
}

void WebFlowViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  // The bar comes first because `initWebView` starts the load, and the load callbacks may want to
  // reveal the close button.
  initNaviBar();
  initWebView();
}

void WebFlowViewController::initNaviBar() {
  auto self = sharedFromThisAs<WebFlowViewController>();
  auto container = ui::View::create(ui::Rect(0, 0, 100, 44));

  backItem_ = ui::Button::buttonWithType(ui::ButtonType::custom);
  backItem_->setFrame(ui::Rect(0, 0, 56, 44));
  backItem_->setImageForState(ui::Image::namedIfExists("nav_back"), ui::ControlState::normal);
  backItem_->setTitleForState(kBackTitle, ui::ControlState::normal);
  backItem_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlState::normal);
  backItem_->setImageEdgeInsets(ui::EdgeInsets{0, -15, 0, 0});
  backItem_->setTitleEdgeInsets(ui::EdgeInsets{0, -15, 0, 0});
  backItem_->addTarget(self, &WebFlowViewController::clickedBackItem, ui::ControlEvents::touchUpInside);
  // The screen's way back, which Escape presses (once the page has had it).
  backItem_->setAccessibilityTraits(ui::AccessibilityTrait::button | ui::AccessibilityTrait::backButton);
  container->addSubview(backItem_);

  closeItem_ = ui::Button::buttonWithType(ui::ButtonType::custom);
  closeItem_->setFrame(ui::Rect(56, 0, 44, 44));
  closeItem_->setTitleForState(kCloseTitle, ui::ControlState::normal);
  closeItem_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlState::normal);
  closeItem_->addTarget(self, &WebFlowViewController::clickedCloseItem, ui::ControlEvents::touchUpInside);
  container->addSubview(closeItem_);

  navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::initWithCustomView(container));
}

void WebFlowViewController::initWebView() {
  auto root = view();
  const ui::Rect bounds = root->bounds();
  webView_ = ui::WebView::create(ui::Rect(0, 0, bounds.width(), bounds.height() - 64));
  // The delegate is set before the request is made, so the first address goes through the result
  // check too.
  webView_->setDelegate(sharedFromThisAs<WebFlowViewController>());
  root->addSubview(webView_);

  activityView_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::gray);
  activityView_->setCenter(ui::Point{bounds.width() / 2, bounds.height() / 2});
  activityView_->startAnimating();
  root->addSubview(activityView_);

  // A money step must never show a stale page.
  ui::URLCache::shared().removeAllCachedResponses();
  // The policy covers this one request; emptying the cache beforehand also covers what the page
  // itself loads afterwards.
  if (auto request = ui::URLRequest::requestWithURLCachePolicyTimeoutInterval(
          url_, ui::URLRequest::CachePolicy::reloadIgnoringLocalCacheData, kLoadTimeout)) {
    webView_->loadRequest(*request);
  }
}

// Steps back through the page history first and leaves the screen only when there is none. After a
// step back the close button is shown, so the user can leave without walking through the remaining
// pages.
void WebFlowViewController::clickedBackItem() {
  if (webView_ && webView_->canGoBack()) {
    webView_->goBack();
    closeItem_->setHidden(false);
    return;
  }
  clickedCloseItem();
}

bool WebFlowViewController::webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView,
                                                                            const ui::URLRequest& request,
                                                                            ui::WebViewNavigationType) {
  // The flow is over: whatever the page still tries is not shown.
  if (result_) return false;
  auto result = WebFlowResult::parse(request.url().absoluteString());
  if (!result) {
    // The button may be absent, since a subclass can override `initNaviBar` and build a different
    // bar.
    if (webView.canGoBack() && closeItem_) closeItem_->setHidden(false);
    return true;
  }
  // Stored before anything is shown or closed, so a navigation that arrives during the closing is
  // already refused.
  result_ = result;
  if (result->success) {
    ui::MessageHUD::showSuccessWithStatus(result->message);
  } else {
    ui::MessageHUD::showErrorWithStatus(result->message);
  }
  // Closing may release the last outside owner of this controller; the local pointer keeps it
  // alive until the method has returned.
  auto protector = shared_from_this();
  closeAfterResult();
  // Refusing the load keeps the result address itself from being shown as a page.
  return false;
}

void WebFlowViewController::webViewDidStartLoad(ui::WebView&) {
  if (activityView_) activityView_->startAnimating();
}

void WebFlowViewController::webViewDidFinishLoad(ui::WebView& webView) {
  if (activityView_) activityView_->stopAnimating();
  // The title is read from the document after each finished load, so it follows the user from page
  // to page.
  setTitle(webView.stringByEvaluatingJavaScriptFromString("document.title"));
}

void WebFlowViewController::webViewDidFailLoadWithError(ui::WebView&, const net::HttpError&) {
  // A failed load only stops the spinner; the title and `result_` stay as they were, and the flow
  // remains open.
  if (activityView_) activityView_->stopAnimating();
}
