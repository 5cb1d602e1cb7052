#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/base/Json.h"

// One call waiting for a valid access token.
struct QueuedRequest {
  std::shared_ptr<NetWorkClient> client;  // held until the call is sent
  std::string url;
  Params param;
  bool isResend = false;  // sent once already and lost with a token the server no longer knew
};

// The shared queue in front of every API call: holds calls back while the access token is missing
// or stale, fetches a token ("9000"), then sends what waits, in order. When the token request fails
// (transport, time-out, a refused answer, no network), every call waiting fails at once to its own
// delegate with that failure, so no screen waits for an answer that cannot come.
class NetworkManager : public HTTPClientDelegate, public std::enable_shared_from_this<NetworkManager> {
 public:
  static constexpr const char* kScope = "suq-gch-qajqbwl";
  // Token requests in a row started by answers that call the token invalid.
  static constexpr int kMaxInvalidTokenRetries = 3;

  static NetworkManager& instance();
  static void resetForTesting();

  void addProxyTaskUrlParam(std::shared_ptr<NetWorkClient> client, const std::string& url,
                            const Params& param);
  void sendRequest();
  // Fails every waiting call with `error`, or as unreachable when there is none.
  void failWaitingCalls(const net::HttpError* error);
  void getToken();
  // An answer said the token is no longer valid ("error" -999).
  void getTokenAfterInvalidToken();
  // A call answered -999: it waits for a new token (one is asked for unless a token request is under
  // way) and then goes out once more.
  void resendAfterInvalidToken(std::shared_ptr<NetWorkClient> client, const std::string& url,
                               const Params& param);
  // Drops the stored access token, so the next call waits for a new one.
  static void forgetToken();
  static std::string retbitStringWithNum(int n);

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

  const std::vector<QueuedRequest>& taskArray() const { return taskArray_; }
  const std::shared_ptr<NetWorkClient>& requestClient() const { return requestClient_; }

  // The login state lives above this layer; it tells the gate whether a user is logged in, so a
  // renewed token can ask for a silent re-login. Without it nobody counts as logged in.
  static void setLoginCheck(std::function<bool()> isLogin);

 private:
  NetworkManager() = default;

  std::vector<QueuedRequest> taskArray_;
  std::shared_ptr<NetWorkClient> requestClient_;
  bool sending_ = false;
  int invalidTokenRetries_ = 0;
};
