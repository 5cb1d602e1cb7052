#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/web/WebView.h"
#include "shell/PageProbe.h"
#include "shell/WebFlowResult.h"

// A server page of the escrow account in a web view of the screen's own. The first https page is held
// back until a separate connection to it has passed the platform's normal certificate evaluation and
// answered; from then on every page loads directly. The page ends the flow by sending the web view to
// the result address right behind the API base address, and the screen shows its own text on success
// or the page's message on failure.
class EscrowWebPage : public ui::ViewController, public ui::WebViewDelegate {
 public:
  const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
  const std::optional<ui::URLRequest>& originRequest() const { return originRequest_; }
  bool authed() const { return authed_; }
  // A connection to a held-back page is running.
  bool isProbing() const { return probe_.isRunning(); }
  // The signal that ended the flow, once it came.
  const std::optional<WebFlowResult>& result() const { return result_; }
  // The page's address on the API server.
  std::string pageAddress() const;

  // True when `address` begins with the API base address and the result path.
  static bool isResultSignal(const std::string& address);

  bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView, const ui::URLRequest& request,
                                                       ui::WebViewNavigationType navigationType) override;
  // The held-back connection answered: the held page loads, and every later one directly.
  void connectionDidReceiveResponse();

 protected:
  EscrowWebPage(const char* path, const char* successText) : path_(path), successText_(successText) {}

  // A web view of `frame` on the page, loading the page's address.
  void loadPage(const ui::Rect& frame, const ui::Color& background);
  // After the result's message is on screen.
  virtual void finishFlow() = 0;
  // Starts the connection that must answer before the held-back page may load; a failed one reports
  // nothing, so the next https navigation tries again.
  virtual void startProbe(const ui::URLRequest& request);

 private:
  const char* path_;
  const char* successText_;
  std::shared_ptr<ui::WebView> webView_;
  std::optional<ui::URLRequest> originRequest_;
  bool authed_ = false;
  std::optional<WebFlowResult> result_;
  PageProbe probe_;
};
