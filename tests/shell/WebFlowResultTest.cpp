/*
 * Gives addresses to WebFlowResult::parse and checks when one counts as the end of a web flow, and
 * which success flag and message come out. One table varies the query under a fixed origin, the
 * other varies the origin and path, and the last test checks the origin comparison on its own.
 */
#include "shell/WebFlowResult.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kBase = "http://127.0.0.1:8089";

TEST(WebFlowResult, ReadsBothLayoutsCodesAndEscapes) {
  struct Case {
    std::string query;
    bool success;
    std::string message;
  };
  // Code and message may come in either order. The code is compared whole: "0001" is a failure
  // although it begins with "000". An escape that cannot be decoded, as in "%E4%Z", leaves the
  // message as it was sent.
  const Case cases[] = {
      {"code=000&msg=%E6%8A%95%E6%A0%87%E6%88%90%E5%8A%9F", true, "投标成功"},
      {"msg=%E5%B7%B2%E5%AE%8C%E6%88%90&code=000", true, "已完成"},
      {"code=101&msg=%E4%BD%99%E9%A2%9D%E4%B8%8D%E8%B6%B3", false, "余额不足"},
      {"msg=failed&code=0001", false, "failed"},
      // A message holding "&" runs to the next "=".
      {"code=000&msg=a&b", true, "a&b"},
      {"code=000&msg=a&b&id=5", true, "a&b&id"},
      // Short or malformed signals: no message, never a success by accident.
      {"", false, ""},
      {"code=000&msg", true, ""},
      {"code=101&msg", false, ""},
      {"msg", false, ""},
      {"code=000&msg=%E4%Z", true, "%E4%Z"},
  };
  for (const auto& c : cases) {
    const auto result =
        WebFlowResult::parse(std::string(kBase) + "/BaseController/phoneErrorInfo?" + c.query, kBase);
    // The origin and path alone make the signal, so even an empty query gives a result, one with
    // success false.
    ASSERT_TRUE(result.has_value()) << c.query;
    EXPECT_EQ(result->success, c.success) << c.query;
    EXPECT_EQ(result->message, c.message) << c.query;
  }
}

TEST(WebFlowResult, OnlyTheApiOriginMayEndAFlow) {
  struct Case {
    std::string address;
    bool signal;
  };
  // Scheme, host and port must all match, with the scheme's case ignored. An address without a
  // port means 80 here, not 8089, and a relative address has no origin to match.
  const Case cases[] = {
      {"http://127.0.0.1:8089/BaseController/phoneErrorInfo?code=000&msg=ok", true},
      {"HTTP://127.0.0.1:8089/BaseController/phoneErrorInfo?code=000&msg=ok", true},
      {"http://127.0.0.1:8090/BaseController/phoneErrorInfo?code=000&msg=ok", false},
      {"http://127.0.0.2:8089/BaseController/phoneErrorInfo?code=000&msg=ok", false},
      {"https://127.0.0.1:8089/BaseController/phoneErrorInfo?code=000&msg=ok", false},
      {"http://127.0.0.1/BaseController/phoneErrorInfo?code=000&msg=ok", false},
      {"http://127.0.0.1:8089/front/account/createAcct?id=1", false},
      {"/BaseController/phoneErrorInfo?code=000&msg=ok", false},
      {"javascript:/BaseController/phoneErrorInfo?code=000", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WebFlowResult::parse(c.address, kBase).has_value(), c.signal) << c.address;
}

TEST(WebFlowResult, DefaultPortMatchesAnAddressThatNamesIt) {
  EXPECT_TRUE(WebFlowResult::sameOrigin("http://api.example.com:80/a", "http://api.example.com"));
  EXPECT_TRUE(WebFlowResult::sameOrigin("https://API.example.com/a", "https://api.example.com:443"));
  // Both sides use port 443, but the schemes differ, so the origins do too.
  EXPECT_FALSE(WebFlowResult::sameOrigin("http://api.example.com:443/a", "https://api.example.com"));
}

}  // namespace
