#pragma once

#include <memory>

#include "platform/net/Reachability.h"

// A reachability object bound to the reachability host of the build settings.
class UUReachability {
 public:
  static UUReachability& sharedInstance();

  bool isReachable() const { return reachability_->isReachable(); }
  // The stand-in platform has one kind of link; a reachable host counts as reachable over both.
  bool isReachableViaWWAN() const { return isReachable(); }
  bool isReachableViaWiFi() const { return isReachable(); }
  net::Reachability& reachability() { return *reachability_; }
  long currentStatus() const { return currentStatus_; }

 private:
  UUReachability();
  std::unique_ptr<net::Reachability> reachability_;
  long currentStatus_ = 0;
};
