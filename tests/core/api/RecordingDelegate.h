/*
 * Turns a client's callbacks into event names with their payloads, so that a test can compare
 * order and count once the loop has run.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"

// Writes down every callback a client makes, in order.
struct RecordingDelegate : HTTPClientDelegate {
  std::vector<std::string> events;
  std::vector<Json> answers;
  std::vector<net::HttpError> errors;
  // Plain pointers for comparing identity; they keep no client alive and must not be followed once
  // the client may be gone.
  std::vector<const NetWorkClient*> clients;

  void startRequest() override { events.push_back("start"); }
  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>&,
                                                       const Json& object) override {
    events.push_back("success");
    answers.push_back(object);
    clients.push_back(client.get());
  }
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>&,
                                                   const net::HttpError& error) override {
    events.push_back("failure");
    errors.push_back(error);
    clients.push_back(client.get());
  }
  void networkError() override { events.push_back("networkError"); }

  // A "start" alone is not an end. An answer or an error is, and so is networkError, which leaves
  // no payload and is therefore recognised by its name as the last event.
  bool finished() const {
    return !answers.empty() || !errors.empty() || (!events.empty() && events.back() == "networkError");
  }
};
