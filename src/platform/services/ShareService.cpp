#include "platform/services/ShareService.h"

#include <utility>

namespace services {

ShareService& ShareService::shared() {
  static ShareService service;
  return service;
}

void ShareService::reset() {
  *this = ShareService();
}

void ShareService::registerApp(const ShareRegistration& registration) {
  registered_ = true;
  registration_ = registration;
}

bool ShareService::isConfigured(SharePlatform platform) const {
  if (!registered_) return false;
  switch (platform) {
    case SharePlatform::wechat:
      return !registration_.wechatAppId.empty() && !registration_.wechatAppSecret.empty();
    case SharePlatform::qq:
      return !registration_.qqAppId.empty() && !registration_.qqAppKey.empty();
  }
  return false;
}

bool ShareService::isRegisteredWith(const ShareRegistration& registration) const {
  return registered_ && registration_ == registration;
}

void ShareService::showShareActionSheet(const ShareContent& content, StateHandler onStateChanged) {
  shared_.push_back(content);
  open_ = true;
  handler_ = std::move(onStateChanged);
}

void ShareService::finishShare(SharePlatform platform, ShareState state) {
  if (!open_) return;
  open_ = false;
  // The handler may open the sheet again.
  auto handler = std::exchange(handler_, {});
  if (handler) handler(platform, state);
}

}  // namespace services
