#include "platform/host/a11y/PageRootFinder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/CommandOutput.h"
#include "support/Skip.h"

namespace {

using host::PageRoot;
using host::PageRootFinder;

// A bus daemon of the test's own, standing for the accessibility bus.
class PageRootFinderTest : public ::testing::Test {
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

  // A page process, our child, publishing `kind`; its unique name on the bus.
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

  // Watches with short retries, noting what it reports and each time it settles.
  void watch(PageRootFinder& finder) {
    finder.setTries(2, 10);
    finder.watch([this](const PageRoot& root) { found_.push_back(root); }, [this] { ++settled_; });
  }

  GDBusConnection* bus_ = nullptr;
  std::string address_;
  int busPid_ = 0;
  std::vector<std::unique_ptr<support::ChildProcess>> pages_;
  std::vector<PageRoot> found_;
  int settled_ = 0;
};

struct Publishing {
  const char* kind;
  std::vector<PageRoot> expected;  // plug ids as paths; the page's name goes before them
};

void PrintTo(const Publishing& publishing, std::ostream* out) {
  *out << publishing.kind;
}

class WhatAPageProcessPublishes : public PageRootFinderTest,
                                  public ::testing::WithParamInterface<Publishing> {};

TEST_P(WhatAPageProcessPublishes, IsReportedOnlyWhenItIsAnUnembeddedRootOfOurs) {
  const Publishing& c = GetParam();
  const std::string name = startPage(c.kind);
  PageRootFinder finder(bus_, ::getpid());
  watch(finder);
  ASSERT_TRUE(runUntil([&] { return settled_ > 0; })) << "the finder never settled";
  std::vector<PageRoot> expected = c.expected;
  for (PageRoot& root : expected) root.plugId = name + ":" + root.plugId;
  EXPECT_EQ(found_, expected);
}

const std::string kPages = "/org/a11y/webkit/accessible/";

INSTANTIATE_TEST_SUITE_P(
    Kinds, WhatAPageProcessPublishes,
    ::testing::Values(Publishing{"page", {{kPages + "page_1", "合作方充值"}}},
                      // A root whose document cannot be reached is still a page's, only unnamed.
                      Publishing{"bare-root", {{kPages + "bare", ""}}},
                      // Already under another socket: someone else's to show.
                      Publishing{"embedded-root", {}},
                      // No socket interface: it could not be embedded.
                      Publishing{"no-socket", {}},
                      // Shapes no engine gives: a name too long, more roots than page processes hold.
                      Publishing{"long-name", {}}, Publishing{"many-roots", {}}, Publishing{"empty", {}}),
    [](const auto& info) {
      std::string name = info.param.kind;
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

TEST_F(PageRootFinderTest, APageOfAnotherProcessTreeIsNeverAsked) {
  // The same page, but the finder serves a process the page does not descend from.
  support::ChildProcess other({"/bin/sleep", "120"});
  ASSERT_TRUE(other.started());
  startPage("page");
  PageRootFinder finder(bus_, other.pid());
  watch(finder);
  ASSERT_TRUE(runUntil([&] { return settled_ > 0; }));
  EXPECT_TRUE(found_.empty());
}

TEST_F(PageRootFinderTest, APageThatJoinsLaterAndEachPageMovedIntoItAreReportedOnce) {
  PageRootFinder finder(bus_, ::getpid());
  watch(finder);
  ASSERT_TRUE(runUntil([&] { return settled_ > 0; }));
  // Joining the bus is enough to be looked at.
  const std::string name = startPage("page");
  ASSERT_TRUE(runUntil([&] { return found_.size() == 1; }));
  EXPECT_EQ(found_[0], (PageRoot{name + ":" + kPages + "page_1", "合作方充值"}));
  // Another page moves into the process: a load asks again, and only the new root is reported.
  support::ChildProcess& page = *pages_.back();
  ASSERT_TRUE(page.write("next\n"));
  ASSERT_TRUE(page.waitForText("ready\n", 30));
  const int settledBefore = settled_;
  finder.look();
  ASSERT_TRUE(runUntil([&] { return settled_ > settledBefore; }));
  ASSERT_EQ(found_.size(), 2u);
  EXPECT_EQ(found_[1], (PageRoot{name + ":" + kPages + "page_2", "第2页"}));
  EXPECT_EQ(finder.reported().size(), 2u);
}

TEST_F(PageRootFinderTest, AStoppedOrDestroyedFinderReportsNothingMore) {
  auto going = std::make_unique<PageRootFinder>(bus_, ::getpid());
  std::vector<PageRoot> lateReports;
  going->watch([&](const PageRoot& root) { lateReports.push_back(root); });
  PageRootFinder stopped(bus_, ::getpid());
  stopped.watch([&](const PageRoot& root) { lateReports.push_back(root); });
  stopped.stop();
  // Its questions are in flight when the finder goes.
  startPage("page");
  going->look();
  going.reset();
  PageRootFinder witness(bus_, ::getpid());
  watch(witness);
  ASSERT_TRUE(runUntil([&] { return !found_.empty(); }));
  // Let the loop run out what is queued: the cancelled calls' answers.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_TRUE(lateReports.empty());
}

}  // namespace
