#include "app/Script.h"

#include <gtest/gtest.h>

namespace {

using Kind = ScriptCommand::Kind;

TEST(Script, ReadsEveryCommandWithItsLineAndSkipsCommentsAndBlanks) {
  const auto parsed = Script::parse(
      "# the tour\n"
      "\n"
      "tap 登录\r\n"
      "type  13800000000 \n"
      "wait 1.5\n"
      "open-url zuvodozude://quendaldaiios$$ABC\n"
      "push {\"type\": 2, \"id\": 35}\n"
      "shot home\n"
      "expect 我的账户\n"
      "swipe up");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  const auto& c = parsed.script->commands;
  ASSERT_EQ(c.size(), 8u);
  EXPECT_EQ(c[0].kind, Kind::tap);
  EXPECT_EQ(c[0].text, "登录");
  EXPECT_EQ(c[0].line, 3);
  EXPECT_EQ(c[1].kind, Kind::type);
  EXPECT_EQ(c[1].text, "13800000000");
  EXPECT_EQ(c[2].kind, Kind::wait);
  EXPECT_DOUBLE_EQ(c[2].seconds, 1.5);
  EXPECT_EQ(c[3].kind, Kind::openUrl);
  EXPECT_EQ(c[3].text, "zuvodozude://quendaldaiios$$ABC");
  EXPECT_EQ(c[4].kind, Kind::push);
  EXPECT_EQ(c[4].payload, (Json{{"type", 2}, {"id", 35}}));
  EXPECT_EQ(c[5].kind, Kind::shot);
  EXPECT_EQ(c[6].kind, Kind::expect);
  EXPECT_EQ(c[6].text, "我的账户");
  EXPECT_EQ(c[6].line, 9);
  EXPECT_EQ(c[7].kind, Kind::swipe);
  EXPECT_EQ(c[7].text, "up");
}

TEST(Script, AMistakeNamesItsLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"tap a\nclick b", "line 2: unknown command \"click\""},
      {"expect", "line 1: expect needs an argument"},
      {"wait soon", "line 1: wait takes seconds"},
      {"wait -1", "line 1: wait takes seconds"},
      {"wait 1e9", "line 1: wait takes seconds"},
      {"wait 2s", "line 1: wait takes seconds"},
      {"push [1, 2]", "line 1: push takes a JSON object"},
      {"push {\"type\": ", "line 1: push takes a JSON object"},
      {"shot ../../etc/x", "line 1: shot takes a plain file name"},
      {"shot .hidden", "line 1: shot takes a plain file name"},
      {"swipe sideways", "line 1: swipe takes left, right, up or down"},
      {"swipe", "line 1: swipe needs an argument"},
  };
  for (const auto& c : cases) {
    const auto parsed = Script::parse(c.text);
    EXPECT_FALSE(parsed.ok()) << c.text;
    EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << parsed.error;
  }
}

TEST(Script, AnUnreadableFileIsAnError) {
  const auto loaded = Script::load("/nonexistent/tour.txt");
  EXPECT_FALSE(loaded.ok());
  EXPECT_NE(loaded.error.find("/nonexistent/tour.txt"), std::string::npos);
}

}  // namespace
