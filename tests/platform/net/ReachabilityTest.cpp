/*
 * Checks how a Reachability combines a measured state with a forced one, and when its observers
 * hear of a change. Announcements are delivered by the main RunLoop, so a test changes the state,
 * turns the loop and only then reads what its observer collected. The fixture resets that loop
 * before and after each test, since the tests share it. Unreachable cases use a name under
 * .invalid, a domain reserved never to resolve, and reachable ones use loopback.
 */
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/RunLoop.h"

namespace net {
namespace {

using base::RunLoop;

constexpr double kWait = 10.0;

class ReachabilityTest : public ::testing::Test {
 protected:
  void SetUp() override { RunLoop::main().reset(); }
  void TearDown() override { RunLoop::main().reset(); }
};

TEST_F(ReachabilityTest, ForcedStateOverridesAndIsAnnouncedOnTheMainLoop) {
  Reachability reachability;
  std::vector<bool> announced;
  auto observation = reachability.observe([&](bool reachable) { announced.push_back(reachable); });
  EXPECT_TRUE(reachability.isReachable()) << "reachable until a check says otherwise";

  reachability.forceState(false);
  EXPECT_FALSE(reachability.isReachable());
  EXPECT_TRUE(announced.empty()) << "announced later, not inside forceState";
  ASSERT_TRUE(RunLoop::main().runUntilIdle(kWait));
  EXPECT_EQ(announced, std::vector<bool>{false});

  reachability.forceState(false);
  ASSERT_TRUE(RunLoop::main().runUntilIdle(kWait));
  EXPECT_EQ(announced, std::vector<bool>{false}) << "no change, no announcement";

  reachability.forceState(true);
  EXPECT_TRUE(reachability.isReachable());
  ASSERT_TRUE(RunLoop::main().runUntilIdle(kWait));
  EXPECT_EQ(announced, (std::vector<bool>{false, true}));

  // Replacing the handle ends the observation. The forced state then goes from true to false, a
  // real change, so the unchanged list can only come from the drop.
  observation = {};
  reachability.forceState(false);
  ASSERT_TRUE(RunLoop::main().runUntilIdle(kWait));
  EXPECT_EQ(announced, (std::vector<bool>{false, true})) << "a dropped observation hears nothing";
}

TEST_F(ReachabilityTest, ForcedStateWinsOverTheMeasuredOneUntilLifted) {
  Reachability reachability;
  reachability.start("nonexistent.invalid");
  // The measured state has to be false before true is forced; a new object already reads as
  // reachable, so otherwise the override would prove nothing.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !reachability.isReachable(); }, kWait));
  reachability.forceState(true);
  EXPECT_TRUE(reachability.isReachable());
  // Lifting the override shows the measured false again at once, without another turn of the loop.
  reachability.forceState(std::nullopt);
  EXPECT_FALSE(reachability.isReachable());
}

TEST_F(ReachabilityTest, UnresolvableHostBecomesUnreachableAndLoopbackReachable) {
  Reachability reachability;
  std::vector<bool> announced;
  auto observation = reachability.observe([&](bool reachable) { announced.push_back(reachable); });

  reachability.start("nonexistent.invalid");
  reachability.refresh();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !reachability.isReachable(); }, kWait));
  // Waited for separately, because the state can change before its announcement has run.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !announced.empty(); }, kWait));
  EXPECT_EQ(announced, std::vector<bool>{false});
  EXPECT_EQ(reachability.host(), "nonexistent.invalid");

  // Same object and same observation with a new host, so the list grows to {false, true}.
  reachability.start("localhost");
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return reachability.isReachable(); }, kWait));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return announced.size() == 2; }, kWait));
  EXPECT_EQ(announced, (std::vector<bool>{false, true}));
}

TEST_F(ReachabilityTest, CheckResolvesAndFindsARoute) {
  struct Case {
    const char* host;
    bool want;
  };
  const Case cases[] = {
      {"127.0.0.1", true}, {"localhost", true}, {"::1", true}, {"nonexistent.invalid", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Reachability::check(c.host), c.want) << c.host;
}

TEST_F(ReachabilityTest, ResetForgetsHostAndForcedState) {
  Reachability& shared = Reachability::shared();
  shared.start("nonexistent.invalid");
  shared.forceState(false);
  shared.reset();
  EXPECT_TRUE(shared.isReachable());
  EXPECT_EQ(shared.host(), "");
  EXPECT_EQ(&shared, &Reachability::shared());
}

}  // namespace
}  // namespace net
