/*
 * Offers content to the share sheet after checking that an application to take it is installed.
 * The check asks the system about the WeChat and QQ address schemes, and a missing application and
 * a failed share end in the same alert.
 */
#include "invest/ShareOffer.h"

#include <string>

#include "platform/base/BuildSettings.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/web/URLRequest.h"

namespace ShareOffer {

namespace {

bool canOpen(const std::string& address) {
  auto url = ui::URL::URLWithString(address);
  // An address that cannot be parsed gives no URL, which is tested before it is dereferenced.
  return url && ui::Application::shared().canOpenURL(*url);
}

void showNoShareAlert() {
  ui::AlertView::create(kNoShareTitle, kNoShareMessage, {}, kNoShareButton)->show();
}

}  // namespace

bool hasShareApplication() {
  return canOpen("weixin://app/" + base::BuildSettings::current().wechatAppId + "/") ||
         canOpen("mqq://qqapp");
}

void share(const services::ShareContent& content) {
  if (!hasShareApplication()) {
    showNoShareAlert();
    return;
  }
  services::ShareService::shared().showShareActionSheet(
      content, [](services::SharePlatform, services::ShareState state) {
        // The sheet has closed by now, so the alert stands alone.
        if (state == services::ShareState::fail) showNoShareAlert();
      });
}

}  // namespace ShareOffer
