/*
 * Holds the JSON guards to their bound of 64 levels. jsonTextDepthWithin scans raw text,
 * jsonDepthWithin measures a value already parsed, and parseOutsideJson turns text into a value or
 * gives nothing and puts the reason in a string. Depths are built with nested(), so a case can sit
 * exactly at the bound or one past it.
 */
#include "platform/base/Json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "support/HostileInput.h"

namespace {

std::string nested(int levels, const std::string& inside = "") {
  return std::string(levels, '[') + inside + std::string(levels, ']');
}

TEST(Json, TextDepthCountsBracketsOutsideStringsOnly) {
  // The scan counts brackets and does not judge the text: 65 open braces are refused without being
  // closed, and html passes. In the escaped quote row, taking that quote as the string's end would
  // count the 1000 braces after it.
  struct Case {
    const char* name;
    std::string text;
    bool within;
  } cases[] = {
      {"flat", R"({"a":1,"b":[1,2]})", true},
      {"at the bound", nested(base::kMaxJsonDepth), true},
      {"one past the bound", nested(base::kMaxJsonDepth + 1), false},
      {"objects count too", std::string(65, '{'), false},
      {"brackets in a string", "[\"" + std::string(1000, '[') + "\"]", true},
      {"escaped quote keeps the string open", "[\"\\\"" + std::string(1000, '{') + "\"]", true},
      {"closing brackets never go below zero", "]]]]" + nested(64), true},
      {"not JSON at all", "<html>", true},
  };
  for (const auto& c : cases) EXPECT_EQ(base::jsonTextDepthWithin(c.text), c.within) << c.name;
}

TEST(Json, OutsideTextNestedTooDeepIsRefusedLikeTextThatIsNotJson) {
  const std::string deep = support::deeplyNestedAnswer();
  ASSERT_LE(deep.size(), 20'100u);
  std::string why;
  EXPECT_FALSE(base::parseOutsideJson(deep, &why));
  EXPECT_EQ(why, "nested deeper than 64 levels");
  EXPECT_FALSE(base::parseOutsideJson("{not json", &why));
  EXPECT_EQ(why, "not JSON");

  // The object is one level and the arrays are 60, so 61 is within 64.
  const auto fine = base::parseOutsideJson(R"({"error":0,"list":)" + nested(60, "1") + "}");
  ASSERT_TRUE(fine);
  EXPECT_EQ((*fine)["error"], 0);
}

TEST(Json, OutsideTextWithAValueThatCannotBeHeldIsRefusedWithoutAnException) {
  for (const auto& value : support::hostileJsonValues()) {
    const std::string text = support::withHostileValue(R"({"error":0})", value.text);
    // Fresh for each value, so a reason left from the one before cannot pass the check below.
    std::string why;
    EXPECT_FALSE(base::parseOutsideJson(text, &why)) << value.name;
    EXPECT_TRUE(why == "not JSON" || why == "nested deeper than 64 levels") << value.name << ": " << why;
  }
  // Numbers the parser can hold stay numbers: the smallest fraction becomes 0, a long integer a double.
  const auto held = base::parseOutsideJson(R"({"tiny":1e-999,"long":123456789012345678901234567890})");
  ASSERT_TRUE(held);
  EXPECT_EQ((*held)["tiny"], 0.0);
  EXPECT_DOUBLE_EQ((*held)["long"].get<double>(), 1.2345678901234568e29);
}

TEST(Json, ParsedValueDepthIsMeasuredWithoutRecursion) {
  // The library's own parser and destructor keep no stack per level; only copies and writes recurse.
  const Json deep = Json::parse(nested(100'000, "1"));
  EXPECT_FALSE(base::jsonDepthWithin(deep));
  // 64 arrays around one object make 65 levels: allowed with a bound of 65, refused with 64.
  EXPECT_TRUE(base::jsonDepthWithin(Json::parse(nested(64, "{\"a\":1}")), 65));
  EXPECT_FALSE(base::jsonDepthWithin(Json::parse(nested(64, "{\"a\":1}")), 64));
  EXPECT_TRUE(base::jsonDepthWithin(Json(3)));
  EXPECT_TRUE(base::jsonDepthWithin(Json::object()));
}

}  // namespace
