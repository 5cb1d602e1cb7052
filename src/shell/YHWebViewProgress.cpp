/*
 * Turns the start, finish and failure calls of a web view into one rising value for a progress
 * view. Apart from the marker request, a delegate call goes to the proxy first and then changes
 * the load counts and the value. A start lifts the value to 0.7, a finish moves it towards 0.9,
 * and a failure, a completed current page or the marker request takes it to 1.0. A new top-level
 * navigation resets it, unless loadRequested() has just done so for that address.
 */
#include "shell/YHWebViewProgress.h"

#include <algorithm>
#include <cstdio>

namespace {

bool isWebScheme(const std::string& scheme) {
  return scheme == "http" || scheme == "https";
}

}  // namespace

bool YHWebViewProgress::webViewShouldStartLoadWithRequestNavigationType(
    ui::WebView& webView, const ui::URLRequest& request, ui::WebViewNavigationType navigationType) {
  // The marker is this estimator's own address, never a page: it is caught even without a proxy, so
  // the hidden frame never loads anything.
  if (checkIfRPCURL(request)) {
    completeProgress();
    return false;
  }
  // The proxy may release the last outside reference to this object during the call, so a local
  // one keeps the members valid until the method returns.
  auto keep = shared_from_this();
  bool answer = true;
  if (auto proxy = webViewProxy()) {
    answer = proxy->webViewShouldStartLoadWithRequestNavigationType(webView, request, navigationType);
  }

  bool isFragmentJump = false;
  if (request.url().hasFragment()) {
    // With page /a loaded, a request for /a#b strips to the same address, so it counts as a jump
    // within the page and leaves the progress alone.
    const std::string nonFragment = request.url().stringWithoutFragment();
    const auto current = webView.request();
    isFragmentJump = current && nonFragment == current->url().absoluteString();
  }
  const bool isTopLevelNavigation = request.mainDocumentURL() == request.url();
  if (answer && !isFragmentJump && isWebScheme(request.url().scheme()) && isTopLevelNavigation) {
    const bool requested =
        awaitingStart_ && currentURL_ && currentURL_->absoluteString() == request.url().absoluteString();
    currentURL_ = request.url();
    // loadRequested() has already reset and moved to 0.7 for this address; a second reset would
    // drop the bar back to 0.
    if (!requested) reset();
  }
  return answer;
}

void YHWebViewProgress::loadRequested(const ui::URLRequest& request) {
  currentURL_ = request.url();
  reset();
  // Set after reset(), which clears the flag.
  awaitingStart_ = true;
  startProgress();
}

void YHWebViewProgress::webViewDidStartLoad(ui::WebView& webView) {
  auto keep = shared_from_this();
  if (auto proxy = webViewProxy()) proxy->webViewDidStartLoad(webView);
  awaitingStart_ = false;
  ++loadingCount_;
  maxLoadCount_ = std::max(maxLoadCount_, loadingCount_);
  startProgress();
}

void YHWebViewProgress::webViewDidFinishLoad(ui::WebView& webView) {
  auto keep = shared_from_this();
  if (auto proxy = webViewProxy()) proxy->webViewDidFinishLoad(webView);
  // A load that started before the last reset ends after it; the count stays at 0 rather than wrapping.
  if (loadingCount_ > 0) --loadingCount_;
  incrementProgress();
  const std::string readyState = readReadyState(webView);
  if (readyState == "complete" && isCurrentPage(webView)) completeProgress();
}

void YHWebViewProgress::webViewDidFailLoadWithError(ui::WebView& webView, const net::HttpError& error) {
  auto keep = shared_from_this();
  if (auto proxy = webViewProxy()) proxy->webViewDidFailLoadWithError(webView, error);
  if (loadingCount_ > 0) --loadingCount_;
  incrementProgress();
  // Called for the script it injects into an interactive page; the state itself is not needed,
  // since a failure completes the estimate anyway.
  readReadyState(webView);
  // Every failure, a cancelled load included, ends the estimate.
  completeProgress();
}

std::string YHWebViewProgress::readReadyState(ui::WebView& webView) {
  const std::string readyState = webView.stringByEvaluatingJavaScriptFromString("document.readyState");
  if (readyState == "interactive") {
    interactive_ = true;
    if (const auto page = webView.request()) {
      webView.stringByEvaluatingJavaScriptFromString(
          completionScript(page->mainDocumentURL().scheme(), page->mainDocumentURL().host()));
    }
  }
  return readyState;
}

bool YHWebViewProgress::isCurrentPage(ui::WebView& webView) const {
  const auto page = webView.request();
  return currentURL_ && page && *currentURL_ == page->mainDocumentURL();
}

void YHWebViewProgress::startProgress() {
  if (progress_ < kInitialProgressValue) setProgress(kInitialProgressValue);
}

void YHWebViewProgress::incrementProgress() {
  const float p = progress_;
  const float share =
      maxLoadCount_ == 0 ? 0.0f : static_cast<float>(loadingCount_) / static_cast<float>(maxLoadCount_);
  // At 0.7 with one of two loads still open, the value becomes 0.7 + 0.2 * 0.5 = 0.8. With none
  // open the share is 0 and the value stays. After completion the result is at most 0.9, which
  // setProgress() ignores.
  setProgress(std::min(p + (kFinalProgressValue - p) * share, kFinalProgressValue));
}

void YHWebViewProgress::completeProgress() {
  setProgress(1.0f);
}

void YHWebViewProgress::reset() {
  awaitingStart_ = false;
  loadingCount_ = 0;
  maxLoadCount_ = 0;
  interactive_ = false;
  setProgress(0.0f);
}

void YHWebViewProgress::setProgress(float progress) {
  // Only 0 or a rise gets through, so a late call cannot pull the bar back. A repeated 0 is still
  // passed on to the view.
  if (!(progress == 0.0f || progress > progress_)) return;
  progress_ = progress;
  if (progressView_) progressView_->setProgressAnimated(progress, true);
}

bool YHWebViewProgress::checkIfRPCURL(const ui::URLRequest& request) const {
  // Only the path counts, because the script asks for the marker on whatever scheme and host the
  // page has.
  return request.url().path() == kCompleteRPCURLPath;
}

std::string YHWebViewProgress::completionScript(const std::string& scheme, const std::string& host) {
  return "window.addEventListener('load',function() { var iframe = document.createElement('iframe'); "
         "iframe.style.display = 'none'; iframe.src = '" +
         escapedForScriptString(scheme) + "://" + escapedForScriptString(host) + kCompleteRPCURLPath +
         "'; document.body.appendChild(iframe);  }, false);";
}

std::string YHWebViewProgress::escapedForScriptString(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, a byte from 0x80 up would be negative and wrongly match the control
    // range below.
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\'':
        out += "\\'";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '<':
        // "</script>" must not close the element the script may sit in.
        out += "\\x3C";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
          out += buffer;
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
          // The line and paragraph separators end a line inside a script string.
          out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          // The separator takes three bytes: this moves to its last one, and the loop's own step
          // passes that.
          i += 2;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}
