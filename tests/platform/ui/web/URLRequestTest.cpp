/*
 * Checks how addresses are split, refused and resolved, and when URLCache lets a stored answer
 * serve a request. The cache tests store an answer, move a manual clock and ask again under some
 * policy, so lifetimes pass without waiting. Cache and clock are shared by the whole process, so
 * the fixture empties the one and replaces the other around each test.
 */
#include "platform/ui/web/URLRequest.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/ui/web/URLCache.h"

namespace ui {
namespace {

// The text must come back unchanged, capitals included, while the parts are taken out of it. A
// user name is left out of the host and so are the brackets of an IPv6 address: "user@[::1]:81"
// gives host "::1" and port 81. Without "//" there is no host and the rest is the path, as in
// "about:blank".
TEST(URL, SplitsAddressesIntoTheirParts) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* host;
    // Empty when the address names no port; no default for the scheme is filled in.
    std::optional<int> port;
    const char* path;
    const char* query;
    const char* fragment;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080/BaseController/phoneErrorInfo?code=000&msg=ok", "http", "127.0.0.1", 8080,
       "/BaseController/phoneErrorInfo", "code=000&msg=ok", ""},
      {"HTTPS://Example.COM/a#top", "https", "Example.COM", std::nullopt, "/a", "", "top"},
      {"tel:4008001234", "tel", "", std::nullopt, "4008001234", "", ""},
      {"zuvodozude://quendaldaiios$$ABC", "zuvodozude", "quendaldaiios$$ABC", std::nullopt, "", "", ""},
      {"http://user@[::1]:81/x?y", "http", "::1", 81, "/x", "y", ""},
      {"about:blank", "about", "", std::nullopt, "blank", "", ""},
  };
  for (const auto& c : cases) {
    auto url = URL::URLWithString(c.text);
    // Ends the test here, since the checks below dereference the result.
    ASSERT_TRUE(url) << c.text;
    EXPECT_EQ(url->absoluteString(), c.text);
    EXPECT_EQ(url->scheme(), c.scheme) << c.text;
    EXPECT_EQ(url->host(), c.host) << c.text;
    EXPECT_EQ(url->port(), c.port) << c.text;
    EXPECT_EQ(url->path(), c.path) << c.text;
    EXPECT_EQ(url->query(), c.query) << c.text;
    EXPECT_EQ(url->fragment(), c.fragment) << c.text;
  }
}

TEST(URL, VeryLongLinksSplitInOnePass) {
  const std::string filler(30'000, 'a');
  const auto link = URL::URLWithString("zuvodozude://open?id=" + filler + "#" + filler);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->host(), "open");
  EXPECT_EQ(link->query(), "id=" + filler);
  EXPECT_EQ(link->fragment(), filler);
  const auto path = URL::URLWithString("http://h/" + std::string(30'000, '/'));
  ASSERT_TRUE(path);
  // The slash after the host belongs to the path, hence 30,000 + 1.
  EXPECT_EQ(path->path().size(), 30'001u);
  // Nothing stands before the first colon, so there is no scheme. The next text has a port far too
  // long for an integer, which must be refused without overflowing or throwing.
  EXPECT_FALSE(URL::URLWithString(std::string(30'000, ':')));
  EXPECT_FALSE(URL::URLWithString("http://h:" + std::string(30'000, '9') + "/"));
}

// In order: empty, no scheme twice, a port above 65535, a scheme that starts with a digit, and a
// space in the host.
TEST(URL, RefusesTextsThatAreNoAbsoluteAddress) {
  for (const char* text :
       {"", "/relative/path", "no scheme", "http://host:99999/", "1http://x", "http://a b/"}) {
    EXPECT_FALSE(URL::URLWithString(text)) << text;
  }
}

// A leading slash replaces the whole path, while a plain name replaces only what follows the last
// slash. "../account/" climbs one level further, from /front/invest/ to /front/. The base's query
// x=1 is never carried over.
TEST(URL, ResolvesReferencesAsAPageOrLocationFieldWould) {
  auto base = *URL::URLWithString("http://127.0.0.1:9000/front/invest/confirm?x=1");
  struct Case {
    const char* reference;
    const char* want;
  };
  const Case cases[] = {
      {"/app/result", "http://127.0.0.1:9000/app/result"},
      {"next?y=2", "http://127.0.0.1:9000/front/invest/next?y=2"},
      {"../account/", "http://127.0.0.1:9000/front/account/"},
      {"https://other.example/z", "https://other.example/z"},
  };
  for (const auto& c : cases) {
    auto url = URL::URLWithStringRelativeToURL(c.reference, base);
    ASSERT_TRUE(url) << c.reference;
    EXPECT_EQ(url->absoluteString(), c.want) << c.reference;
  }
}

TEST(URL, StringWithoutFragmentDropsOnlyTheFragment) {
  EXPECT_EQ(URL::URLWithString("http://h/p?q#f")->stringWithoutFragment(), "http://h/p?q");
  EXPECT_EQ(URL::URLWithString("http://h/p#")->stringWithoutFragment(), "http://h/p");
  EXPECT_EQ(URL::URLWithString("http://h/p")->stringWithoutFragment(), "http://h/p");
}

class URLCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Time stands at 1000 until a test moves it through clock_.
    clock_ = std::make_shared<base::ManualClock>(1000.0);
    base::Clock::install(clock_);
    URLCache::shared().removeAllCachedResponses();
  }
  void TearDown() override {
    URLCache::shared().removeAllCachedResponses();
    base::Clock::install(nullptr);
  }
  // Each request has the same address, so within a test only the policy differs. The result is
  // dereferenced unchecked, so the address must stay one that parses.
  URLRequest request(URLRequest::CachePolicy policy) {
    return *URLRequest::requestWithURLCachePolicyTimeoutInterval("http://h/page#part", policy, 10);
  }
  std::shared_ptr<base::ManualClock> clock_;
};

TEST_F(URLCacheTest, PolicyDecidesWhetherAStoredAnswerMayServe) {
  using P = URLRequest::CachePolicy;
  // Stored at 1000 with 60 seconds to live, so it is fresh until about 1060.
  URLCache::shared().storeResponseForRequest(200, {{"cache-control", "max-age=60"}}, "<html>",
                                             request(P::useProtocolCachePolicy));
  EXPECT_TRUE(URLCache::shared().cachedResponseForRequest(request(P::useProtocolCachePolicy)));
  EXPECT_TRUE(URLCache::shared().cachedResponseForRequest(request(P::returnCacheDataElseLoad)));
  // Refused although the answer is still fresh: this policy does not look at age at all.
  EXPECT_FALSE(URLCache::shared().cachedResponseForRequest(request(P::reloadIgnoringLocalCacheData)));
  // 61 seconds after storing, one past the lifetime.
  clock_->set(1061);
  // Stale now: only the policies that take any cached data still use it.
  EXPECT_FALSE(URLCache::shared().cachedResponseForRequest(request(P::useProtocolCachePolicy)));
  EXPECT_TRUE(URLCache::shared().cachedResponseForRequest(request(P::returnCacheDataDontLoad)));
  URLCache::shared().removeAllCachedResponses();
  EXPECT_FALSE(URLCache::shared().cachedResponseForRequest(request(P::returnCacheDataDontLoad)));
}

// The directive's name matches in any case and with spaces around "=". A value that is no number
// is passed over: "max-age=x, max-age=30" lives 30 seconds, so it still serves at 29. With no
// number at all, the answer is stale from the start.
TEST_F(URLCacheTest, LifetimeIsReadByAPlainScanAndCapped) {
  using P = URLRequest::CachePolicy;
  struct Case {
    std::string control;
    double aliveAfter;  // seconds after storing at which the answer still serves
    bool served;
  } cases[] = {
      {"public, Max-Age = 60", 59, true},
      {"public, max-age=60", 61, false},
      {"max-age=x, max-age=30", 29, true},
      {"max-age=", 0, false},
      {std::string(30'000, ' ') + "max-age" + std::string(30'000, ' '), 0, false},
      // Far more digits than a double holds: ten years at most, and no failure.
      {"max-age=" + std::string(400, '9'), 9 * 365 * 86400.0, true},
      {"max-age=" + std::string(400, '9'), 11 * 365 * 86400.0, false},
  };
  for (const auto& c : cases) {
    // The case before left the clock later, and the lifetime counts from the moment of storing, so
    // time goes back to 1000 first.
    clock_->set(1000);
    URLCache::shared().removeAllCachedResponses();
    URLCache::shared().storeResponseForRequest(200, {{"cache-control", c.control}}, "<html>",
                                               request(P::useProtocolCachePolicy));
    clock_->set(1000 + c.aliveAfter);
    EXPECT_EQ(URLCache::shared().cachedResponseForRequest(request(P::useProtocolCachePolicy)).has_value(),
              c.served)
        << c.control.substr(0, 40);
  }
}

TEST_F(URLCacheTest, KeepsOnlySuccessfulAnswersThatAllowStoring) {
  using P = URLRequest::CachePolicy;
  URLCache::shared().storeResponseForRequest(404, {}, "missing", request(P::useProtocolCachePolicy));
  URLCache::shared().storeResponseForRequest(200, {{"cache-control", "no-store"}}, "secret",
                                             request(P::useProtocolCachePolicy));
  // Checked after both attempts: neither the 404 nor the "no-store" answer was kept.
  EXPECT_EQ(URLCache::shared().count(), 0u);
  URLCache::shared().storeResponseForRequest(200, {}, "page", request(P::useProtocolCachePolicy));
  // Being stored and being served are separate: the answer is counted here, yet the default policy
  // below does not get it.
  EXPECT_EQ(URLCache::shared().count(), 1u);
  // An answer that named no lifetime must be asked again under the default policy.
  EXPECT_FALSE(URLCache::shared().cachedResponseForRequest(request(P::useProtocolCachePolicy)));
}

}  // namespace
}  // namespace ui
