/*
 * Runs a server page and decides on each navigation whether it ends the flow, waits for the probe
 * or loads. A held request is stored, probed and loaded again once the probe answers.
 */
#include "account/EscrowWebPage.h"

#include "platform/base/BuildSettings.h"
#include "platform/ui/controllers/MessageHUD.h"

std::string EscrowWebPage::pageAddress() const {
  return base::BuildSettings::current().apiBaseAddress + path_;
}

bool EscrowWebPage::isResultSignal(const std::string& address) {
  // Only the beginning is compared, so the address may carry more text behind the marker.
  const std::string prefix = base::BuildSettings::current().apiBaseAddress + WebFlowResult::kSignalMarker;
  return address.starts_with(prefix);
}

void EscrowWebPage::loadPage(const ui::Rect& frame, const ui::Color& background) {
  webView_ = ui::WebView::create(frame);
  webView_->setBackgroundColor(background);
  webView_->setScalesPageToFit(true);
  webView_->setUserInteractionEnabled(true);
  webView_->setDelegate(sharedFromThisAs<EscrowWebPage>());
  if (auto request = ui::URLRequest::requestWithURL(pageAddress())) webView_->loadRequest(*request);
  view()->addSubview(webView_);
}

bool EscrowWebPage::webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView,
                                                                    const ui::URLRequest& request,
                                                                    ui::WebViewNavigationType) {
  const std::string address = request.url().absoluteString();
  // Checked before the https rule, so a signal ends the flow whether or not the probe has
  // answered, and its address is never loaded.
  if (isResultSignal(address)) {
    result_ = WebFlowResult::read(address);
    if (result_->success) {
      ui::MessageHUD::showSuccessWithStatus(successText_);
    } else {
      ui::MessageHUD::showErrorWithStatus(result_->message);
    }
    // finishFlow may release the last owner of the screen, which must outlive this call.
    auto protector = shared_from_this();
    finishFlow();
    return false;
  }
  if (request.url().scheme() != "https" || authed_) return true;
  originRequest_ = request;
  startProbe(request);
  webView.stopLoading();
  return false;
}

void EscrowWebPage::startProbe(const ui::URLRequest& request) {
  std::weak_ptr<EscrowWebPage> weak = sharedFromThisAs<EscrowWebPage>();
  probe_.start(request.url().absoluteString(), [weak] {
    if (auto self = weak.lock()) self->connectionDidReceiveResponse();
  });
}

void EscrowWebPage::connectionDidReceiveResponse() {
  // Set before the reload, because loading asks the navigation method again, and an unset flag
  // would hold the same page once more.
  authed_ = true;
  probe_.cancel();
  if (originRequest_ && webView_) {
    webView_->setScalesPageToFit(true);
    webView_->loadRequest(*originRequest_);
  }
}
