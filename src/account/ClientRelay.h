#pragma once

#include <functional>
#include <memory>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"

// A delegate of one client that hands its outcomes to functions, for a screen that must know which of
// its requests met an unreachable network (the delegate's `networkError` names no client). The screen
// owns the relay beside the client; the functions capture the screen weakly.
class ClientRelay : public HTTPClientDelegate {
 public:
  std::function<void(const Json& answer)> onAnswer;
  std::function<void(const net::HttpError& error)> onFailure;
  std::function<void()> onNetworkError;

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>&,
                                                       const std::shared_ptr<net::Task>&,
                                                       const Json& object) override {
    if (onAnswer) onAnswer(object);
  }
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>&,
                                                   const std::shared_ptr<net::Task>&,
                                                   const net::HttpError& error) override {
    if (onFailure) onFailure(error);
  }
  void networkError() override {
    if (onNetworkError) onNetworkError();
  }
};
