#pragma once

#include <functional>
#include <memory>

#include "core/api/HTTPClientDelegate.h"
#include "platform/base/Json.h"

// One request to the services path with its own client, so that its answer is handled by the code that
// sent it and never mistaken for the answer of another request of the same screen. The owner keeps the
// call while it waits; dropping the call cancels it and its answer reaches nobody.
class ServiceCall : public HTTPClientDelegate, public std::enable_shared_from_this<ServiceCall> {
 public:
  struct Handlers {
    std::function<void(const Json& answer)> answered;  // any answer, successful or refused
    std::function<void()> failed;                      // transport failure
    std::function<void()> unreachable;                 // no network; nothing was sent
  };

  static std::shared_ptr<ServiceCall> send(const Params& parameters, Handlers handlers);
  ~ServiceCall() override;

  bool isFinished() const { return finished_; }

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

 private:
  explicit ServiceCall(Handlers handlers) : handlers_(std::move(handlers)) {}
  // Each call reports one outcome at most.
  Handlers take();

  Handlers handlers_;
  std::shared_ptr<NetWorkClient> client_;
  bool finished_ = false;
};
