#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services {

// `unknown` is what the sheet reports when it is cancelled before a target was chosen.
enum class SharePlatform { wechat, qq, unknown };

// How QQ authorises: through its client application, through the web, or whichever is there.
enum class QQAuthType { sso, web, both };

// Where a share got to, as the share sheet reports it.
enum class ShareState { begin, success, fail, cancel };

// The keys the sharing service is registered with at launch. Never logged.
struct ShareRegistration {
  std::string appKey;
  std::string wechatAppId;
  std::string wechatAppSecret;
  std::string qqAppId;
  std::string qqAppKey;
  QQAuthType qqAuthType = QQAuthType::both;

  bool operator==(const ShareRegistration&) const = default;
};

// What a screen asks the share sheet to share. Images are bundle image names or web addresses.
struct ShareContent {
  std::string text;
  std::vector<std::string> images;
  std::string url;
  std::string title;

  bool operator==(const ShareContent&) const = default;
};

class ShareSheet;

// The social-sharing service client. Registration is kept; the share sheet records what it was asked to
// share and shows it, with a target for each configured platform, over the application's window. A
// chosen target reports `begin`, then hands the share to that platform's application: `success` when
// the application is installed (its scheme opens), `fail` when it is not. "取消" reports `cancel` on
// `unknown`. A test may also finish the share itself with any state. Main thread only.
class ShareService {
 public:
  using StateHandler = std::function<void(SharePlatform platform, ShareState state)>;

  static ShareService& shared();
  // Unregistered, nothing shared (between tests).
  void reset();

  // Registration at launch for WeChat and QQ. A platform without its id is not configured.
  void registerApp(const ShareRegistration& registration);
  bool isRegistered() const { return registered_; }
  bool isConfigured(SharePlatform platform) const;
  // For tests that check which keys the application registered with.
  bool isRegisteredWith(const ShareRegistration& registration) const;

  // Opens the share sheet with the registered platforms. The handler (may be empty) hears the outcome.
  void showShareActionSheet(const ShareContent& content, StateHandler onStateChanged = {});
  // Everything the sheet was asked to share, oldest first.
  const std::vector<ShareContent>& sharedContents() const { return shared_; }
  bool isSheetOpen() const { return open_; }
  // The user finishes the open share on a platform; the sheet closes. Nothing happens while none is open.
  void finishShare(SharePlatform platform, ShareState state);

  // The targets the sheet offers: the configured platforms, WeChat first.
  std::vector<SharePlatform> shareTargets() const;
  // The user taps a target of the open sheet; false (and nothing happens) when no sheet is open or it
  // does not offer that target.
  bool chooseShareTarget(SharePlatform platform);
  // The user taps "取消" on the open sheet.
  void cancelShare();
  // Targets chosen, oldest first.
  const std::vector<SharePlatform>& chosenTargets() const { return chosen_; }
  // The sheet on screen, or null (no sheet open, or no window to show it in).
  std::shared_ptr<ShareSheet> sheet() const { return sheet_; }
  // The URL scheme of a platform's application ("weixin", "mqq").
  static const char* applicationSchemeOf(SharePlatform platform);

 private:
  ShareService() = default;

  bool registered_ = false;
  ShareRegistration registration_;
  std::vector<ShareContent> shared_;
  bool open_ = false;
  StateHandler handler_;
  std::vector<SharePlatform> chosen_;
  std::shared_ptr<ShareSheet> sheet_;
};

}  // namespace services
