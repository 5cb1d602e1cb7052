/*
 * Exercises the shared push service from registration to bound device: registering with a key,
 * handing over a device token, binding for a user id and a channel id, then tagging. A bind needs
 * both key and token, and its completion runs later on the main loop, with no value on failure.
 * Tests can let the service answer binds by itself or hold them and deliver an answer by hand. The
 * service is one shared object, so the fixture resets it around each test.
 */
#include "platform/services/PushService.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/testing/AppTest.h"

namespace {

using services::PushBindAnswer;
using services::PushMode;
using services::PushService;

class PushServiceTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    push().reset();
  }
  void TearDown() override {
    push().reset();
    AppTest::TearDown();
  }
  static PushService& push() { return PushService::shared(); }

  // Meets both conditions for a bind to succeed. It has to be repeated after a reset, which drops
  // the registration and the token.
  void registerWithToken() {
    push().registerWithLaunchOptions(Json::object(), "k3y", PushMode::production, true);
    push().registerDeviceToken("a1b2c3");
  }

  // Binds and runs the loop; the results the completion heard.
  std::vector<std::optional<Json>> bind() {
    // Shared with the completion because the service may hold it beyond this call, as when answers
    // are not automatic. The caller gets a copy, so an answer that arrives later does not show in
    // it.
    auto heard = std::make_shared<std::vector<std::optional<Json>>>();
    push().bindChannelWithCompleteHandler([heard](const std::optional<Json>& r) { heard->push_back(r); });
    EXPECT_TRUE(heard->empty()) << "the completion must not run inside the bind";
    driver().runUntilIdle();
    return *heard;
  }
};

TEST_F(PushServiceTest, BindAfterRegistrationAndTokenGivesStableIds) {
  registerWithToken();
  EXPECT_TRUE(push().isRegisteredWithKey("k3y"));
  EXPECT_EQ(push().mode(), PushMode::production);
  // Registering and having a token give no ids yet; they come with the bind.
  EXPECT_FALSE(push().getUserId());

  auto heard = bind();
  ASSERT_EQ(heard.size(), 1u);
  ASSERT_TRUE(heard[0]);
  ASSERT_TRUE(push().getUserId());
  ASSERT_TRUE(push().getChannelId());
  EXPECT_FALSE(push().getUserId()->empty());
  EXPECT_EQ((*heard[0])["user_id"], *push().getUserId());
  EXPECT_EQ((*heard[0])["channel_id"], *push().getChannelId());

  // Copied out before the reset, which clears the ids, so that the second bind has something to be
  // compared with.
  const auto userId = *push().getUserId();
  push().reset();
  registerWithToken();
  bind();
  EXPECT_EQ(push().getUserId(), userId) << "the same device keeps its ids";
}

TEST_F(PushServiceTest, BindWithoutRegistrationOrTokenFails) {
  struct Case {
    const char* key;
    bool token;
  };
  // A null key: never registered; an empty key: a registration the service refuses.
  for (auto c : {Case{nullptr, true}, Case{"", true}, Case{"k", false}, Case{nullptr, false}}) {
    push().reset();
    if (c.key) push().registerWithLaunchOptions(Json::object(), c.key, PushMode::production, true);
    if (c.token) push().registerDeviceToken("tok");
    auto heard = bind();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FALSE(heard[0]) << "key " << (c.key ? c.key : "none") << " token " << c.token;
    EXPECT_FALSE(push().getUserId());
  }
}

TEST_F(PushServiceTest, HeldBindsWaitForTheDeliveredAnswer) {
  registerWithToken();
  push().setAnswersAutomatically(false);
  // Answers are held, so running the loop brings nothing and the bind stays pending. Its
  // completion remains with the service.
  auto heard = bind();
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(push().pendingBinds(), 1u);

  auto later = std::make_shared<std::optional<Json>>();
  push().bindChannelWithCompleteHandler([later](const std::optional<Json>& r) { *later = r; });
  // One delivered answer settles both the bind above and this second one, so the pending count
  // falls to zero. The zero in the last field marks acceptance.
  push().deliverBindAnswer(PushBindAnswer{"7001", "9002", 0});
  driver().runUntilIdle();
  EXPECT_EQ(push().pendingBinds(), 0u);
  // Filled only if the completion ran with a result; a failed bind would leave it empty too.
  ASSERT_TRUE(*later);
  EXPECT_EQ((**later)["user_id"], "7001");
  EXPECT_EQ(push().getUserId(), "7001");
  EXPECT_EQ(push().getChannelId(), "9002");
}

TEST_F(PushServiceTest, RefusedOrMissingAnswerLeavesNoIds) {
  // Covers a refusal, shown by a nonzero code, and no answer at all. The refusal carries the ids 1
  // and 2, which must not be stored. The completion hears an empty result in both cases.
  for (auto answer :
       {std::optional<PushBindAnswer>(PushBindAnswer{"1", "2", 30607}), std::optional<PushBindAnswer>()}) {
    push().reset();
    registerWithToken();
    push().setAnswersAutomatically(false);
    auto heard = std::make_shared<std::vector<std::optional<Json>>>();
    push().bindChannelWithCompleteHandler([heard](const std::optional<Json>& r) { heard->push_back(r); });
    push().deliverBindAnswer(answer);
    driver().runUntilIdle();
    ASSERT_EQ(heard->size(), 1u);
    EXPECT_FALSE((*heard)[0]);
    EXPECT_FALSE(push().getUserId());
    EXPECT_FALSE(push().getChannelId());
  }
}

TEST_F(PushServiceTest, OnlyABoundDeviceIsTagged) {
  registerWithToken();
  auto heard = std::make_shared<std::vector<bool>>();
  // Keeps just whether a result came, which is what tells a set tag from a refused one.
  auto record = [heard](const std::optional<Json>& r) { heard->push_back(r.has_value()); };
  // Asked before the bind, so it fails. Its completion is heard when bind() runs the loop, ahead
  // of the second request's, which gives the order false, true.
  push().setTag("Mytag", record);
  bind();
  push().setTag("Mytag", record);
  driver().runUntilIdle();
  EXPECT_EQ(*heard, (std::vector<bool>{false, true}));
  // The refused request leaves no trace, so the tag is listed once.
  EXPECT_EQ(push().tags(), std::vector<std::string>{"Mytag"});
}

TEST_F(PushServiceTest, KeepsHandledLaunchPayloads) {
  // No registration or bind comes first: a payload is kept whether or not the device is known.
  push().handleNotification(Json{{"type", 2}, {"id", 35}});
  ASSERT_EQ(push().handledNotifications().size(), 1u);
  EXPECT_EQ(push().handledNotifications()[0]["id"], 35);
}

}  // namespace
