#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "core/api/NetworkManager.h"
#include "core/session/AppDefaultUtil.h"
#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "platform/base/BuildSettings.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/SettingsStore.h"
#include "platform/testing/AppTest.h"
#include "server-standin/Server.h"
#include "shell/RootTabBarViewController.h"
#include "shell/ScreenFactory.h"
#include "support/ServerWorld.h"

namespace support {

// A screen test against the loopback server: the fresh application and driver of AppTest, its manual
// clock moved to the real time in UTC+8 (access tokens carry real deadlines), settings pointing at the
// server, fresh stores in a temporary data folder and the shared services of the core and the shell
// reset. Every API request the server saw must have been signed correctly.
class ShellFixture : public ::testing::AppTest {
 protected:
  static constexpr int kUtc8 = 8 * 3600;

  void SetUp() override {
    ::testing::AppTest::SetUp();
    clock().set(std::floor(base::RealClock().now()));
    clock().setTimeZone(base::TimeZone::fixed(kUtc8));
    base::NotificationCenter::defaultCenter().reset();

    world_.setUp("qinglan-shell-");
    ScreenFactory::resetForTesting();
    RootTabBarViewController::setPushRouter(nullptr);
  }

  void TearDown() override {
    world_.stopServer();
    ScreenFactory::resetForTesting();
    RootTabBarViewController::setPushRouter(nullptr);
    base::NotificationCenter::defaultCenter().reset();
    ::testing::AppTest::TearDown();
    world_.finish();
  }

  // Runs the loop until `done` holds; a test never waits without a bound.
  bool runUntil(const std::function<bool()>& done, double timeout = 5.0) {
    return base::RunLoop::main().runUntil(done, timeout);
  }

  // What a login through the login screen leaves behind: the remembered user id, the login flag and a
  // session deadline an hour ahead.
  void logIn(const std::string& userId = "1021") {
    AppDefaultUtil::sharedInstance().setDefaultUserId(userId);
    ZHttpService::instance().setIsLoginStatus(true);
    AppDefaultUtil::sharedInstance().loginTimeoutTime(clock().now() + 3600);
  }

  ServerWorld world_;
  std::unique_ptr<standin::Server>& server_ = world_.server;
  std::filesystem::path& dataDir_ = world_.dataDir;
};

}  // namespace support
