/*
 * Records what the application tells the push service and answers its channel binds from memory. A
 * bind needs a registration and a device token first, and a tag needs a successful bind. Answers
 * made here and answers delivered from outside both pass through answer(), which stores the ids
 * and then posts the completions to the main loop.
 */
#include "platform/services/PushService.h"

#include <cstdint>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/base/RunLoop.h"

namespace services {

namespace {

// A stable digest, so a device keeps its ids from run to run as it would with the real service.
std::uint64_t digest(const std::string& text, std::uint64_t seed) {
  std::uint64_t h = 1469598103934665603ull ^ seed;
  // Xor, then multiply, as FNV-1a does; unsigned overflow simply wraps. Reading bytes as unsigned
  // char keeps those above 127 from being sign-extended.
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

PushService& PushService::shared() {
  static PushService service;
  return service;
}

void PushService::reset() {
  *this = PushService();
}

void PushService::registerWithLaunchOptions(const Json& launchOptions, const std::string& apiKey,
                                            PushMode mode, bool debug) {
  (void)launchOptions;
  // An empty key leaves the service unregistered, even after an earlier registration, and binds
  // then fail.
  registered_ = !apiKey.empty();
  apiKey_ = apiKey;
  mode_ = mode;
  debug_ = debug;
}

void PushService::handleNotification(const Json& payload) {
  handled_.push_back(payload);
}

void PushService::registerDeviceToken(const std::string& deviceToken) {
  if (deviceToken.empty()) return;
  deviceToken_ = deviceToken;
}

void PushService::bindChannelWithCompleteHandler(BindCompletion completion) {
  // Checked before the held-back case, so a bind that can't succeed is answered with a failure and
  // doesn't wait in pending_.
  if (!registered_ || !deviceToken_) {
    answer({std::move(completion)}, std::nullopt);
    return;
  }
  if (!automatic_) {
    pending_.push_back(std::move(completion));
    return;
  }
  answer({std::move(completion)}, standinAnswer());
}

void PushService::deliverBindAnswer(const std::optional<PushBindAnswer>& bindAnswer) {
  // The queue is emptied first, so each waiting completion is answered once.
  answer(std::exchange(pending_, {}), bindAnswer);
}

std::optional<PushBindAnswer> PushService::standinAnswer() const {
  // Ids the size the service gives: a user id of up to 19 digits, a channel id of up to 19 digits.
  PushBindAnswer a;
  // The token must be present, which the bind has checked. The key enters the user id alone: the
  // same token under another key keeps its channel id.
  a.userId = std::to_string(digest(*deviceToken_ + apiKey_, 1) % 10000000000000000000ull);
  a.channelId = std::to_string(digest(*deviceToken_, 2) % 10000000000000000000ull);
  return a;
}

void PushService::answer(std::vector<BindCompletion> completions, const std::optional<PushBindAnswer>& a) {
  std::optional<Json> result;
  if (a) {
    result = Json{{"user_id", a->userId}, {"channel_id", a->channelId}, {"error_code", a->errorCode}};
    // The ids are stored before any completion runs, so a completion can already read them. A
    // failure leaves the ids of an earlier bind in place.
    if (a->errorCode == 0) {
      userId_ = a->userId;
      channelId_ = a->channelId;
    } else {
      result.reset();
    }
  }
  for (auto& completion : completions) {
    if (!completion) continue;
    base::RunLoop::main().post([completion = std::move(completion), result] { completion(result); });
  }
}

void PushService::setTag(const std::string& tag, TagCompletion completion) {
  std::optional<Json> result;
  // An unbound device or an empty tag records nothing, yet the completion still runs, without a
  // result. A repeated tag is appended again.
  if (userId_ && !tag.empty()) {
    tags_.push_back(tag);
    result = Json{{"tags", {tag}}, {"error_code", 0}};
  }
  if (completion)
    base::RunLoop::main().post([completion = std::move(completion), result] { completion(result); });
}

}  // namespace services
