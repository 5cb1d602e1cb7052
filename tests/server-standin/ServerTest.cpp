#include "server-standin/Server.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "platform/base/BuildSettings.h"
#include "platform/base/Bundle.h"
#include "platform/base/Text.h"
#include "server-standin/StandinTestClient.h"

namespace standin {
namespace {

using standintest::completed;
using standintest::Encoding;
using standintest::Entry;
using standintest::Reply;
using standintest::signedQuery;

// Handed to the server in the options and used for signing here, so both sides agree. The
// wrong-key cases sign with another string of the same length, 16 characters, so only the content
// of the key differs.
constexpr const char* kKey = "TestSignKey01234";
constexpr const char* kPartner = "123456";
constexpr const char* kAppKey = "87654321";
// The type expected of JSON answers on the API path. Upload answers come as text/html instead, and
// a canned answer can name a type of its own.
constexpr const char* kJsonText = "text/plain; charset=utf-8";
constexpr double kStart = 1'700'000'000.0;  // 2023-11-14 22:13:20 UTC

// Splits a reply at its first blank line into status, content type and body. Text too short or
// without that blank line gives a Reply left at its defaults, so the caller's checks judge it. The
// body is taken as it stands, without inflating it, and the header name is matched in exactly this
// spelling.
Reply parseRawReply(const std::string& raw) {
  Reply reply;
  const size_t headEnd = raw.find("\r\n\r\n");
  // "HTTP/1.1 200" has 12 characters. With fewer, the three digits read below would be cut short,
  // or substr would throw for a start beyond the end.
  if (raw.size() < 12 || headEnd == std::string::npos) return reply;
  // "HTTP/1.1 " takes up offsets 0 to 8, so the status digits stand at 9 to 11. std::stol throws
  // if there are no digits there.
  reply.status = std::stol(raw.substr(9, 3));
  const std::string head = raw.substr(0, headEnd);
  const size_t type = head.find("Content-Type: ");
  // 14 is the length of "Content-Type: ". When this is the last header, head holds no further line
  // end and find gives npos; the count is then still far larger than the text, and substr stops at
  // the end of head.
  if (type != std::string::npos)
    reply.contentType = head.substr(type + 14, head.find("\r\n", type) - type - 14);
  reply.body = raw.substr(headEnd + 4);
  return reply;
}

// GoogleTest builds a new object of this class for each TEST_F, so fixture answers set, tokens
// issued and records made in one test are not seen by the next.
class ServerTest : public ::testing::Test {
 protected:
  ServerTest() {
    options_.signingKey = kKey;
    options_.partnerId = kPartner;
    options_.appKey = kAppKey;
    // Reads now_ at each call, so assigning now_ moves the server's time at once. Copies of
    // options_ capture the same object, which puts further servers started by a test on the same
    // clock.
    options_.now = [this] { return now_.load(); };
  }

  void SetUp() override {
    // The server is started here rather than in the constructor because ASSERT_TRUE returns from
    // the function on failure, which a constructor does not allow. A fatal failure in SetUp also
    // keeps the test body from running against a server that did not start.
    server_ = std::make_unique<Server>(options_);
    ASSERT_TRUE(server_->start());
  }

  // Expects a query that is already encoded and signed; it goes into the URL as given.
  std::string apiUrl(const std::string& query) const {
    return server_->baseAddress() + Server::kApiPath + "?" + query;
  }

  // The normal way to send a request: completed adds nonce, version, sign_type and timestamp, and
  // signedQuery appends sign. Three given parameters therefore arrive as eight. Changes to params
  // are covered by the signature, so a refusal then comes from a later check.
  Reply call(const std::map<std::string, std::string>& params) {
    return standintest::get(apiUrl(signedQuery(completed(params), kKey)));
  }

  // The request line and headers exactly as given, so that nothing on the way fixes up the target.
  Reply rawRequest(const std::string& requestLine, const std::string& headers = "",
                   const std::string& body = "") {
    // The blank line that ends the head follows headers directly, so each header passed in must
    // end with its own CRLF. A request with a body must also bring its own Content-Length, as none
    // is worked out here.
    return parseRawReply(standintest::rawExchange(
        server_->port(),
        requestLine + "\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers + "\r\n" + body));
  }
  // The target is not escaped: a blank inside it really splits the request line, and ".." stays in
  // the path.
  Reply rawGet(const std::string& target) { return rawRequest("GET " + target + " HTTP/1.1"); }

  // A complete set that the server grants a token for. It is returned by value, so a test can
  // change or remove one entry and be sure that this entry alone causes the refusal.
  static std::map<std::string, std::string> tokenParams() {
    return {{"OPT", "9000"},
            {"partner_id", kPartner},
            {"app_key", kAppKey},
            {"scope", "suq-gch-qajqbwl"},
            {"device_id", "QWERTYUIOPASDFGH"},
            {"device_type", "2"},
            {"device_screen", "320*568"}};
  }

  // Fetches a new token through a full signed request. It can't use ASSERT because it returns a
  // value; after a failure it hands back an empty string if no token came, and the test goes on.
  // Each call also adds a record, so call it before the request whose record is to be read last.
  std::string token() {
    const Json answer = call(tokenParams()).json();
    // The default -1 stands for a missing "error". Throughout these tests the default differs from
    // the value expected, so an answer that lacks the field can't pass by accident.
    EXPECT_EQ(answer.value("error", -1), 0) << answer.dump();
    return answer.value("access_token", "");
  }

  // Returns a copy of the newest record, which stands at the back. With no records it gives a
  // default one, because back() on an empty vector is undefined.
  RecordedRequest lastRecord() const {
    const auto all = server_->requests();
    return all.empty() ? RecordedRequest() : all.back();
  }

  // Atomic because the test thread writes it while the running server reads it through
  // options_.now. It is declared before server_, and members are destroyed in reverse order, so
  // the clock still exists while the server is torn down.
  std::atomic<double> now_{kStart};
  // Also the pattern for further servers: tests copy it, change one setting and start another
  // Server with the same credentials and clock.
  Server::Options options_;
  std::unique_ptr<Server> server_;
};

// A plain TEST, as only the default values are compared and no server has to run. The zone offset
// is in seconds: 8 * 3600 is 28800, that is UTC+8.
TEST(ServerOptions, DefaultsAreTheStandinSettingsAndFixtures) {
  const Server::Options options;
  const auto defaults = base::BuildSettings::standinDefaults();
  EXPECT_EQ(options.signingKey, defaults.signingKey);
  EXPECT_EQ(options.partnerId, defaults.partnerId);
  EXPECT_EQ(options.appKey, defaults.appKey);
  EXPECT_EQ(options.fixturesDir, (base::Bundle::defaultResourceDirectory() / "standin").string());
  EXPECT_EQ(options.zoneOffsetSeconds, 8 * 3600);
}

TEST_F(ServerTest, BindsLoopbackOnAnEphemeralPort) {
  EXPECT_GT(server_->port(), 0);
  EXPECT_EQ(server_->baseAddress(), "http://127.0.0.1:" + std::to_string(server_->port()));
  // Started from the same options while the first server still runs. Both can only succeed if the
  // default leaves the choice of port open.
  Server second(options_);
  ASSERT_TRUE(second.start());
  EXPECT_NE(second.port(), server_->port());

  // This port is in use by server_, so binding must fail, and start has to report that by
  // returning false.
  Server::Options taken = options_;
  taken.port = server_->port();
  Server third(taken);
  EXPECT_FALSE(third.start());
}

TEST_F(ServerTest, ValidSignedRequestWithTokenIsAnsweredFromItsFixture) {
  server_->setFixture("6002", {{"error", 0}, {"msg", "成功"}, {"banner", Json::array()}});
  // token() is evaluated before call sends its request, so the last record belongs to code 6002
  // and not to the token request.
  const Reply reply = call({{"OPT", "6002"}, {"access_token", token()}});
  EXPECT_EQ(reply.code, CURLE_OK);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.contentType, kJsonText);
  // Comparing the whole object shows that the server adds "opt", as a number, to a fixture answer
  // that lacks it, and changes nothing else.
  EXPECT_EQ(reply.json(), Json::parse(R"({"error": 0, "msg": "成功", "banner": [], "opt": 6002})"));
  const RecordedRequest rec = lastRecord();
  EXPECT_TRUE(rec.signatureValid);
  EXPECT_TRUE(rec.tokenValid);
  EXPECT_EQ(rec.rejection, "");
}

// Each case departs from one good request in a single respect. The client gets the same answer for
// them all, status 200 with error -1 and one fixed message; only the server's record tells which
// rule was broken, so that is where the cases are told apart.
TEST_F(ServerTest, RefusesRequestsNotBuiltAsTheClientMust) {
  const std::string tok = token();
  const std::map<std::string, std::string> params = {
      {"OPT", "1009"}, {"id", "10086"}, {"access_token", tok}, {"name", "张 三"}};
  // Already in the order the server requires, since the query signed from it unchanged is accepted
  // at the end of the test.
  const auto base = completed(params);
  // Works on a copy and before signing, so the signature fits the shortened list and the missing
  // entry alone is at fault.
  const auto without = [&](const std::string& key) {
    auto e = base;
    std::erase_if(e, [&](const Entry& x) { return x.first == key; });
    return e;
  };
  // Replaces the value of an entry that exists, again before signing. A key not in base would
  // leave the request unchanged and therefore valid, and the case would fail.
  const auto with = [&](const std::string& key, const std::string& value) {
    auto e = base;
    for (auto& x : e) {
      if (x.first == key) x.second = value;
    }
    return e;
  };
  const std::string good = signedQuery(base, kKey);
  // sign is the last entry, so what follows "sign=", five characters, up to the end is the
  // signature. "sign_type=" does not match this search, because an underscore follows "sign"
  // there.
  const std::string goodSign = good.substr(good.rfind("sign=") + 5);

  // query is the complete query string as sent. reason is a part of the rejection text the server
  // must record, not the whole of it.
  struct Case {
    const char* name;
    std::string query;
    const char* reason;
  } cases[] = {
      {"signed with another key", signedQuery(base, "WrongKey00000000"), "\"sign\" does not match"},
      {"signature in lower case", good.substr(0, good.rfind("sign=") + 5) + std::string(goodSign.size(), 'a'),
       "\"sign\" is not 32 upper-case hex digits"},
      {"no sign", good.substr(0, good.rfind("&sign=")), "no \"sign\""},
      {"sign not last", "sign=" + goodSign + "&" + good.substr(0, good.rfind("&sign=")),
       "\"sign\" is not the last entry"},
      {"no nonce", signedQuery(without("nonce"), kKey), "\"nonce\" is not 1 to 32 capitals"},
      {"nonce in small letters", signedQuery(with("nonce", "qwerty"), kKey),
       "\"nonce\" is not 1 to 32 capitals"},
      {"nonce of 33 capitals", signedQuery(with("nonce", std::string(33, 'A')), kKey),
       "\"nonce\" is not 1 to 32 capitals"},
      {"version v1", signedQuery(with("version", "v1"), kKey), "\"version\" is not \"v2\""},
      {"sign_type md5", signedQuery(with("sign_type", "md5"), kKey), "\"sign_type\" is not \"MD5\""},
      {"timestamp of 12 digits", signedQuery(with("timestamp", "202403011200"), kKey),
       "\"timestamp\" is not a time of 14 digits"},
      {"timestamp in month 13", signedQuery(with("timestamp", "20241301120000"), kKey),
       "\"timestamp\" is not a time of 14 digits"},
      {"lower-case hex", signedQuery(base, kKey, Encoding::lowerHex),
       "value of \"name\" is not percent-encoded as required"},
      {"blank as plus", signedQuery(base, kKey, Encoding::plusBlank),
       "value of \"name\" is not percent-encoded as required"},
      {"Chinese unencoded", signedQuery(with("name", "张三"), kKey, Encoding::raw),
       "value of \"name\" is not percent-encoded as required"},
      {"letters encoded",
       [&] {
         // Writes the digits of 10086 as escapes: %31 is 1, %30 is 0, %38 is 8 and %36 is 6. The
         // decoded value and the signature stay right, so only the needless escaping can be
         // refused.
         std::string q = good;
         q.replace(q.find("id=10086"), 8, "id=%31%30%30%38%36");
         return q;
       }(),
       "value of \"id\" is not percent-encoded as required"},
      {"empty value sent",
       signedQuery(
           completed({{"OPT", "1009"}, {"id", "10086"}, {"access_token", tok}, {"recommendName", ""}}), kKey),
       "empty value of \"recommendName\" was sent"},
      {"signed over encoded values",
       [&] {
         // Here the MD5 is taken over the percent-encoded text, while the server reckons with the
         // decoded values. The two differ only because name holds Chinese characters and a blank;
         // for plain letters and digits both texts would be the same and the case would prove
         // nothing.
         const std::string encoded = signedQuery(base, kKey);
         const std::string q = encoded.substr(0, encoded.rfind("&sign="));
         return q + "&sign=" + standintest::md5Upper(q + "&key=" + kKey);
       }(),
       "\"sign\" does not match"},
      {"entries out of order",
       [&] {
         // Swapped before signing, so the signature agrees with the order sent and the order
         // itself is what gets refused.
         auto e = base;
         std::swap(e[0], e[1]);
         return signedQuery(e, kKey);
       }(),
       "comes after"},
  };
  for (const auto& c : cases) {
    // Without this, a request that left no record would be judged by the record of the case before
    // it.
    server_->clearRequests();
    // Sent raw because some queries are wrong in their very bytes, such as unencoded Chinese, and
    // must reach the server that way.
    const Reply reply = rawGet(std::string(Server::kApiPath) + "?" + c.query);
    EXPECT_EQ(reply.status, 200) << c.name;
    EXPECT_EQ(reply.contentType, kJsonText) << c.name;
    const Json answer = reply.json();
    EXPECT_EQ(answer.value("error", 0), -1) << c.name;
    EXPECT_EQ(answer.value("msg", ""), "签名错误") << c.name;
    const RecordedRequest rec = lastRecord();
    EXPECT_FALSE(rec.signatureValid) << c.name;
    EXPECT_NE(rec.rejection.find(c.reason), std::string::npos) << c.name << ": " << rec.rejection;
  }

  // The same request built correctly passes every check.
  EXPECT_EQ(rawGet(std::string(Server::kApiPath) + "?" + good).json().value("error", -1), 0);
  EXPECT_TRUE(lastRecord().signatureValid);
}

// The cases fit a comparison of whole "key=value" texts in which runs of digits count as numbers.
// "id=7" precedes "id_number=8" because "=" sorts before "_", "id2=5" precedes "id=5" because "2"
// sorts before "=", and "page9" precedes "page10" because 9 is less than 10.
TEST_F(ServerTest, EntriesMustComeInNumericAwareOrder) {
  // These keys sort after all those used in the cases, so they can simply be appended. The
  // timestamp lies months ahead of the test clock and is still accepted: the requests pass on its
  // form.
  const std::vector<Entry> tail = {{"sign_type", "MD5"}, {"timestamp", "20240301120000"}, {"version", "v2"}};
  // swapAt + 1 must still be an index into ordered. The first two rows hold the same entries and
  // differ only in the pair that is swapped.
  struct Case {
    std::vector<Entry> ordered;  // the required order, without the common tail
    size_t swapAt;               // swapping this entry with the next breaks it
  } cases[] = {
      {{{"OPT", "4001"}, {"access_token", "t"}, {"id", "7"}, {"id_number", "8"}, {"nonce", "ABC"}}, 0},
      {{{"OPT", "4001"}, {"access_token", "t"}, {"id", "7"}, {"id_number", "8"}, {"nonce", "ABC"}}, 2},
      {{{"OPT", "4001"}, {"g_article", "1"}, {"g_article_address", "2"}, {"nonce", "ABC"}}, 1},
      {{{"OPT", "4001"}, {"id2", "5"}, {"id", "5"}, {"nonce", "ABC"}}, 1},
      {{{"OPT", "4001"}, {"nonce", "ABC"}, {"page9", "1"}, {"page10", "1"}}, 2},
  };
  for (const auto& c : cases) {
    auto entries = c.ordered;
    entries.insert(entries.end(), tail.begin(), tail.end());
    // The answer is ignored on purpose. "t" is not a token the server knows, but the signature is
    // judged regardless of the token, and signatureValid is what counts here.
    rawGet(std::string(Server::kApiPath) + "?" + signedQuery(entries, kKey));
    EXPECT_TRUE(lastRecord().signatureValid)
        << standintest::joinedEntries(entries) << ": " << lastRecord().rejection;

    // The swapped list is signed afresh, so its signature fits and the refusal can come only from
    // the order.
    std::swap(entries[c.swapAt], entries[c.swapAt + 1]);
    rawGet(std::string(Server::kApiPath) + "?" + signedQuery(entries, kKey));
    EXPECT_FALSE(lastRecord().signatureValid) << standintest::joinedEntries(entries);
  }
}

TEST_F(ServerTest, ChineseValuesAreSignedUnencodedAndSentEncoded) {
  // A code whose values the server takes as they come (feedback wants its text escaped once more).
  server_->setFixture("6006", {{"error", 0}, {"msg", "提交成功"}});
  // The content mixes Chinese with a blank, "~" and "!", the characters on which encoders tend to
  // disagree.
  const Reply reply = call({{"OPT", "6006"}, {"access_token", token()}, {"content", "建议 增加~夜间模式!"}});
  EXPECT_EQ(reply.json().value("msg", ""), "提交成功");
  const RecordedRequest rec = lastRecord();
  EXPECT_TRUE(rec.signatureValid) << rec.rejection;
  EXPECT_EQ(rec.params.at("content"), "建议 增加~夜间模式!");
  // The record keeps both views: params holds the decoded text, rawQuery the bytes as sent. A
  // Chinese character becomes three escapes, the blank becomes %20 and not "+", "!" becomes %21,
  // and "~" stays as it is.
  EXPECT_NE(rec.rawQuery.find(
                "content=%E5%BB%BA%E8%AE%AE%20%E5%A2%9E%E5%8A%A0~%E5%A4%9C%E9%97%B4%E6%A8%A1%E5%BC%8F%21"),
            std::string::npos);
}

TEST_F(ServerTest, TokenRequestIssuesATokenExpiringOnTheServersWallClock) {
  // The clock stands at 22:13:20 UTC on 14 November. With 8 hours of offset that is 06:13:20 on
  // the 15th, and 7200 seconds more give 08:13:20. With no offset the same lifetime ends at
  // 00:13:20, and 60 seconds in UTC+8 end at 06:14:20.
  struct Case {
    int zone;
    double lifetime;
    const char* expiry;
  } cases[] = {
      {8 * 3600, 7200, "20231115081320"},
      {0, 7200, "20231115001320"},
      {8 * 3600, 60, "20231115061420"},
  };
  for (const auto& c : cases) {
    // Zone and lifetime are set in the options before a Server is built, so each case starts its
    // own. The request is put together by hand below because call always goes to server_.
    Server::Options options = options_;
    options.zoneOffsetSeconds = c.zone;
    options.tokenLifetimeSeconds = c.lifetime;
    Server server(options);
    ASSERT_TRUE(server.start());
    const Reply reply = standintest::get(server.baseAddress() + Server::kApiPath + "?" +
                                         signedQuery(completed(tokenParams()), kKey));
    EXPECT_EQ(reply.contentType, kJsonText);
    const Json answer = reply.json();
    EXPECT_EQ(answer["error"], 0);
    EXPECT_EQ(answer["opt"], 9000);
    EXPECT_EQ(answer["msg"], "成功");
    EXPECT_EQ(answer["expire_time"], c.expiry);
    const std::string tok = answer.value("access_token", "");
    // A token is 32 lower-case hex digits, unlike the signature, which has to be in upper case.
    EXPECT_EQ(tok.size(), 32u);
    EXPECT_EQ(tok.find_first_not_of("0123456789abcdef"), std::string::npos) << tok;
  }
  // Two requests at the same clock time with the same device still get different tokens.
  EXPECT_NE(token(), token());
}

// msg is what the client is told and reason what the record says. The messages are coarser: wrong
// credentials share one text and the other bad parameters share a second one. The record must
// match its reason exactly here, not just contain it.
TEST_F(ServerTest, TokenRequestRefusesWrongCredentialsAndParameters) {
  struct Case {
    const char* key;
    const char* value;  // nullptr: left out
    const char* msg;
    const char* reason;
  } cases[] = {
      {"partner_id", "654321", "应用授权失败", "wrong partner_id or app_key"},
      {"app_key", "12345678", "应用授权失败", "wrong partner_id or app_key"},
      {"partner_id", nullptr, "应用授权失败", "wrong partner_id or app_key"},
      {"access_token", "0123456789abcdef0123456789abcdef", "请求参数错误",
       "token request carries access_token"},
      {"scope", "all", "请求参数错误", "wrong scope"},
      {"device_id", "qwertyuiopasdfgh", "请求参数错误", "device_id is not 16 capitals"},
      {"device_id", "QWERTYUIOPASDFG", "请求参数错误", "device_id is not 16 capitals"},
      {"device_type", "1", "请求参数错误", "device_type is not \"2\""},
      {"device_screen", "320x568", "请求参数错误", "device_screen is not W*H"},
      {"device_screen", nullptr, "请求参数错误", "device_screen is not W*H"},
  };
  for (const auto& c : cases) {
    auto params = tokenParams();
    if (c.value) {
      // Overwrites an entry or, for access_token, adds one that a token request must not carry.
      params[c.key] = c.value;
    } else {
      params.erase(c.key);
    }
    // call signs after the change, so the request passes the signature check and is refused by the
    // checks on its parameters.
    const Json answer = call(params).json();
    EXPECT_EQ(answer["error"], -1) << c.key;
    EXPECT_EQ(answer["opt"], 9000) << c.key;
    EXPECT_EQ(answer["msg"], c.msg) << c.key;
    EXPECT_FALSE(answer.contains("access_token")) << c.key;
    EXPECT_EQ(lastRecord().rejection, c.reason) << c.key;
  }
}

TEST_F(ServerTest, RequestsWithoutAValidTokenGetMinus999) {
  server_->setFixture("4001", {{"error", 0}, {"list", Json::array()}});
  options_.tokenLifetimeSeconds = 60;
  // Set before the token is fetched, so that the token below runs out 60 seconds after kStart.
  server_->setTokenLifetime(60);
  const std::string tok = token();

  const auto answerWith = [&](const std::string& t) {
    std::map<std::string, std::string> params = {{"OPT", "4001"}, {"currPage", "1"}};
    // An empty t leaves the entry out altogether. Sending it with an empty value would break the
    // rule against empty values and be refused as a signature error instead.
    if (!t.empty()) params["access_token"] = t;
    return call(params).json();
  };
  // A missing, an unknown and an expired token all get this one answer, with the request code
  // echoed. Only the rejection in the record tells the first from the others.
  const Json refused = Json::parse(R"({"error": -999, "msg": "access_token无效", "opt": 4001})");

  EXPECT_EQ(answerWith(""), refused);
  EXPECT_EQ(lastRecord().rejection, "no access_token");
  EXPECT_EQ(answerWith("0123456789abcdef0123456789abcdef"), refused);
  EXPECT_EQ(lastRecord().rejection, "access_token unknown or expired");

  now_ = kStart + 60;  // the last second of the token's life
  EXPECT_EQ(answerWith(tok).value("error", -1), 0);
  // The limit is inclusive: the token still holds at exactly 60 seconds and is refused one second
  // later.
  now_ = kStart + 61;
  EXPECT_EQ(answerWith(tok), refused);
  EXPECT_FALSE(lastRecord().tokenValid);

  // With the clock back at the start, the next tokens still have their full lifetime. Their
  // refusal can then come only from expireTokens and revokeTokens, not from the time.
  now_ = kStart;
  const std::string second = token();
  server_->expireTokens();
  EXPECT_EQ(answerWith(second), refused);

  const std::string third = token();
  server_->revokeTokens();
  EXPECT_EQ(answerWith(third), refused);

  // Makes the server honour a token it did not issue, here even after all others have been
  // revoked.
  server_->acceptToken("feedfacefeedfacefeedfacefeedface", 10);
  EXPECT_EQ(answerWith("feedfacefeedfacefeedfacefeedface").value("error", -1), 0);
}

TEST_F(ServerTest, FixtureAnswersEchoTheRequestCode) {
  // A fixture can be a plain answer or a list of cases chosen by request parameters. currPage 1
  // and 2 each meet a "when", while currPage 3 meets none and gets "default". An answer that
  // brings its own "opt" keeps it, as page 2 does with "custom".
  server_->setFixture("4001", Json::parse(R"({
      "cases": [{"when": {"currPage": "1"}, "answer": {"error": 0, "page": 1}},
                {"when": {"currPage": "2"}, "answer": {"error": "0", "page": 2, "opt": "custom"}}],
      "default": {"error": 1, "msg": "暂无更多"}})"));
  // Without a "default", a request that meets no case gets an error answer about its parameters.
  server_->setFixture("5001",
                      Json::parse(R"({"cases": [{"when": {"currPage": "1"}, "answer": {"error": 0}}]})"));
  // A fixture must be a JSON object. An array is answered with status 500 and an error, still
  // carrying the code.
  server_->setFixture("81", Json::array({1, 2}));
  // A code that is not a number is echoed as a string, "cms", whereas 4001 comes back as a number.
  server_->setFixture("cms", {{"error", 0}});
  const std::string tok = token();
  struct Case {
    std::map<std::string, std::string> params;
    const char* want;
    int status;
  } cases[] = {
      {{{"OPT", "4001"}, {"currPage", "1"}}, R"({"error": 0, "page": 1, "opt": 4001})", 200},
      {{{"OPT", "4001"}, {"currPage", "2"}}, R"({"error": "0", "page": 2, "opt": "custom"})", 200},
      {{{"OPT", "4001"}, {"currPage", "3"}}, R"({"error": 1, "msg": "暂无更多", "opt": 4001})", 200},
      {{{"OPT", "5001"}, {"currPage", "9"}}, R"({"error": -1, "msg": "参数错误", "opt": 5001})", 200},
      {{{"OPT", "7777"}}, R"({"error": -1, "msg": "未知请求", "opt": 7777})", 200},
      {{{"OPT", "cms"}}, R"({"error": 0, "opt": "cms"})", 200},
      {{{"OPT", "81"}}, R"({"error": -1, "msg": "服务器内部错误", "opt": 81})", 500},
  };
  // Taken by value because the token is added to the parameters of each case; it is known only at
  // run time.
  for (auto c : cases) {
    c.params["access_token"] = tok;
    const Reply reply = call(c.params);
    EXPECT_EQ(reply.status, c.status) << c.want;
    EXPECT_EQ(reply.json(), Json::parse(c.want));
  }
}

// The field encryption of the client: DES-ECB, PKCS#7, first 8 bytes of the key, upper-case hex.
std::string encipher(const std::string& text, const std::string& key) {
  // Single DES is in OpenSSL's legacy provider. Loading that into a context of its own leaves the
  // default library context, which the rest of the process uses, as it was.
  OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
  OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(context, "legacy");
  // Once a provider has been loaded into a context by name, OpenSSL no longer brings in the
  // default one by itself, so it is loaded explicitly too.
  OSSL_PROVIDER* standard = OSSL_PROVIDER_load(context, "default");
  EVP_CIPHER* des = EVP_CIPHER_fetch(context, "DES-ECB", nullptr);
  std::string out;
  // If the legacy provider is not installed, the fetch gives null and the function returns an
  // empty string; the login expected to succeed then fails.
  if (des) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // Padding adds 1 to 8 bytes, so 16 spare bytes are enough. "qinglan123" has 10 characters, is
    // padded to 16 bytes and comes out as 32 hex digits.
    std::vector<unsigned char> buffer(text.size() + 16);
    int n = 0;
    int tail = 0;
    // DES reads 8 bytes from the key pointer whatever the length of the string, so key must have
    // at least 8. ECB takes no initialisation vector, hence the null.
    EVP_EncryptInit_ex2(ctx, des, reinterpret_cast<const unsigned char*>(key.data()), nullptr, nullptr);
    EVP_EncryptUpdate(ctx, buffer.data(), &n, reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
    // Writes the padded last block behind the n bytes already produced. For 10 characters, the
    // update gives 8 bytes and this call another 8.
    EVP_EncryptFinal_ex(ctx, buffer.data() + n, &tail);
    // Room for two digits and the terminating zero that snprintf writes.
    char hex[3];
    for (int i = 0; i < n + tail; ++i) {
      std::snprintf(hex, sizeof hex, "%02X", buffer[i]);
      out += hex;
    }
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(des);
  }
  // The order matters: the cipher objects are released first, then the providers they came from,
  // and last the context the providers were loaded into.
  if (legacy) OSSL_PROVIDER_unload(legacy);
  if (standard) OSSL_PROVIDER_unload(standard);
  OSSL_LIB_CTX_free(context);
  return out;
}

// No fixture is set here, so the answers come from the files in the default fixture directory. A
// change to the sample users there has to be matched in this test.
TEST_F(ServerTest, ShippedLoginAndUserRecordFixturesAnswerAsTheClientExpects) {
  const std::string tok = token();
  // The sample login answers to a password enciphered with the field key of the default settings.
  // This key is separate from kKey, which only signs.
  const std::string fieldKey = base::BuildSettings::standinDefaults().fieldKey;
  const auto login = [&](const std::string& name, const std::string& password) {
    return call({{"OPT", "1001"},
                 {"access_token", tok},
                 {"name", name},
                 {"pwd", encipher(password, fieldKey)},
                 {"deviceType", "2"}})
        .json();
  };
  const Json ok = login("13800000000", "qinglan123");
  EXPECT_EQ(ok["error"], 0);
  EXPECT_EQ(ok["opt"], 1001);
  EXPECT_EQ(ok["id"], "10086");
  // One pair has a wrong password and the other a wrong name. Both must get the same message, so
  // the answer does not tell which of the two was wrong.
  for (const auto& [name, password] :
       {std::pair{"13800000000", "qinglan124"}, std::pair{"13900000000", "qinglan123"}}) {
    const Json refused = login(name, password);
    EXPECT_EQ(refused["error"], 1) << name << " " << password;
    EXPECT_EQ(refused["msg"], "用户名或密码错误");
  }

  const Json user = call({{"OPT", "1009"}, {"access_token", tok}, {"id", "10086"}}).json();
  EXPECT_EQ(user["error"], 0);
  // Only the presence of these fields is checked, not their values, so the sample data can change
  // without touching this list.
  for (const char* key :
       {"username", "headImg", "creditRating", "availableBalance", "auditmaticStatu", "ipsAcctNo",
        "creditLimit", "vipStatus", "receive_interest", "receive_corpus", "creditScore", "auditmaticId"}) {
    EXPECT_TRUE(user.contains(key)) << key;
  }
  EXPECT_GT(user.value("ipsAcctNo", "").size(), 7u);
  // The default "x" makes a missing field fail: for user 10087 the account number must be present
  // and empty. An id without a record, such as 1, gets error 1.
  EXPECT_EQ(call({{"OPT", "1009"}, {"access_token", tok}, {"id", "10087"}}).json().value("ipsAcctNo", "x"),
            "");
  EXPECT_EQ(call({{"OPT", "1009"}, {"access_token", tok}, {"id", "1"}}).json().value("error", 0), 1);
}

TEST_F(ServerTest, TransferOfferMustCarryTheClaimsTitleEscapedOnce) {
  const std::string tok = token();
  // The title the shipped claim data gives every investment but the refused ones.
  const std::string title = "青岚季盈 QL-1021 债权转让";
  // The query encoding on the wire adds a second layer, which the server removes when it reads the
  // request. What it then finds in transferTitle must still be escaped once, and undoing that must
  // give the claim's title. Escaping twice leaves the escaped text where the title should be.
  const std::string once = base::escapeRFC2396(title);
  struct Case {
    const char* name;
    // nullopt leaves the parameter out, which is not the same as sending it empty.
    std::optional<std::string> sent;
    bool accepted;
  };
  const Case cases[] = {
      {"escaped once", once, true},
      {"not escaped", title, false},
      {"escaped twice", base::escapeRFC2396(once), false},
      {"another title escaped once", base::escapeRFC2396("别的债权"), false},
      {"a stray percent sign", "%E9%9D", false},
      {"missing", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> params{{"OPT", "3003"},
                                              {"access_token", tok},
                                              {"transferPrice", "10000.00"},
                                              {"investId", "7001"},
                                              {"userId", "10086"}};
    if (c.sent) params["transferTitle"] = *c.sent;
    const Json answer = call(params).json();
    const RecordedRequest rec = lastRecord();
    // Holds for the refused cases too: the request is properly signed, and the title check that
    // follows turns it down.
    EXPECT_TRUE(rec.signatureValid) << rec.rejection;
    if (c.accepted) {
      EXPECT_EQ(answer.value("error", -1), 0);
      EXPECT_EQ(answer.value("msg", ""), "转让申请已提交");
      EXPECT_EQ(rec.rejection, "");
    } else {
      EXPECT_EQ(answer.value("error", 0), -1);
      EXPECT_EQ(answer.value("msg", ""), "参数错误");
      EXPECT_NE(rec.rejection, "");
    }
  }
  // The check stands before a canned answer too.
  server_->enqueue("3003", Canned{.answer = Json{{"error", 0}, {"msg", "ok"}}});
  EXPECT_EQ(call({{"OPT", "3003"}, {"access_token", tok}, {"transferTitle", title}, {"investId", "7001"}})
                .json()
                .value("error", 0),
            -1);
}

TEST_F(ServerTest, FeedbackMustCarryItsTextEscapedOnce) {
  const std::string tok = token();
  // The "%" is followed by "?/", which are not hex digits, so the unescaped text can't be read as
  // an escaped one. The blank, "&" and "=" would also break a query if they were sent without
  // encoding.
  const std::string text = "提现 到账慢&利率=10%?/请改进";
  struct Case {
    const char* name;
    std::optional<std::string> sent;
    bool accepted;
  };
  const Case cases[] = {
      {"escaped once", base::escapeRFC2396(text), true},
      {"plain ASCII is its own escaping", "good&fast=yes", true},
      {"not escaped", text, false},
      {"a stray percent sign", "10%", false},
      {"missing", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> params{{"OPT", "9002"}, {"access_token", tok}};
    if (c.sent) params["content"] = *c.sent;
    const Json answer = call(params).json();
    const RecordedRequest rec = lastRecord();
    EXPECT_TRUE(rec.signatureValid) << rec.rejection;
    EXPECT_EQ(answer.value("error", -1), c.accepted ? 0 : -1);
    // The record has a rejection exactly when the case is refused, so an accepted text must leave
    // none.
    EXPECT_EQ(rec.rejection.empty(), c.accepted) << rec.rejection;
    if (!c.accepted) {
      EXPECT_EQ(answer.value("msg", ""), "参数错误");
    }
  }
}

// Each enqueued item serves one request of its code and is then used up. What an item leaves unset
// is filled in as usual: a bare status or content type still goes out with the fixture's body.
TEST_F(ServerTest, CannedBehavioursReplaceTheNextAnswersOfTheirCodeInOrder) {
  server_->setFixture("4001", {{"error", 0}, {"msg", "usual"}});
  const std::string tok = token();
  const auto send = [&](const std::string& opt) { return call({{"OPT", opt}, {"access_token", tok}}); };

  server_->enqueue("4001", {.status = 503});
  server_->enqueue("4001", {.contentType = "application/json"});
  server_->enqueue("4001", {.rawBody = "<html>busy</html>"});
  server_->enqueue("4001", {.answer = Json{{"error", "-22"}}});
  // This code is not requested in the test. Its 404 must stay in its own queue and not turn up
  // among the answers for 4001.
  server_->enqueue("4002", {.status = 404});

  Reply reply = send("4001");
  EXPECT_EQ(reply.status, 503);
  EXPECT_EQ(reply.json()["msg"], "usual");
  reply = send("4001");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.contentType, "application/json");
  EXPECT_EQ(reply.json()["msg"], "usual");
  reply = send("4001");
  EXPECT_EQ(reply.contentType, kJsonText);
  EXPECT_EQ(reply.body, "<html>busy</html>");
  EXPECT_EQ(send("4001").body, R"({"error":"-22"})");  // exactly as canned: no "opt" added
  // All four items for 4001 are spent, so the fixture answers again, this time with "opt" added.
  reply = send("4001");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.json(), Json::parse(R"({"error": 0, "msg": "usual", "opt": 4001})"));
}

TEST_F(ServerTest, CannedAnswersWaitForAValidSignatureAndOverrideTheTokenCheck) {
  server_->enqueue("4001", {.answer = Json{{"error", -999}}});
  // A wrongly signed request is refused before the queue is looked at, so the canned answer must
  // still be waiting for the next call.
  rawGet(std::string(Server::kApiPath) + "?" + signedQuery(completed({{"OPT", "4001"}}), "WrongKey00000000"));
  EXPECT_FALSE(lastRecord().signatureValid);
  const Reply reply = call({{"OPT", "4001"}});  // no token, yet the canned answer is what comes back
  // The usual refusal of a missing token also has error -999, but with "msg" and "opt". Comparing
  // the whole object is what shows that the canned answer came back.
  EXPECT_EQ(reply.json(), (Json{{"error", -999}}));
  EXPECT_FALSE(lastRecord().tokenValid);
}

TEST_F(ServerTest, CannedTokenAnswerIsHonouredUntilItsExpiry) {
  server_->setFixture("4001", {{"error", 0}});
  // The server takes the token and its expiry from the canned answer. The expiry is read as server
  // local time: the clock starts at 06:13:20 in UTC+8, so 06:33:20 is 1200 seconds later.
  const Json canned = {
      {"error", 0}, {"opt", 9000}, {"access_token", "cannedtoken"}, {"expire_time", "20231115063320"}};
  server_->enqueue("9000", {.answer = canned});
  EXPECT_EQ(call(tokenParams()).json(), canned);

  now_ = kStart + 1200;  // 2023-11-15 06:33:20 in UTC+8
  EXPECT_EQ(call({{"OPT", "4001"}, {"access_token", "cannedtoken"}}).json()["error"], 0);
  // One second past the expiry, the limit being inclusive as it is for tokens the server issues
  // itself.
  now_ = kStart + 1201;
  EXPECT_EQ(call({{"OPT", "4001"}, {"access_token", "cannedtoken"}}).json()["error"], -999);
}

TEST_F(ServerTest, DelayedAnswerComesAfterItsDelay) {
  const std::string tok = token();
  server_->enqueue("4001", {.delaySeconds = 0.3});
  // Measured from here so that the token request is not counted. The delay passes in real time and
  // not on now_, which stands still. Only a lower bound is checked, because a busy machine may
  // take longer.
  const auto started = std::chrono::steady_clock::now();
  const Reply reply = call({{"OPT", "4001"}, {"access_token", tok}});
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(reply.code, CURLE_OK);
  EXPECT_GE(elapsed, 0.3);
}

TEST_F(ServerTest, StopEndsADelayedAnswerAtOnce) {
  server_->enqueue("4001", {.delaySeconds = 60});
  Reply reply;
  // The request blocks until it is answered or cut off, so it needs a thread of its own while this
  // one stops the server. It carries no token, which does not matter for a code with a canned
  // item.
  std::thread client([&] { reply = call({{"OPT", "4001"}}); });
  // The request is recorded before its delay is over, so this returns while the answer is still
  // held back. Stopping earlier could end the server before the request had reached it.
  ASSERT_TRUE(server_->waitForRequests(1, 10));
  const auto started = std::chrono::steady_clock::now();
  server_->stop();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // The other thread writes reply, so it may be read only after the join.
  client.join();
  EXPECT_LT(elapsed, 10.0);  // far below the delay: the wait was cut short, not sat out
  EXPECT_NE(reply.code, CURLE_OK);
  EXPECT_FALSE(server_->isRunning());
}

TEST_F(ServerTest, DroppedConnectionGivesTheClientNoAnswerAndServingGoesOn) {
  const std::string tok = token();
  server_->enqueue("4001", {.dropConnection = true});
  const Reply dropped = call({{"OPT", "4001"}, {"access_token", tok}});
  // curl gives this code when the connection closes without a single byte of reply, which tells a
  // drop from an error status.
  EXPECT_EQ(dropped.code, CURLE_GOT_NOTHING);
  EXPECT_TRUE(lastRecord().dropped);
  EXPECT_EQ(call({{"OPT", "4001"}, {"access_token", tok}}).code, CURLE_OK);

  // A client that keeps connections alive still sees the drop: it would silently resend a request whose
  // reused connection closed without an answer.
  server_->clearRequests();
  server_->enqueue("4001", {.dropConnection = true});
  // The first request succeeds and leaves a connection open; the second is the one dropped.
  const auto replies = standintest::getInSequence(
      {apiUrl(signedQuery(completed(tokenParams()), kKey)),
       apiUrl(signedQuery(completed({{"OPT", "4001"}, {"access_token", tok}}), kKey))});
  EXPECT_EQ(replies[0].code, CURLE_OK);
  EXPECT_EQ(replies[1].code, CURLE_GOT_NOTHING);
  // A silent resend would appear as a third record.
  EXPECT_EQ(server_->requests().size(), 2u);

  // Uploads carry no OPT, so their queue goes by the path. This upload has neither userId nor
  // file, yet the drop applies all the same.
  server_->enqueue(Server::kUploadPath, {.dropConnection = true});
  EXPECT_EQ(
      standintest::postMultipart(server_->baseAddress() + Server::kUploadPath, {{"type", "1"}}, {}).code,
      CURLE_GOT_NOTHING);
}

TEST_F(ServerTest, DeletedMessagesStayDeletedWhileTheServerRuns) {
  const std::string tok = token();
  // Collects the message ids of the first page as the server gives them now, so calls before and
  // after a delete can be compared.
  const auto firstPage = [&] {
    std::vector<int> ids;
    const Json answer =
        call({{"OPT", "81"}, {"access_token", tok}, {"id", "10086"}, {"currPage", "1"}}).json();
    for (const auto& item : answer["page"]["page"]) ids.push_back(item.value("id", 0));
    return ids;
  };
  const auto remove = [&](const std::string& ids) {
    return call({{"OPT", "82"}, {"access_token", tok}, {"id", "10086"}, {"ids", ids}});
  };
  ASSERT_EQ(firstPage().front(), 501);
  // A delete whose answer never left the server did not happen.
  server_->enqueue("82", {.dropConnection = true});
  EXPECT_EQ(remove("501").code, CURLE_GOT_NOTHING);
  // A canned answer replaces the deletion as well as the reply, so message 501 must still be there
  // afterwards.
  server_->enqueue("82", {.answer = Json{{"error", 1}, {"msg", "删除失败"}}});
  EXPECT_EQ(remove("501").json()["error"], 1);
  EXPECT_EQ(firstPage().front(), 501);

  EXPECT_EQ(remove("501,502").json()["msg"], "删除成功");
  const auto ids = firstPage();
  // The page is filled up from the messages behind it: with 501 and 502 gone it again holds ten,
  // now 503 to 512. Deleted messages are thus left out before the list is cut into pages.
  ASSERT_EQ(ids.size(), 10u);
  EXPECT_EQ(ids.front(), 503);
  EXPECT_EQ(ids.back(), 512);
}

// Status 400 is for requests that can't be read or that fit no route, whereas a readable request
// with a bad signature gets 200 with an error in its JSON. Even a line such as "hello" must leave
// exactly one record with its reason.
TEST_F(ServerTest, MalformedRequestsGet400AndTheServerKeepsServing) {
  const std::string api = Server::kApiPath;
  // Correctly signed, so the cases with a wrong path or method can be refused only for that.
  const std::string validQuery = signedQuery(completed({{"OPT", "4001"}}), kKey);
  // headers and body have defaults because few cases need them. Among the queries, "%E4%B8" is the
  // first two bytes of a three-byte UTF-8 character, "%G1" is no hex escape, and the blank in "a
  // b" ends the target too early.
  struct Case {
    std::string requestLine;
    const char* reason;
    std::string headers = "";
    std::string body = "";
  } cases[] = {
      {"GET " + api + " HTTP/1.1", "empty query"},
      {"GET " + api + "? HTTP/1.1", "empty query"},
      {"GET " + api + "?OPT HTTP/1.1", "entry without \"=\""},
      {"GET " + api + "?" + signedQuery(completed({{"id", "1"}}), kKey) + " HTTP/1.1", "no OPT"},
      {"GET " + api + "?OPT=%G1 HTTP/1.1", "broken percent escape"},
      {"GET " + api + "?OPT=4001&name=%E4%B8 HTTP/1.1", "is not UTF-8"},
      {"GET " + api + "?OPT=1&OPT=2 HTTP/1.1", "repeated"},
      {"GET " + api + "?OPT=4001&name=a b HTTP/1.1", "request line or headers cannot be read"},
      {"GET /app/services?" + validQuery + " HTTP/1.1", "no such path or method"},
      {"GET /favicon.ico HTTP/1.1", "no such path or method"},
      {"POST " + api + "?" + validQuery + " HTTP/1.1", "no such path or method", "Content-Length: 0\r\n"},
      {"PUT " + api + "?" + validQuery + " HTTP/1.1", "no such path or method", "Content-Length: 0\r\n"},
      {"BREW " + api + " HTTP/1.1", "request line or headers cannot be read"},
      {"TRACE " + api + " HTTP/1.1", "no such method"},
      {"hello", "request line or headers cannot be read"},
      {"POST " + std::string(Server::kUploadPath) + " HTTP/1.1", "upload is not multipart/form-data",
       "Content-Type: text/plain\r\nContent-Length: 2\r\n", "hi"},
  };
  for (const auto& c : cases) {
    server_->clearRequests();
    const Reply reply = rawRequest(c.requestLine, c.headers, c.body);
    EXPECT_EQ(reply.status, 400) << c.requestLine;
    const Json body = reply.json();
    EXPECT_EQ(body.value("error", 0), -1) << c.requestLine;
    EXPECT_EQ(body.value("msg", ""), "请求格式错误") << c.requestLine;
    ASSERT_EQ(server_->requests().size(), 1u) << c.requestLine;
    EXPECT_NE(lastRecord().rejection.find(c.reason), std::string::npos)
        << c.requestLine << ": " << lastRecord().rejection;
  }
  // After all the bad requests, a normal one must still be answered by the same server.
  EXPECT_EQ(call(tokenParams()).json().value("error", -1), 0);
}

TEST_F(ServerTest, RecordsWhatEachRequestCarried) {
  server_->setFixture("1009", {{"error", 0}});
  const std::string tok = token();
  // Moved after the token request, so the time in the second record shows that the clock is read
  // per request.
  now_ = kStart + 5;
  const std::string query =
      signedQuery(completed({{"OPT", "1009"}, {"access_token", tok}, {"id", "10086"}}), kKey);
  standintest::get(apiUrl(query));

  const auto all = server_->requests();
  // Fatal on a mismatch, because the lines below index into the list. The first record is the
  // token request, which carries no token itself and so has tokenValid false.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].opt, "9000");
  EXPECT_FALSE(all[0].tokenValid);
  const RecordedRequest& rec = all[1];
  EXPECT_EQ(rec.method, "GET");
  EXPECT_EQ(rec.path, Server::kApiPath);
  EXPECT_EQ(rec.rawQuery, query);
  EXPECT_EQ(rec.opt, "1009");
  EXPECT_EQ(rec.params.at("id"), "10086");
  EXPECT_EQ(rec.params.at("access_token"), tok);
  EXPECT_EQ(rec.params.size(), 8u);  // with nonce, version, sign_type, timestamp and sign
  EXPECT_TRUE(rec.signatureValid);
  EXPECT_TRUE(rec.tokenValid);
  EXPECT_EQ(rec.status, 200);
  // The record holds the answer as it was sent, with "opt" already added, and not the fixture.
  EXPECT_EQ(rec.answer, Json::parse(R"({"error": 0, "opt": 1009})"));
  EXPECT_EQ(rec.time, kStart + 5);

  EXPECT_EQ(server_->requestsWithOpt("1009").size(), 1u);
  // Both requests are already recorded, so a timeout of 0 is enough. After the clearing below, the
  // same call waits out its 0.05 seconds and returns false.
  EXPECT_TRUE(server_->waitForRequests(2, 0));
  server_->clearRequests();
  EXPECT_TRUE(server_->requests().empty());
  EXPECT_FALSE(server_->waitForRequests(1, 0.05));
}

TEST_F(ServerTest, AvatarUploadIsAcceptedAsTheClientSendsIt) {
  const std::string url = server_->baseAddress() + Server::kUploadPath;
  const standintest::FilePart jpeg{"imgFile", "20240301120000.jpg", "image/jpeg",
                                   std::string("\xFF\xD8\xFF\xE0", 4)};
  const Reply reply = standintest::postMultipart(url, {{"type", "1"}, {"userId", "10086"}}, {jpeg});
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.contentType, "text/html; charset=utf-8");
  // On this path success is told by the message and filename while error is -1, and the refusals
  // below have error 1. That is unlike the API path, where 0 means success. The upload carries
  // neither signature nor token.
  EXPECT_EQ(reply.json(),
            Json::parse(R"({"error": -1, "msg": "上传成功", "filename": "/upload/head/10086.jpg"})"));
  const RecordedRequest rec = lastRecord();
  EXPECT_EQ(rec.method, "POST");
  EXPECT_EQ(rec.formFields, (std::map<std::string, std::string>{{"type", "1"}, {"userId", "10086"}}));
  ASSERT_EQ(rec.files.size(), 1u);
  EXPECT_EQ(rec.files[0].fileName, "20240301120000.jpg");
  EXPECT_EQ(rec.files[0].content, jpeg.content);

  // Each case breaks one rule about the form fields or the file part: its name, its declared type,
  // or a file name that is not made of a time.
  struct Case {
    std::vector<Entry> fields;
    standintest::FilePart file;
    const char* reason;
  } cases[] = {
      {{{"userId", "10086"}}, jpeg, "upload without type \"1\""},
      {{{"type", "2"}, {"userId", "10086"}}, jpeg, "upload without type \"1\""},
      {{{"type", "1"}}, jpeg, "upload without userId"},
      {{{"type", "1"}, {"userId", "10086"}},
       {"photo", "20240301120000.jpg", "image/jpeg", "x"},
       "upload without imgFile"},
      {{{"type", "1"}, {"userId", "10086"}},
       {"imgFile", "20240301120000.jpg", "image/png", "x"},
       "is not image/jpeg"},
      {{{"type", "1"}, {"userId", "10086"}},
       {"imgFile", "avatar.jpg", "image/jpeg", "x"},
       "is not named after a time"},
  };
  for (const auto& c : cases) {
    const Json answer = standintest::postMultipart(url, c.fields, {c.file}).json();
    EXPECT_EQ(answer.value("error", 0), 1) << c.reason;
    EXPECT_EQ(lastRecord().rejection.find(c.reason) != std::string::npos, true) << lastRecord().rejection;
  }

  // As on the API path, a canned answer is sent as given, but the content type stays that of
  // uploads.
  server_->enqueue(Server::kUploadPath, {.answer = Json{{"error", 0}, {"msg", "图片过大"}}});
  const Reply canned = standintest::postMultipart(url, {{"type", "1"}, {"userId", "10086"}}, {jpeg});
  EXPECT_EQ(canned.contentType, "text/html; charset=utf-8");
  EXPECT_EQ(canned.json(), Json::parse(R"({"error": 0, "msg": "图片过大"})"));
}

TEST_F(ServerTest, AnUploadedAvatarIsServedAndNamedByTheUsersRecord) {
  const std::string tok = token();
  // This answer does not depend on the id, so a different headImg for a user can come only from
  // that user's upload.
  server_->setFixture("1009", {{"error", 0}, {"headImg", "/upload/images/head_10086.png"}});
  const std::string picture = std::string("\xFF\xD8\xFF\xE0", 4) + " a face";
  const standintest::FilePart jpeg{"imgFile", "20240301120000.jpg", "image/jpeg", picture};
  const Reply missing = standintest::get(server_->baseAddress() + "/upload/head/10086.jpg");
  EXPECT_EQ(missing.status, 404) << "nothing is served before an upload";

  // The second id has a blank and a slash, so the server must turn it into a path that works. The
  // filename it returns is appended to the address below without further escaping.
  for (const char* user : {"10086", "a b/c"}) {
    SCOPED_TRACE(user);
    const Json answer = standintest::postMultipart(server_->baseAddress() + Server::kUploadPath,
                                                   {{"type", "1"}, {"userId", user}}, {jpeg})
                            .json();
    const std::string filename = answer.value("filename", "");
    // rfind with position 0 can match only at the very start, so this checks that the name begins
    // with the prefix.
    ASSERT_EQ(filename.rfind(Server::kAvatarPrefix, 0), 0u) << filename;
    const Reply served = standintest::get(server_->baseAddress() + filename);
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.contentType, "image/jpeg");
    EXPECT_EQ(served.body, picture);
    EXPECT_EQ(call({{"OPT", "1009"}, {"access_token", tok}, {"id", user}}).json().value("headImg", ""),
              filename);
  }
  // Another user's record keeps its own picture.
  EXPECT_EQ(call({{"OPT", "1009"}, {"access_token", tok}, {"id", "10087"}}).json().value("headImg", ""),
            "/upload/images/head_10086.png");
}

TEST_F(ServerTest, ServesTheSampleImagesByPlainNameOnly) {
  const Reply banner = standintest::get(server_->baseAddress() + Server::kImagePrefix + "banner1.png");
  EXPECT_EQ(banner.status, 200);
  EXPECT_EQ(banner.contentType, "image/png");
  // The eight bytes with which every PNG file starts.
  EXPECT_EQ(banner.body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(lastRecord().path, "/upload/images/banner1.png");

  // A well-formed name with no file behind it gives 404. A name of another kind, or one that leads
  // out of the directory, is refused with 400 before any file is looked for.
  struct Case {
    const char* target;
    long status;
  };
  const Case cases[] = {{"/upload/images/nothing.png", 404},
                        {"/upload/images/banner1.svg", 400},
                        {"/upload/images/..%2F6002.json", 400},
                        {"/upload/images/../6002.png", 400}};
  for (const auto& c : cases) {
    // Sent raw because curl would resolve "/../" in a URL itself, and the server would not get to
    // see it.
    const Reply refused = rawGet(c.target);
    EXPECT_EQ(refused.status, c.status) << c.target;
    EXPECT_EQ(refused.body.find("\x89PNG"), std::string::npos) << c.target;
  }
}

TEST_F(ServerTest, ServesRedemptionCodesByPlainCodeOnly) {
  const Reply code = standintest::get(server_->baseAddress() + Server::kCodeImagePath + "?uuid=QR21abc");
  EXPECT_EQ(code.status, 200);
  EXPECT_EQ(code.contentType, "image/png");
  EXPECT_EQ(code.body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(lastRecord().params.at("uuid"), "QR21abc");

  // Unlike the image path, this one answers 404 in all these cases, whether the code is unknown,
  // ill-formed, empty or missing.
  for (const char* target : {"/images?uuid=QR99none", "/images?uuid=..%2F6002", "/images?uuid=", "/images"}) {
    const Reply refused = rawGet(target);
    EXPECT_EQ(refused.status, 404) << target;
    EXPECT_EQ(refused.body.find("\x89PNG"), std::string::npos) << target;
  }
}

TEST_F(ServerTest, OnlyAnswersAboveOneKilobyteAreCompressed) {
  const std::string tok = token();
  struct Case {
    std::map<std::string, std::string> params;
    bool compressed;
  };
  // The token answer and the shipped answer for 6004 are short; the first page of 4001 is the long
  // one.
  const Case cases[] = {
      {tokenParams(), false},
      {{{"OPT", "6004"}, {"access_token", tok}}, false},
      {{{"OPT", "4001"}, {"access_token", tok}, {"currPage", "1"}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.at("OPT"));
    const std::string target = std::string(Server::kApiPath) + "?" + signedQuery(completed(c.params), kKey);
    // Written by hand so that Accept-Encoding is offered each time and the headers can be read as
    // they came. The offer alone must not lead to compression.
    const std::string raw = standintest::rawExchange(
        server_->port(), "GET " + target +
                             " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAccept-Encoding: gzip, "
                             "deflate\r\n\r\n");
    const std::string head = raw.substr(0, raw.find("\r\n\r\n"));
    ASSERT_EQ(head.rfind("HTTP/1.1 200", 0), 0u) << head;
    EXPECT_EQ(head.find("Content-Encoding: gzip") != std::string::npos, c.compressed) << head;
    EXPECT_NE(head.find("Content-Type: text/plain; charset=utf-8"), std::string::npos) << head;
    // parseRawReply does not inflate, so only an uncompressed body can be read as JSON here.
    if (!c.compressed) {
      EXPECT_EQ(parseRawReply(raw).json().value("error", -1), 0) << raw;
    }
  }
}

// Every picture the sample answers name (a server path of an image) is one the stand-in serves, so no
// screen shows a blank where a picture should be.
TEST_F(ServerTest, SampleAnswersNameOnlyPicturesTheStandinServes) {
  // A set, so a picture named by several answers is fetched once.
  std::set<std::string> pictures;
  // A std::function because the lambda has to call itself to reach strings at any depth of the
  // JSON.
  std::function<void(const Json&)> collect = [&](const Json& value) {
    if (value.is_string()) {
      const std::string text = value.get<std::string>();
      if (text.starts_with("/") && (text.ends_with(".png") || text.ends_with(".jpg"))) pictures.insert(text);
    }
    // True for objects and arrays. Iterating over an object yields its values, so keys are not
    // looked at.
    if (value.is_structured()) {
      for (const auto& item : value) collect(item);
    }
  };
  for (const auto& entry : std::filesystem::directory_iterator(options_.fixturesDir)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    // The false turns exceptions off: broken JSON gives a discarded value, and the check below can
    // then name the file.
    const Json fixture = Json::parse(in, nullptr, false);
    ASSERT_FALSE(fixture.is_discarded()) << entry.path();
    collect(fixture);
  }
  // Guards against passing with nothing to check, for instance if the directory held no answers
  // with pictures.
  ASSERT_GE(pictures.size(), 4u);
  for (const auto& path : pictures) {
    const Reply picture = standintest::get(server_->baseAddress() + path);
    EXPECT_EQ(picture.status, 200) << path;
    // Paths ending in .jpg are collected as well, but the type must be image/png for them too.
    EXPECT_EQ(picture.contentType, "image/png") << path;
  }
}

}  // namespace
}  // namespace standin
