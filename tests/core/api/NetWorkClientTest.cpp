/*
 * Tests the client that completes, signs and sends the app's GET requests and hands the answers to
 * a delegate. The first group calls the static helpers alone: the order of entries, the timestamp,
 * the added keys and the signed address. The second sends through a test server, where a first
 * call fetches a token with OPT 9000 and later calls reuse it. Many tests therefore start with a
 * warm-up call, so that the call under test makes one request and takes the queued answer. Clock,
 * settings and credentials are shared by the process and have to be put back.
 */
#include "core/api/NetWorkClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>

#include "RecordingDelegate.h"
#include "core/api/NetworkManager.h"
#include "core/api/ServerReply.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Text.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/SettingsStore.h"
#include "support/ServerFixture.h"

namespace {

TEST(NetWorkClientSigning, NumericAwareOrderOfEntries) {
  struct Case {
    const char* a;
    const char* b;
    int want;
  } cases[] = {
      {"OPT=1", "access_token=x", -1},  // capitals before small letters
      {"id=5", "id_number=1", -1},      // "=" sorts below "_"
      {"g_article=1", "g_article_address=x", -1},
      {"a=9", "a=10", -1},  // digit runs by value
      {"a=10", "a=9", 1},
      {"k1=x", "k=x", -1},  // "=" sorts above the digits: the shorter key comes after
      {"a=007", "a=7", 0},
      {"a=x2b", "a=x10a", -1},
      {"名=1", "a=1", 1},  // by code point, not by byte
      {"same", "same", 0},
      {"ab", "abc", -1},
  };
  for (const auto& c : cases) {
    int got = NetWorkClient::numericCompare(c.a, c.b);
    // Reduces the result to -1, 0 or 1, as only its sign matters.
    EXPECT_EQ((got > 0) - (got < 0), c.want) << c.a << " vs " << c.b;
  }
}

TEST(NetWorkClientSigning, TimestampIsTheDevicesWallClockAsThePatternWritesIt) {
  struct Case {
    double now;
    int zoneOffset;
  };
  // The fractions must leave no trace, since the pattern ends at whole seconds. The offsets carry
  // some moments into another day, and with 14 hours added the last one falls into the next year;
  // 951'782'400 is the start of a leap day.
  const Case cases[] = {
      {1'700'000'000.0, 0},         {1'700'000'000.75, 8 * 3600}, {1'703'980'799.5, 8 * 3600},
      {1'703'980'799.0, -5 * 3600}, {951'782'400.0, 0},           {4'102'444'799.0, 14 * 3600},
  };
  for (const auto& c : cases) {
    auto clock = std::make_shared<base::ManualClock>(c.now);
    clock->setTimeZone(base::TimeZone::fixed(c.zoneOffset));
    base::Clock::install(clock);
    EXPECT_EQ(NetWorkClient::dateToString(), base::formatDate(c.now, "yyyyMMddHHmmss")) << c.now;
  }
  // The installed clock serves the whole process, so the manual one must not outlive this test.
  base::Clock::install(nullptr);
}

TEST(NetWorkClientSigning, SortsTheDocumentedKeysInOrder) {
  Params p = {{"nonce", "ABC"}, {"id_number", "2"}, {"id", "1"}, {"access_token", "t"}, {"OPT", "1009"}};
  EXPECT_EQ(NetWorkClient::sortWithDic(p), "OPT=1009&access_token=t&id=1&id_number=2&nonce=ABC");
}

// Whole entries are compared, "=" included: "-" sorts below "=" and "_" above it, which puts a-b
// before a. k007=1, k07=1 and k7=1 compare as equal by value, so the plain order of the keys
// decides and the result stays the same from run to run.
TEST(NetWorkClientSigning, SortsDigitRunsByValueAndKeepsTiesInKeyOrder) {
  const std::pair<Params, std::string> cases[] = {
      {{{"k10", "x"}, {"k9", "y"}, {"k1", "z"}}, "k1=z&k9=y&k10=x"},
      {{{"a", "2"}, {"a-b", "1"}, {"a_b", "3"}}, "a-b=1&a=2&a_b=3"},
      {{{"k07", "1"}, {"k7", "1"}, {"k007", "1"}}, "k007=1&k07=1&k7=1"},
      {{{"id", "1021"}, {"id_number", "110"}, {"名", "1"}, {"OPT", "4001"}},
       "OPT=4001&id=1021&id_number=110&名=1"},
      {{{"p", "10"}}, "p=10"},
      {{}, ""},
  };
  for (const auto& [params, want] : cases) EXPECT_EQ(NetWorkClient::sortWithDic(params), want) << want;
}

TEST(NetWorkClientSigning, TheAddedKeysReplaceTheCallersOwnAndEmptyValuesAreDropped) {
  auto clock = std::make_shared<base::ManualClock>(1'700'000'000.0);
  clock->setTimeZone(base::TimeZone::fixed(8 * 3600));
  base::Clock::install(clock);
  // Stores in memory keep the test from reading or changing a token saved elsewhere.
  store::SettingsStore::installStandard(store::SettingsStore::openInMemory());
  store::CredentialStore::installStandard(store::CredentialStore::openInMemory());
  // The manual clock stands still, so one stamp holds for all cases.
  const std::string stamp = NetWorkClient::dateToString();
  struct Case {
    const char* name;
    bool tokenStored;
    Params given;
    Params want;  // without the nonce, checked apart
  } cases[] = {
      {"no token",
       false,
       {{"OPT", "1009"}, {"id", "7"}, {"name", ""}},
       {{"OPT", "1009"}, {"id", "7"}, {"sign_type", "MD5"}, {"timestamp", stamp}, {"version", "v2"}}},
      {"a token",
       true,
       {{"OPT", "1009"}, {"zz", "1"}},
       {{"OPT", "1009"},
        {"access_token", "T1"},
        {"sign_type", "MD5"},
        {"timestamp", stamp},
        {"version", "v2"},
        {"zz", "1"}}},
      {"the caller's own names",
       true,
       {{"access_token", "mine"}, {"nonce", "N"}, {"sign_type", "SHA"}, {"timestamp", "1"}, {"version", ""}},
       {{"access_token", "T1"}, {"sign_type", "MD5"}, {"timestamp", stamp}, {"version", "v2"}}},
      {"the caller's token kept when none is stored",
       false,
       {{"access_token", "mine"}, {"b", "2"}},
       {{"access_token", "mine"}, {"b", "2"}, {"sign_type", "MD5"}, {"timestamp", stamp}, {"version", "v2"}}},
      {"the token request goes without one",
       true,
       {{"OPT", "9000"}, {"device_id", "D"}},
       {{"OPT", "9000"}, {"device_id", "D"}, {"sign_type", "MD5"}, {"timestamp", stamp}, {"version", "v2"}}},
  };
  for (const auto& c : cases) {
    if (c.tokenStored) {
      store::CredentialStore::standard().set("access_token", "T1");
      // Far ahead of the manual clock, so the token counts as current. The value stays behind when
      // a later case removes the token, and the missing token alone is enough to leave the key
      // out.
      store::SettingsStore::standard().setString("expire_time", "20991231235959");
    } else {
      store::CredentialStore::standard().remove("access_token");
    }
    Params got = NetWorkClient::completedParameters(c.given);
    // The nonce changes with each call, so it is taken out before the comparison. A missing one
    // would read as empty here and fail the pattern below.
    const std::string nonce = got["nonce"];
    got.erase("nonce");
    EXPECT_EQ(got, c.want) << c.name;
    EXPECT_TRUE(std::regex_match(nonce, std::regex("[A-Z]{1,32}"))) << c.name << ": " << nonce;
  }
  store::CredentialStore::resetStandardForTesting();
  store::SettingsStore::resetStandardForTesting();
  base::Clock::install(nullptr);
}

TEST(NetWorkClientSigning, AddressCarriesEncodedValuesAndUpperCaseSignatureOfUnencodedQuery) {
  base::BuildSettings::install(base::BuildSettings::standinDefaults());
  const auto& key = base::BuildSettings::current().signingKey;
  Params p = {{"OPT", "1"}, {"name", "张 三"}};
  const std::string address = NetWorkClient::getparamUrl(p, "/app/services/v2");
  // The signature is taken over the sorted query with its values unencoded, followed by the key.
  // Signing the encoded form, with %20 for the blank, would give another digest.
  std::string want = NetWorkClient::md5HexDigest("OPT=1&name=张 三&key=" + key);
  for (auto& c : want) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(address, "/app/services/v2?OPT=1&name=%E5%BC%A0%20%E4%B8%89&sign=" + want);
  // The key goes into the digest only and must not show up in the address that is sent.
  EXPECT_EQ(address.find(key), std::string::npos);
  EXPECT_EQ(NetWorkClient::md5HexDigest(""), "d41d8cd98f00b204e9800998ecf8427e");
}

class NetWorkClientTest : public support::ServerFixture {
 protected:
  // Makes a new client for each call and drops the fixture's hold on the one before. The caller
  // has to keep the returned delegate, because the client does not keep it alive. The delegate is
  // set before the request so that no event is missed.
  std::shared_ptr<RecordingDelegate> send(const Params& params) {
    auto delegate = std::make_shared<RecordingDelegate>();
    client_ = NetWorkClient::create();
    client_->setDelegate(delegate);
    client_->requestGetWithParameters("/app/services", params);
    return delegate;
  }
  std::shared_ptr<NetWorkClient> client_;
};

TEST_F(NetWorkClientTest, FirstCallFetchesATokenThenGoesOutWithIt) {
  auto delegate = send({{"OPT", "1009"}, {"id", "7"}});
  ASSERT_TRUE(runUntil([&] { return delegate->finished(); }));
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "success"}));
  EXPECT_EQ(delegate->clients.front(), client_.get());

  auto requests = server_->requests();
  // Only the token request may go without a token; the caller's own request waits until it has
  // one.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].opt, "9000");
  EXPECT_EQ(requests[0].params.count("access_token"), 0u);
  EXPECT_TRUE(std::regex_match(requests[0].params.at("device_id"), std::regex("[A-Z]{16}")));
  EXPECT_EQ(requests[0].params.at("device_screen"), "320*568");
  EXPECT_EQ(requests[1].opt, "1009");
  EXPECT_TRUE(requests[1].tokenValid);

  const auto token = store::CredentialStore::standard().get("access_token");
  ASSERT_TRUE(token);
  EXPECT_EQ(requests[1].params.at("access_token"), *token);
  // The token belongs in the credential store alone, while its expiry and the device's made-up ID,
  // which holds 16 capital letters, are kept in the settings.
  EXPECT_FALSE(store::SettingsStore::standard().has("access_token"));
  EXPECT_EQ(store::SettingsStore::standard().string("DeviceID"), requests[0].params.at("device_id"));
  EXPECT_TRUE(store::SettingsStore::standard().string("expire_time"));
}

TEST_F(NetWorkClientTest, CompletesEveryRequestWithTheFiveKeysAndDropsEmptyValues) {
  auto first = send({{"OPT", "1009"}, {"id", "7"}, {"recommendName", ""}, {"name", "张 三"}});
  ASSERT_TRUE(runUntil([&] { return first->finished(); }));
  // Sent with the same parameters as before so that the raw queries can be compared: with their
  // nonce and timestamp they must not be equal.
  auto second = send({{"OPT", "1009"}, {"id", "7"}});
  ASSERT_TRUE(runUntil([&] { return second->finished(); }));

  // Filtering by OPT leaves out the token request that the first call set off.
  auto calls = server_->requestsWithOpt("1009");
  ASSERT_EQ(calls.size(), 2u);
  const auto& p = calls[0].params;
  EXPECT_EQ(p.count("recommendName"), 0u);
  EXPECT_EQ(p.at("name"), "张 三");
  EXPECT_NE(calls[0].rawQuery.find("name=%E5%BC%A0%20%E4%B8%89"), std::string::npos);
  EXPECT_EQ(p.at("version"), "v2");
  EXPECT_EQ(p.at("sign_type"), "MD5");
  EXPECT_TRUE(std::regex_match(p.at("nonce"), std::regex("[A-Z]{1,32}")));
  EXPECT_EQ(p.at("timestamp"),
            base::formatDate(clock_->now(), "yyyyMMddHHmmss", base::TimeZone::fixed(kUtc8)));
  EXPECT_NE(calls[0].rawQuery, calls[1].rawQuery);
}

TEST_F(NetWorkClientTest, UnreachableNetworkSendsNothing) {
  net::Reachability::shared().forceState(false);
  // With a current token in place the call is ready to go out, so only the forced network state
  // holds it back. The delegate hears of the network error without a start before it.
  store::CredentialStore::standard().set("access_token", "t");
  store::SettingsStore::standard().setString("expire_time", "20991231235959");
  auto delegate = send({{"OPT", "1009"}});
  base::RunLoop::main().runUntilIdle(1.0);
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"networkError"}));
  EXPECT_EQ(client_->dataTask(), nullptr);
  EXPECT_TRUE(server_->requests().empty());
}

TEST_F(NetWorkClientTest, ACallLostWithAForgottenTokenGoesOutOnceMoreWithANewOne) {
  auto warmup = send({{"OPT", "1009"}});
  ASSERT_TRUE(runUntil([&] { return warmup->finished(); }));
  const auto oldToken = store::CredentialStore::standard().get("access_token");

  // The server restarted and forgot every token: the call is answered -999.
  server_->revokeTokens();
  server_->clearRequests();
  auto lost = send({{"OPT", "1009"}, {"id", "10086"}});
  ASSERT_TRUE(runUntil([&] { return lost->finished(); }));
  // The first -999 stays inside the client: the delegate sees a second start but only one answer,
  // that of the repeated call.
  EXPECT_EQ(lost->events, (std::vector<std::string>{"start", "start", "success"}));
  EXPECT_TRUE(ServerReply::isSuccess(lost->answers.at(0))) << lost->answers[0].dump();
  auto requests = server_->requests();
  // The refused call, the request for a new token and the same call again with its own parameters.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].opt, "1009");
  EXPECT_FALSE(requests[0].tokenValid);
  EXPECT_EQ(requests[1].opt, "9000");
  EXPECT_EQ(requests[2].opt, "1009");
  EXPECT_TRUE(requests[2].tokenValid);
  EXPECT_EQ(requests[2].params.at("id"), "10086");
  EXPECT_NE(requests[2].params.at("access_token"), oldToken.value_or(""));

  // Answered -999 once more, the call reaches its screen as a refusal and is not sent a third time.
  server_->clearRequests();
  // The first answer meets the call and the second its repeat. One holds the code as a number and
  // the other as text, and both forms must be understood.
  server_->enqueue("1009", {.answer = Json{{"error", -999}, {"msg", "令牌无效"}}});
  server_->enqueue("1009", {.answer = Json{{"error", "-999"}, {"msg", "令牌无效"}}});
  auto refused = send({{"OPT", "1009"}});
  ASSERT_TRUE(runUntil([&] { return refused->finished(); }));
  EXPECT_TRUE(base::RunLoop::main().runUntilIdle(5.0));
  EXPECT_EQ(refused->events, (std::vector<std::string>{"start", "start", "success"}));
  EXPECT_EQ(ServerReply::messageOf(refused->answers.at(0)), "令牌无效");
  // The call and its single repeat, with one token request between them. A client that repeated on
  // each -999 would go on asking for as long as the server refuses.
  EXPECT_EQ(server_->requestsWithOpt("1009").size(), 2u);
  EXPECT_EQ(server_->requestsWithOpt("9000").size(), 1u);
}

TEST_F(NetWorkClientTest, ASessionEndedElsewhereAsksForReloginAndTheScreenHearsTheRefusal) {
  auto warmup = send({{"OPT", "1009"}});
  ASSERT_TRUE(runUntil([&] { return warmup->finished(); }));
  const void* postedBy = nullptr;
  std::shared_ptr<NetWorkClient> object;
  auto observer = base::NotificationCenter::defaultCenter().observe("loginAgain", [&](const auto& n) {
    postedBy = n.sender;
    object = std::any_cast<std::shared_ptr<NetWorkClient>>(n.object);
  });
  // Queued after the warm-up, which would otherwise have used up this answer for the same OPT.
  server_->enqueue("1009", {.answer = Json{{"error", "-22"}, {"msg", "账号已在别处登录"}}});
  auto elsewhere = send({{"OPT", "1009"}});
  ASSERT_TRUE(runUntil([&] { return elsewhere->finished(); }));
  // The notice carries the client both as sender and as object, so an observer can tell which call
  // ended the session.
  EXPECT_EQ(object, client_);
  EXPECT_EQ(postedBy, client_.get());
  // The notice does not replace the answer: the delegate still gets it, with a single start, so
  // nothing was repeated.
  EXPECT_EQ(elsewhere->events, (std::vector<std::string>{"start", "success"}));
  EXPECT_EQ(ServerReply::outcomeOf(elsewhere->answers.at(0)), ServerReply::Outcome::sessionEnded);
}

TEST_F(NetWorkClientTest, OddErrorValuesAreRefusalsTheScreenHears) {
  auto warmup = send({{"OPT", "1009"}});
  ASSERT_TRUE(runUntil([&] { return warmup->finished(); }));
  int reloginPosts = 0;
  auto observer =
      base::NotificationCenter::defaultCenter().observe("loginAgain", [&](const auto&) { ++reloginPosts; });
  // Near misses of the special codes. -999.5 must not be cut to -999, nor text with a blank or a
  // letter be read as the number. 5e-324 is the smallest double above zero and must not pass as 0,
  // which means success.
  const Json odd[] = {-999.5, "-999x", " -999", -22.5, "-22 ", 5e-324, nullptr, "忙", Json::object()};
  for (const auto& error : odd) {
    server_->enqueue("1009", {.answer = Json{{"error", error}}});
    auto delegate = send({{"OPT", "1009"}});
    ASSERT_TRUE(runUntil([&] { return delegate->finished(); })) << error.dump();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "success"})) << error.dump();
    EXPECT_EQ(ServerReply::outcomeOf(delegate->answers.at(0)), ServerReply::Outcome::refused) << error.dump();
  }
  EXPECT_TRUE(base::RunLoop::main().runUntilIdle(5.0));
  EXPECT_EQ(reloginPosts, 0);
  // The one token request is that of the warm-up.
  EXPECT_EQ(server_->requestsWithOpt("9000").size(), 1u) << "no token request for an odd value";
}

TEST_F(NetWorkClientTest, RoutesAnswersByStatusTypeAndBody) {
  auto warmup = send({{"OPT", "1009"}});
  ASSERT_TRUE(runUntil([&] { return warmup->finished(); }));
  // Here "success" only says that a JSON object arrived in the accepted way: an error code of "1"
  // or no error key at all still goes there. An array is valid JSON but no object, so it fails,
  // and so does an answer labelled application/json.
  struct Case {
    const char* name;
    standin::Canned canned;
    const char* want;
  } cases[] = {
      {"no error key", {.answer = Json{{"msg", "ok"}}}, "success"},
      {"server error code", {.answer = Json{{"error", "1"}, {"msg", "失败"}}}, "success"},
      {"json label", {.contentType = "application/json"}, "failure"},
      {"not json", {.rawBody = "<html>busy</html>"}, "failure"},
      {"json array", {.rawBody = "[1,2]"}, "failure"},
      {"status 500", {.status = 500}, "failure"},
  };
  for (auto& c : cases) {
    server_->enqueue("1009", c.canned);
    auto delegate = send({{"OPT", "1009"}});
    ASSERT_TRUE(runUntil([&] { return delegate->finished(); })) << c.name;
    // Only the last event is compared, as a start comes before it.
    EXPECT_EQ(delegate->events.back(), c.want) << c.name;
  }
}

TEST_F(NetWorkClientTest, NoAnswerWithinThirtySecondsIsATimeOut) {
  auto warmup = send({{"OPT", "1009"}});
  ASSERT_TRUE(runUntil([&] { return warmup->finished(); }));
  server_->enqueue("1009", {.delaySeconds = 60});
  auto delegate = send({{"OPT", "1009"}});
  // The third request is the one under test, after the token request and the warm-up. Time may
  // move only once it is out, or the limit would not be measured from its sending.
  ASSERT_TRUE(runUntil([&] { return server_->requests().size() >= 3; }));
  base::RunLoop::main().advance(29.0);
  EXPECT_FALSE(delegate->finished());
  // Now at 30.5 seconds: past the limit but well before the answer due after 60, so only the
  // time-out can end the call.
  base::RunLoop::main().advance(1.5);
  ASSERT_TRUE(runUntil([&] { return delegate->finished(); }));
  ASSERT_EQ(delegate->errors.size(), 1u);
  EXPECT_EQ(delegate->errors[0].localizedDescription, "请求超时。");
}

TEST_F(NetWorkClientTest, CancelEndsInTheFailurePath) {
  auto idle = NetWorkClient::create();
  idle->cancel();  // nothing sent yet: nothing happens
  EXPECT_EQ(idle->dataTask(), nullptr);

  auto warmup = send({{"OPT", "1009"}});
  ASSERT_TRUE(runUntil([&] { return warmup->finished(); }));
  server_->enqueue("1009", {.delaySeconds = 60});
  auto delegate = send({{"OPT", "1009"}});
  // Waits until the request has reached the server, so that cancel() meets a call under way; the
  // delay of 60 seconds keeps an answer from coming first.
  ASSERT_TRUE(runUntil([&] { return server_->requests().size() >= 3; }));
  client_->cancel();
  ASSERT_TRUE(runUntil([&] { return delegate->finished(); }));
  ASSERT_EQ(delegate->errors.size(), 1u);
  // A cancelled call reports one error like other failures, and isCancelled() is how a delegate
  // tells it apart.
  EXPECT_TRUE(delegate->errors[0].isCancelled());
}

TEST_F(NetWorkClientTest, AnswerAfterTheScreenWentReachesNobody) {
  auto warmup = send({{"OPT", "1009"}});
  ASSERT_TRUE(runUntil([&] { return warmup->finished(); }));
  std::weak_ptr<RecordingDelegate> gone;
  {
    // This is the only strong reference, and it ends with the block while the call is still open.
    auto delegate = send({{"OPT", "1009"}});
    gone = delegate;
  }
  // Shows that neither the client nor its open request owns the delegate, so a closed screen is
  // freed at once.
  EXPECT_TRUE(gone.expired());
  EXPECT_TRUE(base::RunLoop::main().runUntilIdle(5.0));
  // The warm-up and this call: the request still goes out, and its answer must find no delegate
  // without causing harm.
  EXPECT_EQ(server_->requestsWithOpt("1009").size(), 2u);
}

TEST_F(NetWorkClientTest, AnAnswersOverlongTextReachesTheScreenCutToTheBound) {
  std::string balance;
  while (balance.size() < 3 * ServerReply::kMaxTextBytes) balance += "余额";
  // The short amount beside the long text shows that the cut applies to each text by itself and
  // leaves the rest of the answer whole.
  server_->enqueue(
      "1009", {.answer = Json{{"error", 0}, {"availableBalance", balance}, {"receive_corpus", "20000.00"}}});
  auto delegate = send({{"OPT", "1009"}, {"id", "10086"}});
  ASSERT_TRUE(runUntil([&] { return delegate->finished(); }));
  ASSERT_EQ(delegate->answers.size(), 1u);
  const Json& answer = delegate->answers.front();
  EXPECT_TRUE(ServerReply::isSuccess(answer));
  EXPECT_EQ(answer.at("receive_corpus"), "20000.00");
  // Each of these characters takes three bytes, so dividing by three and multiplying again rounds
  // the bound down to whole characters. A bound of 100, for example, would keep 99 bytes, or 33
  // characters, and never a split one.
  const std::string shown = answer.at("availableBalance").get<std::string>();
  // The longest run of whole characters within the bound.
  EXPECT_EQ(shown, balance.substr(0, ServerReply::kMaxTextBytes / 3 * 3));
}

}  // namespace
