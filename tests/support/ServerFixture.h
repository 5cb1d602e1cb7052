#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "core/api/NetworkManager.h"
#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "platform/base/BuildSettings.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/SettingsStore.h"
#include "server-standin/Server.h"
#include "support/ServerWorld.h"

namespace support {

// A client world for one test: the loopback server, settings pointing at it, fresh stores in a
// temporary data folder, a manual clock that starts at the real time in UTC+8, and the shared
// services of the core reset. Every API request the server saw must have been signed correctly.
class ServerFixture : public ::testing::Test {
 protected:
  static constexpr int kUtc8 = 8 * 3600;

  void SetUp() override {
    clock_ = std::make_shared<base::ManualClock>(std::floor(base::RealClock().now()));
    clock_->setTimeZone(base::TimeZone::fixed(kUtc8));
    base::Clock::install(clock_);
    base::RunLoop::main().reset();
    base::NotificationCenter::defaultCenter().reset();

    world_.setUp("qinglan-test-");
  }

  void TearDown() override {
    world_.stopServer();
    base::RunLoop::main().reset();
    base::NotificationCenter::defaultCenter().reset();
    world_.finish();
    base::Clock::install(nullptr);
  }

  // Runs the loop until `done` holds; a test never waits without a bound.
  bool runUntil(const std::function<bool()>& done, double timeout = 5.0) {
    return base::RunLoop::main().runUntil(done, timeout);
  }

  std::shared_ptr<base::ManualClock> clock_;
  ServerWorld world_;
  std::unique_ptr<standin::Server>& server_ = world_.server;
  std::filesystem::path& dataDir_ = world_.dataDir;
};

}  // namespace support
