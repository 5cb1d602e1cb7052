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

#include "platform/host/a11y/PageBusTest.h"
#include "support/ChildProcess.h"

namespace {

using host::PageRoot;
using host::PageRootFinder;

class PageRootFinderTest : public support::PageBusTest {
 protected:
  // Watches with short retries, noting what it reports and each time it settles.
  void watch(PageRootFinder& finder) {
    finder.setTries(2, 10);
    finder.watch([this](const PageRoot& root) { found_.push_back(root); }, [this] { ++settled_; });
  }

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
