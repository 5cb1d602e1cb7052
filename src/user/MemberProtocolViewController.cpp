/*
 * Fetches the member agreement when the view loads and shows its HTML in a web view. The screen is
 * the delegate of its own client, so the reply comes back to it: a refusal shows the server's
 * message, a success loads the text. Leaving the page cancels a request that is still running.
 */
#include "user/MemberProtocolViewController.h"

#include <nlohmann/json.hpp>

#include "core/api/ServerReply.h"
#include "core/widgets/ColorTools.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "user/UserScreenKit.h"

std::shared_ptr<MemberProtocolViewController> MemberProtocolViewController::create() {
  return ui::ViewController::make<MemberProtocolViewController>();
}

void MemberProtocolViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(kTitle);
  UserScreenKit::applyRedLook(*this);
  std::weak_ptr<MemberProtocolViewController> weak = sharedFromThisAs<MemberProtocolViewController>();
  navigationItem()->setLeftBarButtonItem(UserScreenKit::backItem([weak](ui::BarButtonItem&) {
    if (auto self = weak.lock()) self->butClick();
  }));

  webView_ = ui::WebView::create(view()->bounds());
  webView_->setBackgroundColor(ColorTools::colorWithHexString("#f0f0f0"));
  view()->addSubview(webView_);

  // The request goes out last, so the web view is already in place when the reply wants to fill
  // it.
  requestClient_ = NetWorkClient::create();
  requestClient_->setDelegate(sharedFromThisAs<MemberProtocolViewController>());
  requestClient_->requestGetWithParameters(UserScreenKit::kServicesPath, {{"OPT", "6004"}});
}

void MemberProtocolViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  if (requestClient_) requestClient_->cancel();
}

void MemberProtocolViewController::butClick() {
  // Popping can release the navigation stack's reference to this screen while the method is still
  // running on it.
  auto protector = shared_from_this();
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void MemberProtocolViewController::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const Json& object) {
  if (!ServerReply::isSuccess(object)) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(object));
    return;
  }
  // Only a text is an agreement; anything else leaves the page empty.
  auto content = object.find("content");
  // The type is checked before get, which throws on a value that is not a string; a missing key is
  // caught by the comparison with end.
  if (content != object.end() && content->is_string())
    webView_->loadHTMLStringBaseURL(content->get<std::string>(), std::nullopt);
}

void MemberProtocolViewController::networkError() {
  ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
}
