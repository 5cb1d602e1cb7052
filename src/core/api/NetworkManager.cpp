#include "core/api/NetworkManager.h"

#include <cmath>
#include <cstdio>

#include "core/api/ServerReply.h"
#include "platform/base/BuildSettings.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Random.h"
#include "platform/base/value.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/graphics/Screen.h"

namespace {

std::shared_ptr<NetworkManager>& sharedManager() {
  static std::shared_ptr<NetworkManager> manager;
  return manager;
}

std::function<bool()>& loginCheck() {
  static std::function<bool()> check;
  return check;
}

}  // namespace

NetworkManager& NetworkManager::instance() {
  auto& manager = sharedManager();
  if (!manager) manager = std::shared_ptr<NetworkManager>(new NetworkManager());
  return *manager;
}

void NetworkManager::resetForTesting() {
  sharedManager().reset();
}

void NetworkManager::setLoginCheck(std::function<bool()> isLogin) {
  loginCheck() = std::move(isLogin);
}

void NetworkManager::addProxyTaskUrlParam(std::shared_ptr<NetWorkClient> client, const std::string& url,
                                          const Params& param) {
  taskArray_.push_back({std::move(client), url, param});
  // A call from the user starts a fresh round of token requests after a bound was reached.
  invalidTokenRetries_ = 0;
  if (NetWorkClient::isTokenNeedUpdate()) {
    getToken();
  } else {
    sendRequest();
  }
}

void NetworkManager::sendRequest() {
  // A delegate called during the pass (networkError is immediate) may queue a call; the pass picks it
  // up by re-reading the length, and a nested pass would send the earlier entries a second time.
  if (sending_) return;
  sending_ = true;
  auto self = shared_from_this();  // a callback may reset the shared manager
  for (size_t i = 0; i < taskArray_.size(); ++i) {
    QueuedRequest entry = taskArray_[i];
    entry.client->requestGet_internalWithParameters(entry.url, entry.param, entry.isResend);
  }
  taskArray_.clear();
  sending_ = false;
}

void NetworkManager::getToken() {
  auto& settings = store::SettingsStore::standard();
  auto deviceId = settings.string("DeviceID");
  if (!deviceId || deviceId->empty()) {
    deviceId = retbitStringWithNum(16);
    settings.setString("DeviceID", *deviceId);
  }
  const auto& settingsOfBuild = base::BuildSettings::current();
  const auto bounds = ui::Screen::main().bounds();
  char screen[64];
  std::snprintf(screen, sizeof screen, "%d*%d", static_cast<int>(bounds.size.width),
                static_cast<int>(bounds.size.height));
  const Params params = {
      {"partner_id", settingsOfBuild.partnerId},
      {"app_key", settingsOfBuild.appKey},
      {"scope", kScope},
      {"device_id", *deviceId},
      {"device_type", "2"},
      {"device_screen", screen},
      {"OPT", "9000"},
  };
  if (!requestClient_) {
    requestClient_ = NetWorkClient::create();
    requestClient_->setDelegate(weak_from_this());
  }
  requestClient_->requestGet_internalWithParameters("/app/services", params);
}

void NetworkManager::getTokenAfterInvalidToken() {
  if (invalidTokenRetries_ >= kMaxInvalidTokenRetries) {
    // The server keeps refusing fresh tokens: the waiting calls fail, the next call starts afresh.
    base::logWarning("token requests refused repeatedly; waiting for the next call");
    const auto refused = net::HttpErrors::transport(net::kBadServerResponse, "token refused as invalid");
    failWaitingCalls(&refused);
    return;
  }
  ++invalidTokenRetries_;
  getToken();
}

void NetworkManager::resendAfterInvalidToken(std::shared_ptr<NetWorkClient> client, const std::string& url,
                                             const Params& param) {
  // The server no longer knows the token: a call queued from now on must not go out with it.
  forgetToken();
  taskArray_.push_back({std::move(client), url, param, true});
  std::shared_ptr<net::Task> tokenTask = requestClient_ ? requestClient_->dataTask() : nullptr;
  if (tokenTask && tokenTask->isRunning()) return;
  getTokenAfterInvalidToken();
}

void NetworkManager::forgetToken() {
  store::CredentialStore::standard().remove("access_token");
}

std::string NetworkManager::retbitStringWithNum(int n) {
  return base::randomCapitals(n);
}

void NetworkManager::httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>&,
                                                                     const std::shared_ptr<net::Task>&,
                                                                     const Json& object) {
  if (base::intValue(object, "opt") != 9000 || !ServerReply::isSuccess(object)) {
    const auto refused = net::HttpErrors::transport(net::kBadServerResponse, "token request refused");
    failWaitingCalls(&refused);
    return;
  }
  // The token is a secret: it goes to the credential store, its expiry with the ordinary settings.
  store::CredentialStore::standard().set("access_token", base::textOf(object, "access_token"),
                                         store::CredentialStore::Origin::fetchedByTheClient);
  store::SettingsStore::standard().setString("expire_time", base::textOf(object, "expire_time"));
  invalidTokenRetries_ = 0;
  auto self = shared_from_this();
  if (loginCheck() && loginCheck()()) base::NotificationCenter::defaultCenter().post("loginAgain");
  sendRequest();
}

void NetworkManager::httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>&,
                                                                 const std::shared_ptr<net::Task>&,
                                                                 const net::HttpError& error) {
  failWaitingCalls(&error);
}

void NetworkManager::networkError() {
  failWaitingCalls(nullptr);
}

void NetworkManager::failWaitingCalls(const net::HttpError* error) {
  // A delegate may queue a new call while it hears the failure; that call starts its own token
  // request and is not failed by this pass.
  std::vector<QueuedRequest> waiting;
  waiting.swap(taskArray_);
  auto self = shared_from_this();  // a callback may reset the shared manager
  for (const QueuedRequest& entry : waiting) {
    if (error) {
      entry.client->failWaitingCall(*error);
    } else {
      entry.client->failWaitingCallUnreachable();
    }
  }
}
