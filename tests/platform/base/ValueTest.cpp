/*
 * Pins how a Json value from a server is read as a number, a bool, a text, a list or an object.
 * The readers take either a value or an object with a key, and a wrong kind or an absent member
 * gives zero, false or something empty instead of an error. Tables pair an input with its expected
 * result, so a new rule is usually one more row. The tests change no shared state and need no
 * order.
 */
#include "platform/base/value.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

namespace base {
namespace {

// One answer holding every kind a server sends; the key forms of the readers are tested against it.
const Json& answer() {
  // Parsed once, at the first call, and then shared, so it stays const. The text has a blank
  // before its number and a unit after it: intValue must give 17, doubleValue 17.9.
  static const Json a = Json::parse(R"({
    "int": 42, "neg": -3, "float": 1234.5, "text": " 17.9kg", "null": null, "yes": true, "no": false,
    "list": [1, 2], "object": {"a": 1}, "empty": ""
  })");
  return a;
}

// After white space and one optional sign, digits are read up to the first other character, and
// without a digit the result is 0. So "1e3" gives 1, "0x1A" stops at the x, and "- 1" gives 0
// because a digit must follow the sign directly. Numbers out of range stop at the nearer limit.
TEST(Value, IntValueReadsTextsAsThePlatformDoes) {
  // The two Unicode spaces stand in literals of their own because a hex escape swallows the hex
  // digits that follow it, here the 8 or 9. They take three and two bytes in UTF-8, so skipping
  // ASCII blanks alone would give 0.
  struct Case {
    const char* text;
    int want;
  } cases[] = {
      {"123", 123},
      {"  42", 42},
      {"\t\n 7", 7},
      {"\xE3\x80\x80"
       "8",
       8},  // ideographic space
      {"\xC2\xA0"
       "9",
       9},  // no-break space
      {"+5", 5},
      {"-12", -12},
      {"12abc", 12},
      {"3.99", 3},
      {"-3.99", -3},
      {"1e3", 1},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"+-1", 0},
      {"- 1", 0},
      {"0x1A", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"2147483648", std::numeric_limits<int>::max()},
      {"-2147483648", std::numeric_limits<int>::min()},
      {"-2147483649", std::numeric_limits<int>::min()},
      {"99999999999999999999999999", std::numeric_limits<int>::max()},
      {"-99999999999999999999999999", std::numeric_limits<int>::min()},
  };
  for (const auto& c : cases) EXPECT_EQ(intValue(Json(c.text)), c.want) << '"' << c.text << '"';
}

// Json holds signed, unsigned and floating numbers differently, and the limit has to apply to the
// three alike. Keeping just the low 32 bits of 5000000000 would give 705032704 instead of the
// maximum.
TEST(Value, IntValueTruncatesAndSaturatesNumbers) {
  struct Case {
    Json value;
    int want;
  } cases[] = {
      {Json(7), 7},
      {Json(-7), -7},
      {Json(2.9), 2},
      {Json(-2.9), -2},
      {Json(2147483647.9), 2147483647},
      {Json(-2147483648.9), std::numeric_limits<int>::min()},
      {Json(1e10), std::numeric_limits<int>::max()},
      {Json(-1e10), std::numeric_limits<int>::min()},
      {Json(std::int64_t{5'000'000'000}), std::numeric_limits<int>::max()},
      {Json(std::uint64_t{18'000'000'000'000'000'000u}), std::numeric_limits<int>::max()},
      {Json(std::nan("")), 0},
      {Json(true), 1},
      {Json(false), 0},
      {Json(nullptr), 0},
      {Json::array({1}), 0},
      {Json::object({{"a", 1}}), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(intValue(c.value), c.want) << c.value.dump();
}

// Casting a double outside the integer's range is undefined in C++, so the limit has to come
// before the cast. NaN is neither above nor below a limit and needs its own answer, 0.
TEST(Value, DoublesSaturateIntoIntegersAndFloats) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    std::int64_t want64;
    int want32;
  } cases[] = {
      {1e308, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<int>::max()},
      {-1e308, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<int>::min()},
      {inf, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<int>::max()},
      {-inf, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<int>::min()},
      {1e19, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<int>::max()},
      {std::nan(""), 0, 0},
      {-7.9, -7, -7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(saturatedInt64(c.value), c.want64) << c.value;
    EXPECT_EQ(saturatedInt(c.value), c.want32) << c.value;
  }
  // 1e308 is finite as a double but above the largest float, about 3.4e38, so floats go to
  // infinity where integers stop at their limit.
  EXPECT_EQ(floatValue(Json(1e308)), std::numeric_limits<float>::infinity());
  EXPECT_EQ(floatValue(Json(-1e308)), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(floatValue(Json(2.5)), 2.5f);
}

// 18446744073709551617 is 2 to the 64th plus 1, so arithmetic that wraps would read it as 1. The
// unsigned 18000000000000000000 would turn negative in a plain cast to a signed number.
TEST(Value, IntegerValueHasSixtyFourBitsAndSaturates) {
  struct Case {
    Json value;
    std::int64_t want;
  } cases[] = {
      {Json("5000000000"), 5'000'000'000},
      {Json(" -9223372036854775808"), std::numeric_limits<std::int64_t>::min()},
      {Json("9223372036854775807"), std::numeric_limits<std::int64_t>::max()},
      {Json("9223372036854775808"), std::numeric_limits<std::int64_t>::max()},
      {Json("-9223372036854775809"), std::numeric_limits<std::int64_t>::min()},
      {Json("18446744073709551617"), std::numeric_limits<std::int64_t>::max()},
      {Json(std::uint64_t{18'000'000'000'000'000'000u}), std::numeric_limits<std::int64_t>::max()},
      {Json(1e19), std::numeric_limits<std::int64_t>::max()},
      {Json(-1e19), std::numeric_limits<std::int64_t>::min()},
      {Json(-5e9 - 0.5), -5'000'000'000},
  };
  for (const auto& c : cases) EXPECT_EQ(integerValue(c.value), c.want) << c.value.dump();
}

// Fraction and exponent count here, unlike in intValue: "2e3" is 2000. An exponent without digits
// is dropped, so "1e+" gives 1. strtod would accept "0x10" as 16 and "inf" as infinity; both must
// give 0 here.
TEST(Value, DoubleValueReadsTheDecimalPrefix) {
  struct Case {
    const char* text;
    double want;
  } cases[] = {
      {"1234.5", 1234.5}, {"  -0.25", -0.25}, {"+3", 3}, {".5", 0.5}, {"-.5", -0.5}, {"5.", 5},
      {"2e3", 2000},      {"2E-2", 0.02},     {"1e", 1}, {"1e+", 1},  {"7.5%", 7.5}, {"12,000", 12},
      {"abc", 0},         {".", 0},           {"-", 0},  {"", 0},     {"0x10", 0},   {"inf", 0},
      {"nan", 0},         {"1e-400", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(doubleValue(Json(c.text)), c.want) << '"' << c.text << '"';
}

// The whole number decides, not the exponent alone: 0.0001e400 is 1e396, still above the largest
// double of about 1.8e308, and 0.0001e-400 is too small for any double but 0.
TEST(Value, DoubleValueOverflowIsInfiniteOfTheSign) {
  EXPECT_EQ(doubleValue(Json("1e400")), std::numeric_limits<double>::infinity());
  EXPECT_EQ(doubleValue(Json("-1e400")), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(doubleValue(Json("0.0001e400")), std::numeric_limits<double>::infinity());
  EXPECT_EQ(doubleValue(Json("0.0001e-400")), 0.0);
}

// A float has 24 significant bits, so 16777217, which is 2 to the 24th plus 1, is rounded to
// 16777216.
TEST(Value, FloatValueIsSinglePrecision) {
  struct Case {
    Json value;
    float want;
  } cases[] = {
      {Json("0.1"), 0.1f}, {Json(" 99.95abc"), 99.95f}, {Json(0.1), 0.1f},  {Json(16777217), 16777216.0f},
      {Json("abc"), 0.0f}, {Json(nullptr), 0.0f},       {Json(true), 1.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(floatValue(c.value), c.want) << c.value.dump();
  // Single-precision rounding is what makes 99.5 percent compare differently from a double.
  EXPECT_NE(static_cast<double>(floatValue(Json("0.1"))), 0.1);
  EXPECT_EQ(floatValue(Json("1e39")), std::numeric_limits<float>::infinity());
}

TEST(Value, BoolValueFollowsThePlatformsTextRules) {
  struct Case {
    Json value;
    bool want;
  } cases[] = {
      {Json("YES"), true},  {Json("yes"), true},  {Json("true"), true},   {Json("T"), true},
      {Json("1"), true},    {Json("9"), true},    {Json("0001"), true},   {Json("-1"), true},
      {Json("  y"), true},  {Json("NO"), false},  {Json("false"), false}, {Json("0"), false},
      {Json("000"), false}, {Json("0.5"), false}, {Json(""), false},      {Json("x1"), false},
      {Json(2), true},      {Json(0), false},     {Json(-0.5), true},     {Json(0.0), false},
      {Json(true), true},   {Json(false), false}, {Json(nullptr), false}, {Json::array({1}), false},
  };
  for (const auto& c : cases) EXPECT_EQ(boolValue(c.value), c.want) << c.value.dump();
}

// Whole doubles lose their point and minus zero its sign, so 880000 and 880000.0 give one text.
// Other doubles get as many digits as it takes to read back the same value: 0.1 stays short, 0.1 +
// 0.2 needs seventeen.
TEST(Value, TextOfWritesNumbersInShortestForm) {
  struct Case {
    Json value;
    const char* want;
  } cases[] = {
      {Json("  keep as is "), "  keep as is "},
      {Json(1234.5), "1234.5"},
      {Json(880000), "880000"},
      {Json(880000.0), "880000"},
      {Json(0), "0"},
      {Json(0.0), "0"},
      {Json(-0.0), "0"},
      {Json(-3), "-3"},
      {Json(-3.0), "-3"},
      {Json(0.1), "0.1"},
      {Json(0.1 + 0.2), "0.30000000000000004"},
      {Json(1e-4), "0.0001"},
      {Json(1.5e-7), "1.5e-07"},
      {Json(1e16), "10000000000000000"},
      {Json(1e20), "1e+20"},
      {Json(-2.5e100), "-2.5e+100"},
      {Json(std::uint64_t{18'000'000'000'000'000'000u}), "18000000000000000000"},
      {Json(true), "1"},
      {Json(false), "0"},
      {Json(nullptr), ""},
      {Json::array({1}), ""},
      {Json::object({{"a", 1}}), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(textOf(c.value), c.want) << c.value.dump();
}

TEST(Value, KeyFormsReadAbsentMembersAsZeroOrEmpty) {
  const Json& a = answer();
  EXPECT_EQ(intValue(a, "int"), 42);
  EXPECT_EQ(intValue(a, "text"), 17);
  EXPECT_EQ(integerValue(a, "neg"), -3);
  EXPECT_DOUBLE_EQ(doubleValue(a, "text"), 17.9);
  EXPECT_EQ(floatValue(a, "float"), 1234.5f);
  EXPECT_TRUE(boolValue(a, "yes"));
  EXPECT_EQ(textOf(a, "float"), "1234.5");
  EXPECT_EQ(textOf(a, "yes"), "1");

  // "missing" is no key of the answer. nlohmann's operator[] on a const object must not be given
  // an absent key, so a reader has to look for it first.
  for (const char* key : {"missing", "null", "list", "object", "empty"}) {
    EXPECT_EQ(intValue(a, key), 0) << key;
    EXPECT_EQ(integerValue(a, key), 0) << key;
    EXPECT_EQ(doubleValue(a, key), 0.0) << key;
    EXPECT_EQ(floatValue(a, key), 0.0f) << key;
    EXPECT_FALSE(boolValue(a, key)) << key;
    EXPECT_EQ(textOf(a, key), "") << key;
  }
  // Reading a member of something that is not an object is reading nothing.
  for (const Json& notObject : {Json(nullptr), Json("int"), Json(42), Json::array({42})}) {
    // nlohmann throws when a text key is applied to a value that is no object, so the kind has to
    // be tested before the lookup.
    EXPECT_EQ(intValue(notObject, "int"), 0) << notObject.dump();
    EXPECT_EQ(textOf(notObject, "int"), "") << notObject.dump();
    EXPECT_TRUE(listOf(notObject, "list").empty()) << notObject.dump();
  }
}

TEST(Value, ListOfGivesTheArrayOrAnEmptyOne) {
  const Json& a = answer();
  EXPECT_EQ(listOf(a, "list"), Json::array({1, 2}));
  for (const char* key : {"missing", "null", "object", "int", "text"}) {
    const Json& list = listOf(a, key);
    EXPECT_TRUE(list.is_array()) << key;
    EXPECT_TRUE(list.empty()) << key;
  }
  // The empty list can be iterated like any other.
  int rows = 0;
  for (const auto& row : listOf(a, "null")) rows += intValue(row);
  EXPECT_EQ(rows, 0);
  // Equal addresses show that the answer's own array comes back, not a copy; the reference is good
  // only as long as the answer lives.
  EXPECT_EQ(&listOf(a["list"]), &a["list"]);
}

TEST(Value, ObjectOfGivesTheObjectOrAnEmptyOne) {
  const Json& a = answer();
  EXPECT_EQ(intValue(objectOf(a, "object"), "a"), 1);
  for (const char* key : {"missing", "null", "list", "int"}) {
    const Json& object = objectOf(a, key);
    EXPECT_TRUE(object.is_object()) << key;
    EXPECT_TRUE(object.empty()) << key;
  }
  // Chained reads through absent levels stay absent.
  EXPECT_EQ(textOf(objectOf(objectOf(a, "missing"), "deeper"), "x"), "");
}

}  // namespace
}  // namespace base
