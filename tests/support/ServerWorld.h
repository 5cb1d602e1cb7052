#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "core/api/NetworkManager.h"
#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "platform/base/BuildSettings.h"
#include "platform/base/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/SettingsStore.h"
#include "server-standin/Server.h"

namespace support {

// The client's world for a test against the loopback server: the server, settings pointing at it,
// fresh stores in a temporary data folder, a reachable network and the core's shared services reset.
// Fixtures call setUp and tearDown; tearDown also checks that the server accepted the signature of
// every API request it saw.
class ServerWorld {
 public:
  void setUp(const std::string& folderPrefix) {
    server = std::make_unique<standin::Server>();
    ASSERT_TRUE(server->start());
    auto settings = base::BuildSettings::standinDefaults();
    settings.apiBaseAddress = server->baseAddress();
    base::BuildSettings::install(settings);

    dataDir = std::filesystem::temp_directory_path() /
              (folderPrefix + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dataDir);
    store::SettingsStore::installStandard(store::SettingsStore::open(dataDir));
    store::CredentialStore::installStandard(store::CredentialStore::open(dataDir));
    net::Reachability::shared().forceState(true);
    resetCore();
  }

  // Ends the network side; the caller resets its own layers, then calls finish().
  void stopServer() {
    if (!server) return;
    for (const auto& request : server->requests()) {
      if (request.path == standin::Server::kApiPath) {
        EXPECT_TRUE(request.signatureValid) << request.rawQuery << ": " << request.rejection;
      }
    }
    server->stop();
    base::RunLoop::main().runUntilIdle(1.0);
    resetCore();
    net::Reachability::shared().forceState(std::nullopt);
  }

  void finish() {
    store::SettingsStore::resetStandardForTesting();
    store::CredentialStore::resetStandardForTesting();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
    base::BuildSettings::install(base::BuildSettings::standinDefaults());
  }

  std::unique_ptr<standin::Server> server;
  std::filesystem::path dataDir;

 private:
  static void resetCore() {
    NetworkManager::resetForTesting();
    ZHttpService::resetForTesting();
    UserInfoHolder::setUserInfo(nullptr);
  }
};

}  // namespace support
