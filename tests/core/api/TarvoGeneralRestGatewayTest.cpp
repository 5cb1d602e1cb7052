/*
 * Checks the building of signed addresses: a time stamp _t joins the caller's parameters, the
 * sorted pairs form both the query and the signed text, and the md5 of that text with the key goes
 * last as _s. The fixture's clock stands still, so stamp and signature are constants.
 */
#include "core/api/TarvoGeneralRestGateway.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/Clock.h"

#include "support/ManualClockTest.h"

namespace {

// 2023-11-14 22:13:20 UTC, 2023-11-15 06:13:20 in the device's zone.
using TarvoGeneralRestGatewayTest = support::ManualClockTest;

TEST_F(TarvoGeneralRestGatewayTest, SignsSortedParametersWithTimeStampAndKey) {
  Params parameters = {{"b", "中"}, {"a", "x y"}, {"Z", "1"}};
  auto url = TarvoGeneralRestGateway::buildUrlKeyParameters("https://h.test/api", "k3y", parameters);
  ASSERT_TRUE(url);
  // Keys in byte order ("Z" < "_t" < "a"); values percent-encoded in the address and plain in the
  // signature, which is md5("Z=1&_t=2023-11-15 06:13:20&a=x y&b=中k3y").
  EXPECT_EQ(*url,
            "https://h.test/api?Z=1&_t=2023-11-15%2006%3A13%3A20&a=x%20y&b=%E4%B8%AD"
            "&_s=1e016add09a787f468f3ae1d2f8b128f");
  // The stamp is also written into the caller's own map.
  EXPECT_EQ(parameters.at("_t"), "2023-11-15 06:13:20");
}

// A "?" is added when the address has none, and a "&" when a query is there that does not already
// end in a separator.
TEST_F(TarvoGeneralRestGatewayTest, JoinsTheQueryToTheAddressAsItEnds) {
  struct Case {
    const char* address;
    const char* prefix;
  } cases[] = {
      {"https://h.test/api", "https://h.test/api?_t="},
      {"https://h.test/api?", "https://h.test/api?_t="},
      {"https://h.test/api?x=1", "https://h.test/api?x=1&_t="},
      {"https://h.test/api?x=1&", "https://h.test/api?x=1&_t="},
  };
  for (const auto& c : cases) {
    // Made anew for each address, because a map that already holds _t is refused.
    Params parameters;
    auto url = TarvoGeneralRestGateway::buildUrlKeyParameters(c.address, "k", parameters);
    ASSERT_TRUE(url) << c.address;
    EXPECT_TRUE(url->starts_with(c.prefix)) << *url;
  }
}

// Refusal must come before the stamp is written, or a rejected map would be left changed.
TEST_F(TarvoGeneralRestGatewayTest, RefusesSignedParametersAndEmptyKeyWithoutChangingThem) {
  struct Case {
    const char* name;
    Params parameters;
    const char* key;
  } cases[] = {
      {"holds _s", {{"_s", "abc"}}, "k"},
      {"holds _t", {{"_t", "2020-01-01 00:00:00"}}, "k"},
      {"empty key", {{"a", "1"}}, ""},
  };
  for (auto& c : cases) {
    const Params before = c.parameters;
    EXPECT_EQ(TarvoGeneralRestGateway::buildUrlKeyParameters("https://h.test/", c.key, c.parameters),
              std::nullopt)
        << c.name;
    EXPECT_EQ(c.parameters, before) << c.name;
  }
}

// The first call left _t in the map, so the map counts as signed already. A caller who repeats a
// request needs a fresh copy of its parameters.
TEST_F(TarvoGeneralRestGatewayTest, SecondCallWithTheSameParametersGivesNothing) {
  Params parameters = {{"a", "1"}};
  EXPECT_TRUE(TarvoGeneralRestGateway::buildUrlKeyParameters("https://h.test/", "k", parameters));
  EXPECT_EQ(TarvoGeneralRestGateway::buildUrlKeyParameters("https://h.test/", "k", parameters), std::nullopt);
}

}  // namespace
