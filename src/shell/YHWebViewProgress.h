#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/web/URLRequest.h"
#include "platform/ui/web/WebView.h"
#include "shell/YHWebViewProgressViewProtocol.h"

// Estimates the load progress of a web view that reports only the start, end and failure of each load
// (frames included). It sits between the web view and the screen as the web view's delegate, passes
// every call on to the screen (its proxy), and counts loads, reads the page's ready state and injects a
// script that asks for a marker address once the page's load event has fired.
//
// Values: 0 at each new top-level navigation, 0.7 as soon as a load starts, up to 0.9 while loads run,
// 1.0 once the page is complete. The estimate never goes back except to 0.
class YHWebViewProgress : public ui::WebViewDelegate, public std::enable_shared_from_this<YHWebViewProgress> {
 public:
  static constexpr const char* kCompleteRPCURLPath = "/yhwebviewprogressproxy/complete";
  static constexpr float kInitialProgressValue = 0.7f;
  static constexpr float kInteractiveProgressValue = 0.9f;
  static constexpr float kFinalProgressValue = 0.9f;

  static std::shared_ptr<YHWebViewProgress> create() { return std::make_shared<YHWebViewProgress>(); }

  float progress() const { return progress_; }
  const std::shared_ptr<YHWebViewProgressViewProtocol>& progressView() const { return progressView_; }
  void setProgressView(std::shared_ptr<YHWebViewProgressViewProtocol> view) {
    progressView_ = std::move(view);
  }
  std::shared_ptr<ui::WebViewDelegate> webViewProxy() const { return webViewProxy_.lock(); }
  void setWebViewProxy(std::weak_ptr<ui::WebViewDelegate> proxy) { webViewProxy_ = std::move(proxy); }

  unsigned loadingCount() const { return loadingCount_; }
  unsigned maxLoadCount() const { return maxLoadCount_; }
  const std::optional<ui::URL>& currentURL() const { return currentURL_; }
  bool interactive() const { return interactive_; }

  bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView, const ui::URLRequest& request,
                                                       ui::WebViewNavigationType navigationType) override;
  void webViewDidStartLoad(ui::WebView& webView) override;
  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webViewDidFailLoadWithError(ui::WebView& webView, const net::HttpError& error) override;

  // Back to 0 with no loads counted.
  void reset();
  // The screen has asked for `request`: the bar moves at once, since an engine may report the start of
  // the load only once its page process runs. The navigation to that address that follows does not
  // start the bar over.
  void loadRequested(const ui::URLRequest& request);

  // The script injected into an interactive page: once the page's load event fires, a hidden frame asks
  // for the marker address on the page's own scheme and host. Both are written into a script string,
  // so they are escaped for it.
  static std::string completionScript(const std::string& scheme, const std::string& host);
  // `text` as the inside of a single- or double-quoted script string, unable to end the string, the
  // script element or the line.
  static std::string escapedForScriptString(const std::string& text);

 private:
  void startProgress();
  void incrementProgress();
  void completeProgress();
  void setProgress(float progress);
  bool checkIfRPCURL(const ui::URLRequest& request) const;
  // Ready state, and the completion script for an interactive page.
  std::string readReadyState(ui::WebView& webView);
  bool isCurrentPage(ui::WebView& webView) const;

  float progress_ = 0;
  std::shared_ptr<YHWebViewProgressViewProtocol> progressView_;
  std::weak_ptr<ui::WebViewDelegate> webViewProxy_;
  unsigned loadingCount_ = 0;
  unsigned maxLoadCount_ = 0;
  std::optional<ui::URL> currentURL_;
  bool interactive_ = false;
  // Set from loadRequested() until the engine reports the start of a load.
  bool awaitingStart_ = false;
};
