/*
 * Checks how calls behave around the access token. A call made without a fresh token waits in the
 * manager's task array and starts a token request of its own, seen by the server as opt 9000; a
 * usable answer sends the waiting calls out as opt 1009, a failed one fails them with its error.
 * The fixture supplies the local server and the clock, and RecordingDelegate notes the callbacks.
 * Tests that skip storeToken rely on the fixture starting with no usable token. Because a call is
 * queued before the loop runs, tests look at the task array first and then drive the main run
 * loop.
 */
#include "core/api/NetworkManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "RecordingDelegate.h"
#include "core/session/AppDefaultUtil.h"
#include "core/session/ZHttpService.h"
#include "platform/base/NotificationCenter.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/SettingsStore.h"
#include "support/ServerFixture.h"

namespace {

class NetworkManagerTest : public support::ServerFixture {
 protected:
  // Makes one call and returns the delegate that records its fate. Despite the name, the call goes
  // out at once when the stored token is fresh.
  std::shared_ptr<RecordingDelegate> queue(const std::string& id) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto client = NetWorkClient::create();
    client->setDelegate(delegate);
    clients_.push_back(client);
    client->requestGetWithParameters("/app/services", {{"OPT", "1009"}, {"id", id}});
    return delegate;
  }
  // The server accepts T0 for an hour whatever expireTime says, so a test can make the client
  // think the token is stale while the server would still take it.
  void storeToken(const std::string& expireTime) {
    store::CredentialStore::standard().set("access_token", "T0");
    server_->acceptToken("T0", 3600);
    store::SettingsStore::standard().setString("expire_time", expireTime);
  }
  // Formats a moment relative to the fixture's clock in the fixed UTC+8 zone, the form in which
  // expire_time is stored.
  std::string wallClock(double offsetSeconds) {
    return base::formatDate(clock_->now() + offsetSeconds, "yyyyMMddHHmmss", base::TimeZone::fixed(kUtc8));
  }
  // Holds the clients until the test ends, since their answers arrive long after queue() has
  // returned.
  std::vector<std::shared_ptr<NetWorkClient>> clients_;
};

// The stored text carries no zone, so reading it in the wrong one shifts it by hours. An expiry
// one minute behind in UTC+8, if read as UTC, would look 7 hours 59 minutes ahead and the token
// would wrongly pass as fresh. Text that cannot be parsed counts as stale.
TEST_F(NetworkManagerTest, StalenessReadsTheExpiryAsDeviceWallClock) {
  struct Case {
    const char* name;
    std::function<std::string()> expire;
    bool stale;
  } cases[] = {
      {"one minute ahead", [&] { return wallClock(60); }, false},
      {"one minute behind", [&] { return wallClock(-60); }, true},
      {"unparsable", [] { return std::string("2026-13-01"); }, true},
  };
  for (auto& c : cases) {
    storeToken(c.expire());
    EXPECT_EQ(NetWorkClient::isTokenNeedUpdate(), c.stale) << c.name;
  }
  store::CredentialStore::standard().remove("access_token");
  EXPECT_TRUE(NetWorkClient::isTokenNeedUpdate());
}

TEST_F(NetworkManagerTest, ThreeCallsWhileStaleShareTheFirstTokenAnswer) {
  auto a = queue("1"), b = queue("2"), c = queue("3");
  // Checked before the loop runs: no token answer can have been handled yet, so all three calls
  // must still be waiting, in the order they were made.
  ASSERT_EQ(NetworkManager::instance().taskArray().size(), 3u);
  EXPECT_EQ(NetworkManager::instance().taskArray()[0].param.at("id"), "1");
  EXPECT_EQ(NetworkManager::instance().taskArray()[2].param.at("id"), "3");
  ASSERT_TRUE(runUntil([&] { return a->finished() && b->finished() && c->finished(); }));
  // Lets the remaining token answers arrive too, so that the counts below are final and a late
  // answer that sent a call again would show.
  EXPECT_TRUE(base::RunLoop::main().runUntilIdle(5.0));
  // Three and not one: a waiting call starts its own token request even when another is already
  // under way.
  EXPECT_EQ(server_->requestsWithOpt("9000").size(), 3u);
  auto calls = server_->requestsWithOpt("1009");
  ASSERT_EQ(calls.size(), 3u);
  // A multiset ignores the order of arrival but still shows a call that was sent twice.
  std::multiset<std::string> ids;
  for (auto& call : calls) {
    ids.insert(call.params.at("id"));
    EXPECT_TRUE(call.tokenValid);
  }
  EXPECT_EQ(ids, (std::multiset<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(NetworkManager::instance().taskArray().empty());
}

TEST_F(NetworkManagerTest, FreshTokenSendsAtOnce) {
  storeToken(wallClock(3600));
  auto a = queue("1");
  EXPECT_TRUE(NetworkManager::instance().taskArray().empty());
  ASSERT_TRUE(runUntil([&] { return a->finished(); }));
  EXPECT_TRUE(server_->requestsWithOpt("9000").empty());
}

// The rows cover an answer of the wrong kind, a refusal, a bad status, an unreadable body and a
// lost connection. In the first row error is 0 and a token is present, yet opt is 9001 instead of
// 9000, so the answer must not be taken as a token.
TEST_F(NetworkManagerTest, FailedTokenRequestFailsEveryWaitingCallWithItsError) {
  struct Case {
    const char* name;
    standin::Canned canned;
    int code;
  } cases[] = {
      {"wrong opt",
       {.answer = Json{{"error", 0}, {"opt", 9001}, {"access_token", "X"}}},
       net::kBadServerResponse},
      {"error", {.answer = Json{{"error", 1}, {"opt", 9000}, {"msg", "no"}}}, net::kBadServerResponse},
      {"status", {.status = 500}, net::kBadServerResponse},
      {"not json", {.rawBody = std::string("<html>")}, net::kJsonReadCorrupt},
      {"dropped", {.dropConnection = true}, net::kConnectionLost},
  };
  for (auto& c : cases) {
    // The rows share one fixture, so the manager's state, the token and the recorded requests of
    // the previous row have to go before the next one counts anything.
    NetworkManager::resetForTesting();
    store::CredentialStore::standard().remove("access_token");
    server_->clearRequests();
    // Each waiting call asked for a token of its own; both requests fail.
    server_->enqueue("9000", c.canned);
    server_->enqueue("9000", c.canned);
    auto first = queue("1"), second = queue("2");
    ASSERT_TRUE(runUntil([&] { return first->finished() && second->finished(); })) << c.name;
    EXPECT_TRUE(base::RunLoop::main().runUntilIdle(5.0)) << c.name;
    for (auto* waiting : {first.get(), second.get()}) {
      // There is no "start" before the failure, because the call itself was never begun.
      EXPECT_EQ(waiting->events, (std::vector<std::string>{"failure"})) << c.name;
      ASSERT_EQ(waiting->errors.size(), 1u) << c.name;
      EXPECT_EQ(waiting->errors[0].code, c.code) << c.name;
    }
    EXPECT_TRUE(NetworkManager::instance().taskArray().empty()) << c.name;
    // Matters most for the first row, whose rejected answer carried the token "X"; storing it
    // would make the next call go out with it.
    EXPECT_FALSE(store::CredentialStore::standard().get("access_token")) << c.name;
    // Only token requests went out; the failed calls were never sent without a token.
    EXPECT_TRUE(server_->requestsWithOpt("1009").empty()) << c.name;

    // The next call asks again and goes out after the new token.
    auto next = queue("3");
    ASSERT_TRUE(runUntil([&] { return next->finished(); })) << c.name;
    // Both canned answers are used up by now, so this token request gets the server's normal
    // reply.
    EXPECT_EQ(next->events, (std::vector<std::string>{"start", "success"})) << c.name;
  }
}

TEST_F(NetworkManagerTest, ServerThatNeverAnswersTheTokenTimesEveryWaitingCallOut) {
  server_->enqueue("9000", {.delaySeconds = 3600});
  server_->enqueue("9000", {.delaySeconds = 3600});
  auto first = queue("1"), second = queue("2");
  // Both requests must have reached the server before the clock moves, so that the time-out runs
  // out on requests already under way.
  ASSERT_TRUE(runUntil([&] { return server_->requestsWithOpt("9000").size() == 2; }));
  // One second past the client's limit, and still far short of the 3600 seconds the server would
  // take.
  base::RunLoop::main().advance(net::HttpSession::kDefaultTimeout + 1);
  ASSERT_TRUE(runUntil([&] { return first->finished() && second->finished(); }));
  for (auto* waiting : {first.get(), second.get()}) {
    ASSERT_EQ(waiting->errors.size(), 1u);
    EXPECT_EQ(waiting->errors[0].localizedDescription, net::kTimedOutDescription);
  }
  EXPECT_TRUE(NetworkManager::instance().taskArray().empty());
}

// A stopped server and a missing network are reported differently: the first gives a failure with
// an error code, the second the networkError callback, which carries no error.
TEST_F(NetworkManagerTest, ServerDownFailsWaitingCallsAndUnreachableNetworkSaysSo) {
  server_->stop();
  auto refused = queue("1");
  ASSERT_TRUE(runUntil([&] { return refused->finished(); }));
  ASSERT_EQ(refused->errors.size(), 1u);
  EXPECT_EQ(refused->errors[0].code, net::kCannotConnect);

  net::Reachability::shared().forceState(false);
  auto offline = queue("2");
  // Checked without running the loop: with the network known to be unreachable, the callback
  // arrives inside the call itself.
  EXPECT_EQ(offline->events, (std::vector<std::string>{"networkError"}));
  EXPECT_TRUE(NetworkManager::instance().taskArray().empty());
}

TEST_F(NetworkManagerTest, TokenRequestsRefusedAsInvalidAreBounded) {
  // Ten refusals are more than the client may ask for, so it is the client's own bound that ends
  // the retries and not the server running out of canned answers.
  for (int i = 0; i < 10; ++i) server_->enqueue("9000", {.answer = Json{{"error", -999}, {"opt", 9000}}});
  auto waiting = queue("1");
  ASSERT_TRUE(runUntil([&] { return waiting->finished(); }));
  EXPECT_TRUE(base::RunLoop::main().runUntilIdle(5.0));
  // The queue's own request plus three started by the refusals; then the waiting call fails.
  EXPECT_EQ(server_->requestsWithOpt("9000").size(), 1u + NetworkManager::kMaxInvalidTokenRetries);
  EXPECT_TRUE(NetworkManager::instance().taskArray().empty());
  EXPECT_EQ(waiting->events, (std::vector<std::string>{"failure"}));
}

// The first token is fetched while logged out and posts nothing. The second is fetched under a
// login and posts loginAgain once.
TEST_F(NetworkManagerTest, RenewedTokenAsksForReloginOnlyWhileLoggedIn) {
  int posts = 0;
  auto observer =
      base::NotificationCenter::defaultCenter().observe("loginAgain", [&](const auto&) { ++posts; });
  auto first = queue("1");
  ASSERT_TRUE(runUntil([&] { return first->finished(); }));
  EXPECT_EQ(posts, 0);

  // The login is given both its flag and an expiry an hour ahead, so that it counts as current
  // when the new token arrives.
  ZHttpService::instance().setIsLoginStatus(true);
  AppDefaultUtil::sharedInstance().loginTimeoutTime(clock_->now() + 3600);
  // Removing the token forces the second call to fetch a new one.
  store::CredentialStore::standard().remove("access_token");
  auto second = queue("2");
  ASSERT_TRUE(runUntil([&] { return second->finished(); }));
  EXPECT_EQ(posts, 1);
}

TEST_F(NetworkManagerTest, DeviceIdIsMadeOnceAndKept) {
  auto first = queue("1");
  ASSERT_TRUE(runUntil([&] { return first->finished(); }));
  // Read after the first token request, which is what creates the id. Both requests are then
  // compared with this one value.
  const auto id = store::SettingsStore::standard().string("DeviceID");
  store::CredentialStore::standard().remove("access_token");
  auto second = queue("2");
  ASSERT_TRUE(runUntil([&] { return second->finished(); }));
  auto tokens = server_->requestsWithOpt("9000");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].params.at("device_id"), *id);
  EXPECT_EQ(tokens[1].params.at("device_id"), *id);
}

// A delegate that queues a new call from networkError, which arrives during the send pass.
struct RequeueingDelegate : RecordingDelegate {
  // The client to call from the next networkError; null means there is nothing more to queue.
  std::shared_ptr<NetWorkClient> next;
  void networkError() override {
    RecordingDelegate::networkError();
    if (next) {
      // Moving it out leaves next null before the call is made. The new call fails at once and
      // comes back into this method, where the null ends the recursion.
      auto client = std::move(next);
      client->requestGetWithParameters("/app/services", {{"OPT", "1009"}, {"id", "again"}});
    }
  }
};

TEST_F(NetworkManagerTest, CallQueuedDuringTheSendPassGoesOutOnce) {
  net::Reachability::shared().forceState(false);
  auto a = queue("1");  // waits for the token, which cannot be fetched
  auto delegate = std::make_shared<RequeueingDelegate>();
  auto client = NetWorkClient::create();
  client->setDelegate(delegate);
  delegate->next = NetWorkClient::create();
  delegate->next->setDelegate(delegate);
  // From here on the token is fresh, so the next call goes straight to sending although the
  // network is still down.
  storeToken(wallClock(3600));
  client->requestGetWithParameters("/app/services", {{"OPT", "1009"}, {"id", "2"}});
  // Each of the three calls hit the unreachable network exactly once.
  EXPECT_EQ(a->events, (std::vector<std::string>{"networkError"}));
  // One event is for id 2 and one for the call made from inside that callback. A third would mean
  // that a call was sent twice. The loop is not run, so all of this happens within the calls
  // above.
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"networkError", "networkError"}));
  EXPECT_TRUE(NetworkManager::instance().taskArray().empty());
}

}  // namespace
