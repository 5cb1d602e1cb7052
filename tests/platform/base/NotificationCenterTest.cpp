/*
 * Checks how notifications reach observers: by name and optional sender, within the post call on
 * the main thread, and through the main RunLoop when posted from another thread. Callbacks append
 * to a shared list of calls, and each test compares that list with the expected order. The token
 * returned by observe has to be kept in a variable, because its destruction ends the observation.
 * The center and the loop are shared by the whole process, so the fixture resets both around each
 * test.
 */
#include "platform/base/NotificationCenter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/base/value.h"

namespace base {
namespace {

class NotificationCenterTest : public ::testing::Test {
 protected:
  // Both are emptied before the test, so neither a queued delivery nor an observer left over in
  // the process can add to this test's calls.
  void SetUp() override {
    RunLoop::main().reset();
    center().reset();
  }
  void TearDown() override {
    center().reset();
    RunLoop::main().reset();
  }
  static NotificationCenter& center() { return NotificationCenter::defaultCenter(); }

  // Written by the callbacks without a lock, which holds as long as deliveries run on the test's
  // own thread.
  std::vector<std::string> calls;
};

TEST_F(NotificationCenterTest, DeliversInRegistrationOrderBeforePostReturns) {
  auto a = center().observe("updateUserInfo", [&](const Notification&) { calls.push_back("a"); });
  auto b = center().observe("updateUserInfo", [&](const Notification& n) {
    // any_cast throws unless the object has exactly this type, so the post below passes a
    // std::string and not a literal.
    calls.push_back("b:" + std::any_cast<std::string>(n.object) + ":" + textOf(n.userInfo(), "k"));
  });
  auto other = center().observe("loginAgain", [&](const Notification&) { calls.push_back("other"); });
  auto c = center().observe("updateUserInfo", [&](const Notification& n) { calls.push_back(n.name); });

  center().post("updateUserInfo", nullptr, std::string("zhang"), Json{{"k", "v"}});

  // The loop is not run between post and this check, so the calls must have been made inside post.
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b:zhang:v", "updateUserInfo"}));
}

TEST_F(NotificationCenterTest, SenderFilterTakesOnlyPostsOfThatSender) {
  int client1 = 0;
  int client2 = 0;
  // The address alone identifies a sender; the value of the int plays no part.
  auto only1 = center().observe(
      "loginAgain",
      [&](const Notification& n) {
        calls.push_back(n.sender == &client1 ? "only1 got 1" : "only1 got other");
      },
      &client1);
  auto any = center().observe("loginAgain", [&](const Notification& n) {
    calls.push_back(n.sender == &client1 ? "any got 1" : n.sender == &client2 ? "any got 2" : "any got none");
  });

  center().post("loginAgain", &client2);
  center().post("loginAgain");
  center().post("loginAgain", &client1);

  // Three posts give four calls: the first two reach only the unfiltered observer, the third
  // reaches both in registration order.
  EXPECT_EQ(calls, (std::vector<std::string>{"any got 2", "any got none", "only1 got 1", "any got 1"}));
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringDeliveryIsNotCalledAfterwards) {
  // Declared ahead of the first callback, which captures it by reference, and filled in once that
  // observer is registered.
  Observer second;
  auto first = center().observe("tongzhi", [&](const Notification&) {
    calls.push_back("first");
    second.remove();
  });
  second = center().observe("tongzhi", [&](const Notification&) { calls.push_back("second"); });

  center().post("tongzhi");
  center().post("tongzhi");

  // The first post removes the second observer before its turn comes, and the next post finds only
  // the first.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "first"}));
  EXPECT_FALSE(second.isActive());
}

TEST_F(NotificationCenterTest, ObserverMayDestroyItsOwnTokenInsideItsCallback) {
  // The optional lets the callback destroy the token outright with reset, not merely deactivate
  // it.
  std::optional<Observer> self;
  std::string captured = "still readable";
  // The string is captured by value and so lives inside the callback itself. Reading it after the
  // reset works only if the center keeps the callback alive until the call returns.
  self = center().observe("update", [&, captured](const Notification&) {
    self.reset();
    // The callback's own captures outlive the token for the rest of the call.
    calls.push_back(captured);
  });
  auto after = center().observe("update", [&](const Notification&) { calls.push_back("after"); });

  center().post("update");
  center().post("update");

  EXPECT_EQ(calls, (std::vector<std::string>{"still readable", "after", "after"}));
}

TEST_F(NotificationCenterTest, TokenLifetimeDecidesDelivery) {
  {
    auto scoped = center().observe("update", [&](const Notification&) { calls.push_back("scoped"); });
    center().post("update");
  }
  center().post("update");
  EXPECT_EQ(calls, (std::vector<std::string>{"scoped"}));

  calls.clear();
  Observer moved = center().observe("update", [&](const Notification&) { calls.push_back("moved"); });
  // The observation moves along with the token, so the emptied source must not end it.
  Observer target = std::move(moved);
  center().post("update");
  // Assigning over a token ends the observation it held.
  target = center().observe("update", [&](const Notification&) { calls.push_back("replacement"); });
  center().post("update");
  EXPECT_EQ(calls, (std::vector<std::string>{"moved", "replacement"}));
}

TEST_F(NotificationCenterTest, ObserverAddedDuringDeliveryWaitsForTheNextPost) {
  Observer late;
  auto first = center().observe("update", [&](const Notification&) {
    calls.push_back("first");
    // Without this check each delivery would register a new observer over the previous one.
    if (!late.isActive()) {
      late = center().observe("update", [&](const Notification&) { calls.push_back("late"); });
    }
  });

  center().post("update");
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  center().post("update");
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "late"}));
}

TEST_F(NotificationCenterTest, PostFromInsideCallbackIsDeliveredAtOnce) {
  auto outer = center().observe("loginAgain", [&](const Notification&) {
    calls.push_back("outer begins");
    // The nested post runs to its end here, which puts "inner" between the two outer entries.
    center().post("update");
    calls.push_back("outer ends");
  });
  auto inner = center().observe("update", [&](const Notification&) { calls.push_back("inner"); });

  center().post("loginAgain");

  EXPECT_EQ(calls, (std::vector<std::string>{"outer begins", "inner", "outer ends"}));
}

TEST_F(NotificationCenterTest, PostFromAnotherThreadIsDeliveredOnTheMainLoop) {
  const auto mainThread = std::this_thread::get_id();
  std::vector<std::thread::id> deliveredOn;
  auto token = center().observe("updateUserInfo", [&](const Notification& n) {
    deliveredOn.push_back(std::this_thread::get_id());
    calls.push_back(textOf(n.userInfo(), "u"));
  });

  std::thread worker([] {
    NotificationCenter::defaultCenter().post("updateUserInfo", nullptr, {}, Json{{"u", "li"}});
  });
  // Once joined, the worker has certainly posted, so an empty list shows that the post only handed
  // the delivery over.
  worker.join();
  EXPECT_TRUE(calls.empty());

  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !calls.empty(); }, 5.0));
  EXPECT_EQ(calls, (std::vector<std::string>{"li"}));
  EXPECT_EQ(deliveredOn, (std::vector<std::thread::id>{mainThread}));
}

TEST_F(NotificationCenterTest, ResetSilencesTokensAndDropsDeliveriesHandedOver) {
  auto token = center().observe("update", [&](const Notification&) { calls.push_back("old"); });
  std::thread worker([] { NotificationCenter::defaultCenter().post("update"); });
  worker.join();

  center().reset();
  EXPECT_FALSE(token.isActive());
  // Registered under the same name while the old delivery could still be waiting: if reset had
  // kept it, running the loop would record "fresh" too early.
  auto fresh = center().observe("update", [&](const Notification&) { calls.push_back("fresh"); });
  ASSERT_TRUE(RunLoop::main().runUntilIdle(5.0));
  EXPECT_TRUE(calls.empty());

  center().post("update");
  EXPECT_EQ(calls, (std::vector<std::string>{"fresh"}));
}

}  // namespace
}  // namespace base
