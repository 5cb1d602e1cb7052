/*
 * Starts watching the configured host when the shared instance is first requested, and keeps that
 * one watch afterwards.
 */
#include "core/api/UUReachability.h"

#include "platform/base/BuildSettings.h"

UUReachability::UUReachability() : reachability_(std::make_unique<net::Reachability>()) {
  reachability_->start(base::BuildSettings::current().reachabilityHost);
}

UUReachability& UUReachability::sharedInstance() {
  static UUReachability instance;  // thread-safe one-time creation
  return instance;
}
