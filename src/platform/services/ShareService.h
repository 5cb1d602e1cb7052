#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace services {

enum class SharePlatform { wechat, qq };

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

// The social-sharing service client. There are no QQ or WeChat clients on this machine: registration is
// kept, and the share sheet records what it was asked to share and waits; a test (or nobody) finishes
// the share with the state the sheet would report. Main thread only.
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

 private:
  ShareService() = default;

  bool registered_ = false;
  ShareRegistration registration_;
  std::vector<ShareContent> shared_;
  bool open_ = false;
  StateHandler handler_;
};

}  // namespace services
