#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/net/Reachability.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/web/WebView.h"
#include "shell/YHWebViewProgress.h"
#include "shell/YHWebViewProgressView.h"

// One page of the site (a banner, an article, a help topic) under a title, with a load-progress bar.
// Presented in a navigation controller of its own; the back item dismisses it.
class AdViewController : public ui::ViewController, public ui::WebViewDelegate {
 public:
  static constexpr const char* kNoConnectionText = "无网络连接";

  // The absolute address, loaded as it is; only http and https pages are opened.
  void setUrl(const std::string& url) { url_ = url; }
  const std::string& url() const { return url_; }
  void setTitleName(const std::string& titleName) { titleName_ = titleName; }
  const std::string& titleName() const { return titleName_; }

  std::shared_ptr<ui::WebView> webView() const { return webView_; }
  std::shared_ptr<YHWebViewProgress> progressProxy() const { return progressProxy_; }
  std::shared_ptr<YHWebViewProgressView> progressView() const { return progressView_; }
  // The "no connection" labels added so far, oldest first.
  const std::vector<std::shared_ptr<ui::Label>>& failureLabels() const { return failureLabels_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void back();

  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webViewDidFailLoadWithError(ui::WebView& webView, const net::HttpError& error) override;

 private:
  void initNVC();
  void createWebView();
  void addProgress();
  void loadPage();
  void panDuanWangLuo();
  void checkNetworkState(bool reachable);

  std::string url_;
  std::string titleName_;
  std::shared_ptr<ui::WebView> webView_;
  std::shared_ptr<YHWebViewProgress> progressProxy_;
  std::shared_ptr<YHWebViewProgressView> progressView_;
  std::vector<std::shared_ptr<ui::Label>> failureLabels_;
  net::Reachability::Observation conn_;
};
