/*
 * Runs one share at a time, from the sheet through the choice of a target to a final state.
 * Registration decides which targets are offered. A choice reports begin, tries to open the
 * target's application and ends in success or fail, while a cancel ends the share directly. Both
 * endings go through finishShare, which closes the share before it calls the handler.
 */
#include "platform/services/ShareService.h"

#include <algorithm>
#include <utility>

#include "platform/services/ShareSheet.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/web/URLRequest.h"

namespace services {

ShareService& ShareService::shared() {
  static ShareService service;
  return service;
}

void ShareService::reset() {
  if (sheet_) sheet_->dismiss();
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
      // Both halves of the credentials are needed; an id without its secret leaves the platform
      // out of the sheet.
      return !registration_.wechatAppId.empty() && !registration_.wechatAppSecret.empty();
    case SharePlatform::qq:
      return !registration_.qqAppId.empty() && !registration_.qqAppKey.empty();
    case SharePlatform::unknown:
      break;
  }
  return false;
}

bool ShareService::isRegisteredWith(const ShareRegistration& registration) const {
  return registered_ && registration_ == registration;
}

const char* ShareService::applicationSchemeOf(SharePlatform platform) {
  switch (platform) {
    case SharePlatform::wechat:
      return "weixin";
    case SharePlatform::qq:
      return "mqq";
    case SharePlatform::unknown:
      break;
  }
  return "";
}

std::vector<SharePlatform> ShareService::shareTargets() const {
  std::vector<SharePlatform> targets;
  // This order is also the order in which the sheet receives the targets.
  for (auto platform : {SharePlatform::wechat, SharePlatform::qq}) {
    if (isConfigured(platform)) targets.push_back(platform);
  }
  return targets;
}

void ShareService::showShareActionSheet(const ShareContent& content, StateHandler onStateChanged) {
  if (sheet_) sheet_->dismiss();
  sheet_.reset();
  shared_.push_back(content);
  // Set before the window is looked up, so without a window the share is still open and can be
  // chosen or cancelled by direct calls.
  open_ = true;
  handler_ = std::move(onStateChanged);
  auto window = ui::Application::shared().overlayWindow();
  if (!window) return;
  // The callbacks go through shared() and capture nothing, so they hold neither the sheet nor its
  // content.
  sheet_ = ShareSheet::create(
      content, shareTargets(), [](SharePlatform target) { ShareService::shared().chooseShareTarget(target); },
      [] { ShareService::shared().cancelShare(); });
  sheet_->showInWindow(window);
}

void ShareService::finishShare(SharePlatform platform, ShareState state) {
  if (!open_) return;
  // Cleared first, so a second ending that arrives during the dismissal or from the handler finds
  // nothing open, and the share gets one final state.
  open_ = false;
  if (auto sheet = std::exchange(sheet_, nullptr)) sheet->dismiss();
  // The handler may open the sheet again.
  auto handler = std::exchange(handler_, {});
  if (handler) handler(platform, state);
}

bool ShareService::chooseShareTarget(SharePlatform platform) {
  const auto targets = shareTargets();
  // The targets are worked out afresh, so a platform that isn't configured is refused. The share
  // then stays open for another choice.
  if (!open_ || std::find(targets.begin(), targets.end(), platform) == targets.end()) return false;
  chosen_.push_back(platform);
  if (handler_) {
    // A copy is called, because the handler may replace handler_ while it runs. The member stays
    // set for the final state.
    auto handler = handler_;
    handler(platform, ShareState::begin);
  }
  // The share is handed to the platform's own application; without it the share cannot go anywhere.
  auto url = ui::URL::URLWithString(std::string(applicationSchemeOf(platform)) + "://");
  const bool handedOver = url && ui::Application::shared().openURL(*url);
  finishShare(platform, handedOver ? ShareState::success : ShareState::fail);
  return true;
}

void ShareService::cancelShare() {
  // No target belongs to a cancel, so the handler hears unknown.
  finishShare(SharePlatform::unknown, ShareState::cancel);
}

}  // namespace services
