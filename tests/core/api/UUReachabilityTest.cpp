/*
 * Checks that the shared reachability object watches the configured host and reports its state.
 */
#include "core/api/UUReachability.h"

#include <gtest/gtest.h>

#include "platform/base/BuildSettings.h"
#include "platform/base/RunLoop.h"

namespace {

TEST(UUReachability, WatchesTheReachabilityHostOfTheSettings) {
  // Installed before the first use of the shared object, which takes its host from these settings.
  base::BuildSettings::install(base::BuildSettings::standinDefaults());
  auto& shared = UUReachability::sharedInstance();
  EXPECT_EQ(&shared, &UUReachability::sharedInstance());
  EXPECT_EQ(shared.reachability().host(), base::BuildSettings::standinDefaults().reachabilityHost);
  // The loopback host answers; both link kinds report what the monitor knows.
  shared.reachability().refresh();
  EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return shared.isReachable(); }, 5.0));
  EXPECT_EQ(shared.isReachableViaWiFi(), shared.isReachable());
  EXPECT_EQ(shared.isReachableViaWWAN(), shared.isReachable());
  // The status is still 0 although the host has been reached, so it cannot serve as a test for a
  // connection.
  EXPECT_EQ(shared.currentStatus(), 0);
}

}  // namespace
