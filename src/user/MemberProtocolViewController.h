/*
 * Declares a page that acts as its own client's delegate: loading the view starts the request, the
 * success callback fills the web view, and disappearing cancels what is left.
 */
#pragma once

#include <memory>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/web/WebView.h"

// The member agreement, an HTML text that the server keeps ("6004"), shown in a web view.
class MemberProtocolViewController : public ui::ViewController, public HTTPClientDelegate {
 public:
  static constexpr const char* kTitle = "青岚贷会员服务协议";

  static std::shared_ptr<MemberProtocolViewController> create();

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void butClick();

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void networkError() override;

  const std::shared_ptr<ui::WebView>& webView() const { return webView_; }

 private:
  // Null until viewDidLoad creates it, so the accessor has nothing to give before then.
  std::shared_ptr<ui::WebView> webView_;
  // Also made in viewDidLoad, hence the null check before cancelling.
  std::shared_ptr<NetWorkClient> requestClient_;
};
