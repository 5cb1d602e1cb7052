#pragma once

#include <memory>

#include "platform/base/Json.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpSession.h"

class NetWorkClient;

// Callbacks of an API client; every one is optional. The client passes itself first, so a screen
// that owns several clients tells their answers apart.
class HTTPClientDelegate {
 public:
  virtual ~HTTPClientDelegate() = default;
  // The network is reachable and the request is about to go out.
  virtual void startRequest() {}
  virtual void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                               const std::shared_ptr<net::Task>& dataTask,
                                                               const Json& object) {
    (void)client, (void)dataTask, (void)object;
  }
  virtual void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                           const std::shared_ptr<net::Task>& dataTask,
                                                           const net::HttpError& error) {
    (void)client, (void)dataTask, (void)error;
  }
  // The network is unreachable; nothing was sent.
  virtual void networkError() {}
};
