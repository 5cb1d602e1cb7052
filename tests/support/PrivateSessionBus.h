#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/CommandOutput.h"

namespace support {

// Whether `pid` still runs: an ended process nobody has reaped yet (a zombie) has ended.
inline bool running(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// Ends `pid` (a process that is not our child) and waits, bounded, until it has.
inline void endAndWait(int pid) {
  kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (running(pid) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// A session bus of the test's own, away from the display (nothing of it is left on the display later
// tests share), named in DBUS_SESSION_BUS_ADDRESS from its start to its stop; the address there before
// comes back after.
class PrivateSessionBus {
 public:
  PrivateSessionBus() = default;
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
  ~PrivateSessionBus() { stop(); }

  static bool isInstalled() { return !commandOutput("command -v dbus-daemon dbus-send").empty(); }

  // `runtimeFolder`: where the bus's services put their sockets (XDG_RUNTIME_DIR); empty: where they would.
  ::testing::AssertionResult start(const std::string& runtimeFolder = {}) {
    const std::string runtime = runtimeFolder.empty() ? "" : "XDG_RUNTIME_DIR='" + runtimeFolder + "' ";
    std::istringstream started(commandOutput("env -u DISPLAY " + runtime +
                                             "dbus-daemon --session --fork --print-address=1 --print-pid=1"));
    std::string pid;
    std::getline(started, address_);
    std::getline(started, pid);
    if (address_.empty() || pid.empty())
      return ::testing::AssertionFailure() << "the session bus did not start";
    pid_ = std::stoi(pid);
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    hadAddress_ = saved != nullptr;
    savedAddress_ = saved ? saved : "";
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    return ::testing::AssertionSuccess();
  }

  // Ends the bus and waits, bounded, until it has: it is not our child, and a folder it writes into must
  // not go from under it.
  void stop() {
    if (pid_ <= 0) return;
    endAndWait(pid_);
    pid_ = 0;
    hadAddress_ ? setenv("DBUS_SESSION_BUS_ADDRESS", savedAddress_.c_str(), 1)
                : unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

  const std::string& address() const { return address_; }

 private:
  std::string address_;
  int pid_ = 0;
  bool hadAddress_ = false;
  std::string savedAddress_;
};

}  // namespace support
