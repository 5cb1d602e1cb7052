#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"

namespace services {

// How the push service delivers: 0 for development certificates, 1 for production.
enum class PushMode { development = 0, production = 1 };

// What the push service answers to a channel bind. The result dictionary a bind completion sees carries
// "user_id", "channel_id" and "error_code"; a failed bind hands the completion no result at all.
struct PushBindAnswer {
  std::string userId;
  std::string channelId;
  int errorCode = 0;
};

// The push-notification service client. There is no push service on this machine: registration, the
// device token, the channel bind and the tags are recorded, and the bind is answered by the stand-in on
// the main loop (ids made from the device token) unless a test holds the answers back and delivers its
// own. The API key is kept for the service alone and never logged. Main thread only.
class PushService {
 public:
  using BindCompletion = std::function<void(const std::optional<Json>& result)>;
  using TagCompletion = std::function<void(const std::optional<Json>& result)>;

  static PushService& shared();
  // Unregistered, no token, no channel, answering automatically (between tests).
  void reset();

  // Registration at launch. The first and second actions and the category of interactive pushes are
  // not used by this application and are left out.
  void registerWithLaunchOptions(const Json& launchOptions, const std::string& apiKey, PushMode mode,
                                 bool debug);
  bool isRegistered() const { return registered_; }
  PushMode mode() const { return mode_; }
  bool isDebug() const { return debug_; }
  // For tests that check which key the application registered with.
  bool isRegisteredWithKey(const std::string& apiKey) const { return registered_ && apiKey_ == apiKey; }

  // A push that launched the application, handed over for the service's statistics.
  void handleNotification(const Json& payload);
  const std::vector<Json>& handledNotifications() const { return handled_; }

  void registerDeviceToken(const std::string& deviceToken);
  const std::optional<std::string>& deviceToken() const { return deviceToken_; }

  // Binds this device's channel. Without registration or a device token the bind fails: the completion
  // hears no result. The completion runs on the main loop, never inside this call.
  void bindChannelWithCompleteHandler(BindCompletion completion);
  // Tags the device; the completion hears the result on the main loop. Only a bound device is tagged.
  void setTag(const std::string& tag, TagCompletion completion = {});
  const std::vector<std::string>& tags() const { return tags_; }

  // The ids of a successful bind; nothing before it.
  const std::optional<std::string>& getUserId() const { return userId_; }
  const std::optional<std::string>& getChannelId() const { return channelId_; }

  // For tests: hold bind answers back until deliverBindAnswer (true), or let the stand-in answer.
  void setAnswersAutomatically(bool automatic) { automatic_ = automatic; }
  std::size_t pendingBinds() const { return pending_.size(); }
  // Answers every waiting bind: an answer with error code 0 binds the channel; any other code, or no
  // answer, fails the binds.
  void deliverBindAnswer(const std::optional<PushBindAnswer>& answer);

 private:
  PushService() = default;
  std::optional<PushBindAnswer> standinAnswer() const;
  void answer(std::vector<BindCompletion> completions, const std::optional<PushBindAnswer>& answer);

  bool registered_ = false;
  std::string apiKey_;
  PushMode mode_ = PushMode::development;
  bool debug_ = false;
  std::vector<Json> handled_;
  std::optional<std::string> deviceToken_;
  std::optional<std::string> userId_;
  std::optional<std::string> channelId_;
  std::vector<std::string> tags_;
  bool automatic_ = true;
  std::vector<BindCompletion> pending_;
};

}  // namespace services
