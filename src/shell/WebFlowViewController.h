#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/web/WebView.h"
#include "shell/WebFlowResult.h"

// What the two screens that host the server's money pages share: the address with the user id, a fresh
// load under a spinner, the page's title, back and close buttons, and the watch for the result signal.
// Subclasses say how the bar looks and how the screen leaves.
class WebFlowViewController : public ui::ViewController, public ui::WebViewDelegate {
 public:
  static constexpr double kLoadTimeout = 10.0;
  static constexpr const char* kBackTitle = "返回";
  static constexpr const char* kCloseTitle = "关闭";

  // Keeps `address` with the stored user id added as "id=". Call before the view loads.
  void setUrl(const std::string& address);
  const std::string& url() const { return url_; }

  std::shared_ptr<ui::WebView> webView() const { return webView_; }
  std::shared_ptr<ui::Button> backItem() const { return backItem_; }
  std::shared_ptr<ui::Button> closeItem() const { return closeItem_; }
  std::shared_ptr<ui::ActivityIndicatorView> activityView() const { return activityView_; }
  // The signal that ended the flow, once it came.
  const std::optional<WebFlowResult>& result() const { return result_; }

  void viewDidLoad() override;
  void clickedBackItem();
  virtual void clickedCloseItem() = 0;

  bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView, const ui::URLRequest& request,
                                                       ui::WebViewNavigationType navigationType) override;
  void webViewDidStartLoad(ui::WebView& webView) override;
  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webViewDidFailLoadWithError(ui::WebView& webView, const net::HttpError& error) override;

 protected:
  virtual void initNaviBar();
  void initWebView();
  // After the signal's message is on screen.
  virtual void closeAfterResult() = 0;

 private:
  std::string url_;
  std::shared_ptr<ui::WebView> webView_;
  std::shared_ptr<ui::Button> backItem_;
  std::shared_ptr<ui::Button> closeItem_;
  std::shared_ptr<ui::ActivityIndicatorView> activityView_;
  std::optional<WebFlowResult> result_;
};
