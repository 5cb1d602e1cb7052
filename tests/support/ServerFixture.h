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

    server_ = std::make_unique<standin::Server>();
    ASSERT_TRUE(server_->start());
    auto settings = base::BuildSettings::standinDefaults();
    settings.apiBaseAddress = server_->baseAddress();
    base::BuildSettings::install(settings);

    dataDir_ = std::filesystem::temp_directory_path() /
               ("qinglan-test-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dataDir_);
    store::SettingsStore::installStandard(store::SettingsStore::open(dataDir_));
    store::CredentialStore::installStandard(store::CredentialStore::open(dataDir_));
    net::Reachability::shared().forceState(true);
    NetworkManager::resetForTesting();
    ZHttpService::resetForTesting();
    UserInfoHolder::setUserInfo(nullptr);
  }

  void TearDown() override {
    for (const auto& request : server_->requests()) {
      if (request.path == standin::Server::kApiPath) {
        EXPECT_TRUE(request.signatureValid) << request.rawQuery << ": " << request.rejection;
      }
    }
    server_->stop();
    base::RunLoop::main().runUntilIdle(1.0);
    NetworkManager::resetForTesting();
    ZHttpService::resetForTesting();
    UserInfoHolder::setUserInfo(nullptr);
    net::Reachability::shared().forceState(std::nullopt);
    base::RunLoop::main().reset();
    base::NotificationCenter::defaultCenter().reset();
    store::SettingsStore::resetStandardForTesting();
    store::CredentialStore::resetStandardForTesting();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
    base::BuildSettings::install(base::BuildSettings::standinDefaults());
    base::Clock::install(nullptr);
  }

  // Runs the loop until `done` holds; a test never waits without a bound.
  bool runUntil(const std::function<bool()>& done, double timeout = 5.0) {
    return base::RunLoop::main().runUntil(done, timeout);
  }

  std::shared_ptr<base::ManualClock> clock_;
  std::unique_ptr<standin::Server> server_;
  std::filesystem::path dataDir_;
};

}  // namespace support
