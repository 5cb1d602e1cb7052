/*
 * Checks how the page holds back https navigations and how it recognises a result address. The
 * first https navigation is refused and kept as originRequest while a probe connects to its
 * server. A response sets authed and lets the kept request load, and later https pages then go
 * ahead without a probe. One test answers the probe by hand, another lets a real connection fail,
 * and the last treats isResultSignal as a plain function of the address.
 */
#include "account/EscrowWebPage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/AllBankController.h"
#include "account/MoneyFixture.h"

namespace {

// The automatic-bidding page with its connection held in the test's hand: the loopback server speaks no
// TLS, so no real connection to an https page can answer.
class HeldProbePage : public AllBankController {
 public:
  std::vector<std::string> probes;
  // The https navigations the page let go ahead.
  std::vector<std::string> allowed;

  // The base class decides and its answer is returned unchanged, so recording does not alter the
  // page. Only https addresses are noted, which keeps an http first page out of the list.
  bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView, const ui::URLRequest& request,
                                                       ui::WebViewNavigationType type) override {
    const bool goes =
        AllBankController::webViewShouldStartLoadWithRequestNavigationType(webView, request, type);
    if (goes && request.url().scheme() == "https") allowed.push_back(request.url().absoluteString());
    return goes;
  }

 protected:
  // The base version is not called, so no connection is opened and the page stays held until the
  // test itself calls connectionDidReceiveResponse.
  void startProbe(const ui::URLRequest& request) override {
    probes.push_back(request.url().absoluteString());
  }
};

class EscrowWebPageTest : public account_test::MoneyFixture {
 protected:
  std::string secure(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(server_->port()) + path;
  }

  std::string shownAddress(const EscrowWebPage& page) const {
    auto request = page.webView()->request();
    return request ? request->url().absoluteString() : std::string();
  }
};

TEST_F(EscrowWebPageTest, HttpsPageIsHeldBackUntilItsConnectionAnswersThenEveryPageLoadsDirectly) {
  auto page = presentLoaded<HeldProbePage>(std::make_shared<HeldProbePage>());
  const std::string first = shownAddress(*page);
  EXPECT_FALSE(page->authed());

  page->webView()->navigateTo(secure("/front/a"));
  driver().runUntilIdle();
  EXPECT_EQ(page->probes, std::vector<std::string>{secure("/front/a")});
  ASSERT_TRUE(page->originRequest().has_value());
  EXPECT_EQ(page->originRequest()->url().absoluteString(), secure("/front/a"));
  EXPECT_EQ(shownAddress(*page), first) << "held back";

  EXPECT_TRUE(page->allowed.empty()) << "held back";

  // The held page now goes to its server (which, speaking no TLS, cannot show it).
  page->connectionDidReceiveResponse();
  // Read before the loop runs again: the response itself opens the gate, not the page load that
  // follows it.
  EXPECT_TRUE(page->authed());
  driver().runUntilIdle();
  EXPECT_EQ(page->allowed, std::vector<std::string>{secure("/front/a")});

  page->webView()->navigateTo(secure("/front/b"));
  driver().runUntilIdle();
  EXPECT_EQ(page->allowed, (std::vector<std::string>{secure("/front/a"), secure("/front/b")}));
  EXPECT_EQ(page->probes.size(), 1u) << "a later https page loads without a connection of its own";
}

TEST_F(EscrowWebPageTest, ConnectionThatFailsLeavesThePageWhereItWas) {
  auto page = presentLoaded<AllBankController>(AllBankController::create());
  const std::string first = shownAddress(*page);
  page->webView()->navigateTo(secure("/front/x"));
  ASSERT_TRUE(runUntil([&] { return page->originRequest().has_value(); }));
  EXPECT_TRUE(page->isProbing());
  // The connection fails: no TLS on the loopback.
  ASSERT_TRUE(runUntil([&] { return !page->isProbing(); }, 30));
  driver().runUntilIdle();
  // A failed probe must leave the gate shut: authed stays false, the held address is never shown
  // and no result is reported.
  EXPECT_FALSE(page->authed());
  EXPECT_EQ(shownAddress(*page), first);
  EXPECT_FALSE(page->result().has_value());
}

TEST_F(EscrowWebPageTest, ResultSignalIsOnlyTheResultPathRightBehindTheApiBase) {
  const std::string base = server_->baseAddress();
  struct Case {
    std::string address;
    bool signal;
  };
  // The order of the query parameters does not matter. Each false case breaks one condition: an
  // extra path segment, another host on the same port, no query at all, and https in place of the
  // base's scheme.
  const Case cases[] = {
      {base + "/BaseController/phoneErrorInfo?code=000&msg=ok", true},
      {base + "/BaseController/phoneErrorInfo?msg=x&code=000", true},
      {base + "/front/BaseController/phoneErrorInfo?code=000", false},
      {"http://127.0.0.2:" + std::to_string(server_->port()) + "/BaseController/phoneErrorInfo?code=000",
       false},
      {base + "/BaseController/phoneErrorInfo", false},
      {secure("/BaseController/phoneErrorInfo?code=000"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(EscrowWebPage::isResultSignal(c.address), c.signal) << c.address;
}

}  // namespace
