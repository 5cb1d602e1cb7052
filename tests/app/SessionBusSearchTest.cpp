/*
 * Checks when sessionBusCanBeFound holds a search for the session bus worth making, given the bus
 * address, the runtime folder and the PATH as the environment would hold them. The fixture lays
 * out real folders, a bound socket and dbus-launch files that differ in their permissions. The
 * table combines these so that at most one source in a row can give the answer.
 */
#include "app/SessionBusSearch.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder with a runtime folder holding a bus socket, one with nothing, and PATH folders with and
// without an executable dbus-launch.
class SessionBusSearchTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("qinglan-bus-search-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "runtime-with-bus");
    fs::create_directories(root_ / "runtime-empty");
    fs::create_directories(root_ / "bin-with-launch");
    fs::create_directories(root_ / "bin-without");
    fs::create_directories(root_ / "bin-with-unrunnable");
    const std::string socketPath = (root_ / "runtime-with-bus" / "bus").string();
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, so the terminating zero that strcpy adds still fits. A temporary folder with
    // too long a path fails here, before the copy.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding is what creates the bus entry in the folder; nothing listens on it, and it is
    // expected to count all the same.
    ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::ofstream(root_ / "bin-with-launch" / "dbus-launch") << "#!/bin/sh\n";
    fs::permissions(root_ / "bin-with-launch" / "dbus-launch", fs::perms::owner_all);
    std::ofstream(root_ / "bin-with-unrunnable" / "dbus-launch") << "#!/bin/sh\n";
    // Readable but with no execute bit for anyone, so finding the name alone must not be enough.
    fs::permissions(root_ / "bin-with-unrunnable" / "dbus-launch", fs::perms::owner_read);
  }

  void TearDown() override {
    if (socket_ >= 0) ::close(socket_);
    fs::remove_all(root_);
  }

  std::string at(const char* name) const { return (root_ / name).string(); }

  fs::path root_;
  int socket_ = -1;
};

TEST_F(SessionBusSearchTest, TheSearchIsSkippedOnlyWhereNothingCouldAnswer) {
  const std::string withBus = at("runtime-with-bus"), empty = at("runtime-empty");
  const std::string launch = at("bin-with-launch"), without = at("bin-without"),
                    unrunnable = at("bin-with-unrunnable");
  struct Case {
    const char* what;
    // Null stands for a variable that is not set; an empty string is set and counts as an address.
    const char* address;
    std::string runtime;
    std::string path;
    bool pathSet;
    bool found;
  } cases[] = {
      {"an address given", "unix:path=/run/user/1/bus", empty, without, true, true},
      {"an empty address, the user's own", "", empty, without, true, true},
      {"the runtime folder's bus", nullptr, withBus, without, true, true},
      {"a dbus-launch on the PATH", nullptr, empty, without + ":" + launch, true, true},
      {"nothing at all", nullptr, empty, without, true, false},
      {"no runtime folder either", nullptr, "", without, true, false},
      {"a dbus-launch that cannot be run", nullptr, empty, unrunnable, true, false},
      // The current folder, named by an empty entry, is searched too.
      {"an empty PATH entry", nullptr, empty, without + ":", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sessionBusCanBeFound(c.address, c.runtime.empty() ? nullptr : c.runtime.c_str(),
                                   c.pathSet ? c.path.c_str() : nullptr),
              c.found)
        << c.what;
  }
  // An empty entry finds a dbus-launch in the current folder.
  const fs::path before = fs::current_path();
  fs::current_path(launch);
  // Expected, not asserted: a failed assertion would return before the working folder is put back,
  // leaving the process in a folder that TearDown removes.
  EXPECT_TRUE(sessionBusCanBeFound(nullptr, empty.c_str(), (without + ":").c_str()));
  fs::current_path(before);
}

}  // namespace
