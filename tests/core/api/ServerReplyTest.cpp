/*
 * Checks how a server's JSON reply is read: which values of error mean success, an invalid token,
 * an ended session or a refusal, which message is shown, how long texts are cut, and how an
 * unreachable address is described. The tests are tables of inputs and wanted results that call
 * the ServerReply functions directly, with no server or run loop. Malformed replies are part of
 * the tables, because they must give a refusal or a fallback and not an exception.
 */
#include "core/api/ServerReply.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <optional>
#include <string>

namespace {

// A number counts by its value, so 0.0 is success, but a string must be exactly "0", so "00" is
// not. A missing field, or a reply that is an array, is no success either.
TEST(ServerReply, SuccessIsTheTextOfErrorBeingZero) {
  struct Case {
    Json answer;
    bool want;
  };
  const Case cases[] = {
      {{{"error", 0}}, true},   {{{"error", "0"}}, true},   {{{"error", 0.0}}, true},
      {{{"error", -1}}, false}, {{{"error", "00"}}, false}, {{{"error", nullptr}}, false},
      {Json::object(), false},  {Json::array(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(ServerReply::isSuccess(c.answer), c.want) << c.answer.dump();
}

TEST(ServerReply, OnlyPlainCodesAreSuccessOrTheRequestRoadsOwnAnythingElseIsARefusal) {
  using Outcome = ServerReply::Outcome;
  struct Case {
    Json error;
    Outcome want;
  };
  // The odd rows catch careless conversion. Cutting to an integer would turn -999.5 into -999,
  // -22.1 into -22 and 5e-324 into 0, and a lenient text parser would accept "-999x" and " -22".
  // All of these must stay refusals.
  const Case cases[] = {
      {0, Outcome::success},           {"0", Outcome::success},           {-999, Outcome::tokenInvalid},
      {"-999", Outcome::tokenInvalid}, {-22, Outcome::sessionEnded},      {"-22", Outcome::sessionEnded},
      {-999.5, Outcome::refused},      {"-999x", Outcome::refused},       {" -22", Outcome::refused},
      {-22.1, Outcome::refused},       {5e-324, Outcome::refused},        {nullptr, Outcome::refused},
      {"", Outcome::refused},          {Json::array(), Outcome::refused}, {Json::object(), Outcome::refused},
      {1, Outcome::refused},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ServerReply::outcomeOf(Json{{"error", c.error}}), c.want) << c.error.dump();
  }
  EXPECT_EQ(ServerReply::outcomeOf(Json{{"msg", "ok"}}), Outcome::refused);
  // The reply is the bare text "0" and not an object with an error field, so it is no success.
  EXPECT_EQ(ServerReply::outcomeOf(Json("0")), Outcome::refused);
}

TEST(ServerReply, MessageFallsBackWhenTheServerGaveNone) {
  struct Case {
    Json answer;
    const char* want;
  };
  // A number is shown as its text. Null, an object, an empty text and one of blanks alone would
  // show the user nothing useful, so they give the fallback.
  const Case cases[] = {
      {{{"msg", "余额不足"}}, "余额不足"},
      {{{"msg", 12}}, "12"},
      {{{"msg", nullptr}}, "x"},
      {{{"msg", ""}}, "x"},
      {{{"msg", " \t\n"}}, "x"},
      {{{"msg", Json::object()}}, "x"},
      {Json::object(), "x"},
      {Json::array(), "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(ServerReply::messageOf(c.answer, "x"), c.want) << c.answer.dump();
  EXPECT_EQ(ServerReply::messageOf(Json::object()), "服务器繁忙,请稍后再试");
}

TEST(ServerReply, ALongMessageIsCutToWhatAnOverlayHolds) {
  std::string longMessage;
  for (int i = 0; i < 100'000; ++i) longMessage += "忙";
  const std::string shown = ServerReply::messageOf(Json{{"msg", longMessage}});
  // The limit counts characters, not bytes. This character takes three bytes in UTF-8, so the
  // expected text is three times the limit in bytes.
  EXPECT_EQ(shown, longMessage.substr(0, ServerReply::kMaxMessageLength * std::string("忙").size()));
}

// The bound is in bytes, but a cut may not split a UTF-8 character. A reply with nothing to cut
// gives no value, which tells the caller to keep the one it has.
TEST(ServerReply, TextsLongerThanTheBoundAreCutBetweenCharactersAndTheRestIsKept) {
  const std::size_t bound = ServerReply::kMaxTextBytes;
  struct Case {
    const char* what;
    std::string text;
    std::string want;  // the empty text: kept as it is
  };
  // A three-byte character that begins one byte before the bound would end two bytes past it, so
  // the whole character goes and the text ends at bound - 1. A two-byte one that begins at bound -
  // 2 ends exactly at the bound and stays.
  const Case cases[] = {
      {"exactly the bound", std::string(bound, 'a'), ""},
      {"one byte more", std::string(bound + 1, 'a'), std::string(bound, 'a')},
      {"a character of three bytes across the bound", std::string(bound - 1, 'a') + "余额",
       std::string(bound - 1, 'a')},
      {"one of four bytes across the bound", std::string(bound - 2, 'a') + "😀😀", std::string(bound - 2, 'a')},
      {"one of two bytes ending at the bound", std::string(bound - 2, 'a') + "éé",
       std::string(bound - 2, 'a') + "é"},
  };
  for (const auto& c : cases) {
    // The long text sits both at the top and inside a list, to show that nested texts are cut. The
    // other fields must come through unchanged: the id is 2^53 + 1, which a double cannot hold.
    const Json answer = {{"error", 0},
                         {"availableBalance", "12580.50"},
                         {"id", 9007199254740993},
                         {"list", {{{"title", c.text}, {"amount", 1e15}}}},
                         {"content", c.text}};
    const std::optional<Json> bounded = ServerReply::withTextsBounded(answer);
    if (c.want.empty()) {
      EXPECT_FALSE(bounded) << c.what;
      continue;
    }
    ASSERT_TRUE(bounded) << c.what;
    Json want = answer;
    want["content"] = c.want;
    want["list"][0]["title"] = c.want;
    EXPECT_EQ(*bounded, want) << c.what;
  }
  // Keys, numbers and short texts never count.
  EXPECT_FALSE(ServerReply::withTextsBounded(Json{{std::string(bound + 1, 'k'), 1}}));
}

// A run without a settings file names the address it tried and why nothing answered, so a person whose
// network is up is not sent to look at it; a failure that is not the address's says nothing of it.
TEST(ServerReply, AnUnreachableAddressIsNamedWithTheReasonNothingAnswered) {
  const std::string address = "http://127.0.0.1:8808";
  const std::string note = ServerReply::kNoSettingsFileNote;
  struct Case {
    const char* name;
    net::HttpError error;
    std::optional<std::string> want;
  };
  // Adds the system's errno to a transport error; 0 stands for a reason that is not known.
  const auto transport = [](int code, int systemError = 0) {
    net::HttpError error = net::HttpErrors::transport(code);
    error.systemError = systemError;
    return error;
  };
  // A failed connection is told apart by its errno: refused, no route (the same text for host and
  // network), or a general text when it is 0. The last four rows give no text, since a time-out, a
  // lost connection or a bad answer does not show that the address is wrong.
  const Case cases[] = {
      {"host not found", transport(net::kCannotFindHost), "未能连接 " + address + "：找不到这台主机" + note},
      {"refused", transport(net::kCannotConnect, ECONNREFUSED),
       "未能连接 " + address + "：连接被拒绝" + note},
      {"no route to the host", transport(net::kCannotConnect, EHOSTUNREACH),
       "未能连接 " + address + "：没有通往它的路由" + note},
      {"no route to the network", transport(net::kCannotConnect, ENETUNREACH),
       "未能连接 " + address + "：没有通往它的路由" + note},
      {"connection failed, reason unknown", transport(net::kCannotConnect),
       "未能连接 " + address + "：无法建立连接" + note},
      {"secure connection failed", transport(net::kSecureConnectionFailed),
       "未能连接 " + address + "：安全连接失败" + note},
      {"certificate untrusted", transport(net::kServerCertificateUntrusted),
       "未能连接 " + address + "：证书被拒绝" + note},
      {"time-out", net::HttpErrors::timedOut(), std::nullopt},
      {"connection lost", transport(net::kConnectionLost, ECONNRESET), std::nullopt},
      {"refused status", net::HttpErrors::unacceptableStatus(502), std::nullopt},
      {"unreadable answer", net::HttpErrors::invalidJson("x"), std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ServerReply::unreachableAddressText(address, c.error), c.want) << c.name;
}

}  // namespace
