#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/web/WebView.h"
#include "shell/PageProbe.h"
#include "shell/YHWebViewProgress.h"
#include "shell/YHWebViewProgressView.h"

// One article of the site by its id (rules and limits), under a load-progress bar. The first https page
// is held back until a separate connection to it has passed the standard certificate evaluation and
// answered; later navigations go straight to the web view.
class ExplainWebVCtr : public ui::ViewController, public ui::WebViewDelegate {
 public:
  static constexpr const char* kArticlePath = "/front/wealthinfomation/appNewDetails?id=";

  void setID(const std::string& id) { id_ = id; }
  const std::string& ID() const { return id_; }
  void setTitleName(const std::string& titleName) { titleName_ = titleName; }
  const std::string& titleName() const { return titleName_; }

  // The article's address on the API server.
  std::string articleAddress() const;
  std::shared_ptr<ui::WebView> rechargewebView() const { return rechargewebView_; }
  std::shared_ptr<YHWebViewProgress> progressProxy() const { return progressProxy_; }
  std::shared_ptr<YHWebViewProgressView> progressView() const { return progressView_; }
  const std::optional<ui::URLRequest>& originRequest() const { return originRequest_; }
  bool authed() const { return authed_; }

  void viewDidLoad() override;
  void butClick();

  bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView, const ui::URLRequest& request,
                                                       ui::WebViewNavigationType navigationType) override;

 private:
  void initNavigationBar();
  void connectionDidReceiveResponse();

  std::string id_;
  std::string titleName_;
  std::shared_ptr<ui::WebView> rechargewebView_;
  std::shared_ptr<YHWebViewProgress> progressProxy_;
  std::shared_ptr<YHWebViewProgressView> progressView_;
  std::optional<ui::URLRequest> originRequest_;
  bool authed_ = false;
  PageProbe probe_;
};
