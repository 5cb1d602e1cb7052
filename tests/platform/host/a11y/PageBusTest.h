#pragma once

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/CommandOutput.h"
#include "support/Skip.h"

namespace support {

// A bus daemon of the test's own, standing for the accessibility bus, and page processes on it (the fake
// page of FakePageRoot.cpp), our children.
class PageBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (support::commandOutput("command -v dbus-daemon").empty())
      QINGLAN_SKIP_OR_FAIL_IN_CI("dbus-daemon is not installed (bash scripts/install-deps)");
    std::istringstream started(
        support::commandOutput("dbus-daemon --session --fork --nosyslog --print-address=1 --print-pid=1"));
    std::string address;
    std::string pid;
    std::getline(started, address);
    std::getline(started, pid);
    ASSERT_FALSE(address.empty()) << "the bus did not start";
    busPid_ = std::stoi(pid);
    address_ = address;
    bus_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    ASSERT_NE(bus_, nullptr);
  }

  void TearDown() override {
    pages_.clear();
    if (bus_) g_object_unref(bus_);
    if (busPid_ > 0) ::kill(busPid_, SIGTERM);
  }

  // A page process publishing `kind`; its unique name on the bus.
  std::string startPage(const std::string& kind) {
    pages_.push_back(std::make_unique<support::ChildProcess>(
        std::vector<std::string>{QINGLAN_FAKE_PAGE_ROOT, address_, kind}, /*withInput=*/true));
    support::ChildProcess& page = *pages_.back();
    const std::string line = page.firstLine(30);
    EXPECT_EQ(line.rfind("ready :", 0), 0u) << "the page did not join the bus: " << page.outputSoFar();
    return line.size() > 6 ? line.substr(6) : std::string();
  }

  // Runs the loop until `done` holds; the bound only keeps a broken case from hanging the run.
  template <typename Predicate>
  bool runUntil(Predicate done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
    return done();
  }

  GDBusConnection* bus_ = nullptr;
  std::string address_;
  int busPid_ = 0;
  std::vector<std::unique_ptr<support::ChildProcess>> pages_;
};

}  // namespace support
