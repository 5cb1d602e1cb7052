/*
 * Checks how the server answers page visits apart from posted forms: cache headers, the redirect
 * asked for by a result parameter, the partner's session cookie and the plain information pages.
 * Requests go out raw where a header or a redirect matters, and through the test client where only
 * status and body count. Some tests then read the server's request log to see what it recorded.
 * The last test builds its own server, because the option it needs is given at construction.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "server-standin/Server.h"
#include "server-standin/StandinTestClient.h"

namespace standin {
namespace {

using standintest::headerOf;

class ServerPagesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.start()); }
  void TearDown() override { server_.stop(); }

  // Returns the reply as it came, so a redirect shows up as a 302 with its Location and is not
  // followed.
  std::string exchange(const std::string& target) {
    return standintest::rawExchange(server_.port(), "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  }

  Server server_;
};

TEST_F(ServerPagesTest, MoneyPageIsACacheableHtmlPageTitledByItsStep) {
  const auto reply = standintest::get(server_.baseAddress() + "/front/account/createAcct?id=42");
  EXPECT_EQ(reply.status, 200);
  EXPECT_NE(reply.contentType.find("text/html"), std::string::npos);
  EXPECT_NE(reply.body.find("<title>开通托管账户</title>"), std::string::npos);
  // Asks for the page a second time because the caching header is read from the raw reply. The log
  // entry checked below is from this second request.
  const std::string raw = exchange("/front/account/createAcct?id=42");
  // The shown page may be kept for 600 seconds, while the answer to a posted form is marked
  // no-store.
  EXPECT_EQ(headerOf(raw, "Cache-Control"), "max-age=600");
  const auto seen = server_.requests();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().path, "/front/account/createAcct");
  EXPECT_EQ(seen.back().params.at("id"), "42");
  EXPECT_TRUE(seen.back().rejection.empty());
}

TEST_F(ServerPagesTest, ResultParameterRedirectsToTheResultAddressWithCodeAndMessage) {
  struct Case {
    std::string query;
    std::string location;
  };
  // Without a msg the server supplies a text that depends on the code; with one, that text is
  // passed on. The id added to each request does not appear in the Location.
  const Case cases[] = {
      {"result=000", "/BaseController/phoneErrorInfo?code=000&msg=%E6%93%8D%E4%BD%9C%E6%88%90%E5%8A%9F"},
      {"result=101", "/BaseController/phoneErrorInfo?code=101&msg=%E6%93%8D%E4%BD%9C%E5%A4%B1%E8%B4%A5"},
      {"result=000&msg=%E5%B7%B2%E5%AE%8C%E6%88%90",
       "/BaseController/phoneErrorInfo?code=000&msg=%E5%B7%B2%E5%AE%8C%E6%88%90"},
  };
  for (const auto& c : cases) {
    const std::string raw = exchange("/front/invest/confirmInvestApp?" + c.query + "&id=7");
    // The first 12 characters are the protocol version and the status, which checks for 302
    // without parsing the line.
    EXPECT_EQ(raw.substr(0, 12), "HTTP/1.1 302") << c.query;
    EXPECT_EQ(headerOf(raw, "Location"), c.location) << c.query;
  }
}

// The partner keeps a session of its own: a money step's page shown to a visit without one starts it for
// the user the address names, and every visit's cookie is recorded as it came.
TEST_F(ServerPagesTest, AMoneyPageStartsThePartnersSessionAndTheCookieEachVisitBroughtIsRecorded) {
  struct Case {
    std::string target;
    std::string cookie;  // sent; empty for none
    std::string set;     // the answer's "Set-Cookie"; empty for none
  };
  // A visit that already has a partner session keeps it, even if the address names another user,
  // as in the second row. An unrelated cookie does not count as a session. In the fourth row the
  // id decodes to "1; admin=1", which would write extra parts into the cookie, so none is set. No
  // session starts without an id, on a redirect, or on a page outside the money steps.
  const Case cases[] = {
      {"/front/account/createAcct?id=10086", "", "partner_session=10086; Path=/; HttpOnly"},
      {"/front/account/createAcct?id=10087", "partner_session=10086", ""},
      {"/front/account/createAcct?id=10087", "theme=red", "partner_session=10087; Path=/; HttpOnly"},
      {"/front/account/createAcct?id=1%3B%20admin%3D1", "", ""},
      {"/front/account/createAcct", "", ""},
      {"/front/account/createAcct?id=7&result=000", "", ""},
      {"/app/bankLimit?id=7", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target + " with " + c.cookie);
    const std::string raw = standintest::rawExchange(
        server_.port(), "GET " + c.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                            (c.cookie.empty() ? "" : "Cookie: " + c.cookie + "\r\n") + "\r\n");
    // The whole header is compared, so any change to the path or to HttpOnly shows up here. An
    // empty text means that no cookie was set.
    EXPECT_EQ(headerOf(raw, "Set-Cookie"), c.set);
    const auto seen = server_.requests();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().cookie, c.cookie);
  }
}

TEST_F(ServerPagesTest, ResultAddressAndInformationPagesAnswerPlainPages) {
  // The result address carries result=000 as well, yet must answer with a page: redirecting it
  // would send it back to itself.
  for (const std::string path : {"/BaseController/phoneErrorInfo?code=000&result=000", "/app/bankLimit?id=1",
                                 "/app/withdrawalRulesApp?id=1"}) {
    const auto reply = standintest::get(server_.baseAddress() + path);
    EXPECT_EQ(reply.status, 200) << path;
    EXPECT_NE(reply.body.find("<title>"), std::string::npos) << path;
  }
}

TEST(ServerPagesFinishing, MoneyPagesWithoutAResultEndWithTheConfiguredOne) {
  Server::Options options;
  // With this set, a money page that names no result redirects at once as if it had ended with
  // 000, so a client can go through the steps without anyone filling in a form.
  options.pagesFinishWith = "000";
  Server server(options);
  ASSERT_TRUE(server.start());
  const auto exchange = [&](const std::string& target) {
    return standintest::rawExchange(server.port(), "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  };
  EXPECT_EQ(headerOf(exchange("/front/invest/confirmInvestApp?id=7"), "Location"),
            "/BaseController/phoneErrorInfo?code=000&msg=%E6%93%8D%E4%BD%9C%E6%88%90%E5%8A%9F");
  // A page that names its own result keeps it; pages outside the money steps are not ended.
  EXPECT_EQ(headerOf(exchange("/front/invest/confirmInvestApp?result=101"), "Location"),
            "/BaseController/phoneErrorInfo?code=101&msg=%E6%93%8D%E4%BD%9C%E5%A4%B1%E8%B4%A5");
  EXPECT_EQ(exchange("/app/bankLimit?id=1").substr(0, 12), "HTTP/1.1 200");
  EXPECT_EQ(exchange("/front/wealthinfomation/appNewDetails?id=301").substr(0, 12), "HTTP/1.1 200");
  EXPECT_EQ(exchange("/BaseController/phoneErrorInfo?code=000").substr(0, 12), "HTTP/1.1 200");
  // There is no TearDown for this server, so the test stops it itself once the last exchange is
  // done.
  server.stop();
}

}  // namespace
}  // namespace standin
