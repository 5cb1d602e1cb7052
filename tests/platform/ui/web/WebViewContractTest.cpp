#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "platform/ui/web/WebViewFixture.h"

// The delegate contract of the web view, run on the headless engine and, under a display, on the real
// one; the web-flow screens read every result through it.
namespace ui::testing {
namespace {

TEST_F(WebViewContractTest, LoadStartsAfterTheCallSoADelegateSetLaterHearsOfIt) {
  auto late = WebView::create();
  late->loadRequest(requestFor("/page1"));
  late->setDelegate(delegate_);
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"ask /page1 other", "start", "finish"}));
}

TEST_F(WebViewContractTest, RefusedNavigationLoadsNothing) {
  delegate_->decide = [](const URLRequest&) { return false; };
  web_->loadRequest(requestFor("/c"));
  ASSERT_TRUE(waitFor("the delegate to be asked", [&] { return !delegate_->calls.empty(); }));
  base::RunLoop::main().runUntilIdle(2.0);
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"ask /c other"}));
  EXPECT_EQ(hits("/c"), 0);
  EXPECT_FALSE(web_->isLoading());
  EXPECT_FALSE(web_->request());
}

TEST_F(WebViewContractTest, EveryRedirectIsAskedAndTheLastPageIsShownWithItsTitle) {
  web_->loadRequest(requestFor("/a"));
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_EQ(delegate_->calls,
            (std::vector<std::string>{"ask /a other", "start", "ask /b other", "ask /c other", "finish"}));
  // Each hop is a top-level document of its own.
  EXPECT_EQ(delegate_->mainDocuments, (std::vector<std::string>{at("/a"), at("/b"), at("/c")}));
  EXPECT_EQ(delegate_->titleAtFinish, "第三页 & 结果");
  ASSERT_TRUE(web_->request());
  EXPECT_EQ(web_->request()->url().absoluteString(), at("/c"));
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString("document.readyState"), "complete");
}

TEST_F(WebViewContractTest, RefusedRedirectEndsTheLoadWithAFailureAndIsNeverFetched) {
  delegate_->decide = [](const URLRequest& r) { return r.url().path() != "/c"; };
  web_->loadRequest(requestFor("/a"));
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_EQ(delegate_->calls,
            (std::vector<std::string>{"ask /a other", "start", "ask /b other", "ask /c other", "fail 102"}));
  EXPECT_EQ(delegate_->lastError.domain, WebView::kWebKitErrorDomain);
  EXPECT_EQ(hits("/c"), 0);
  EXPECT_FALSE(web_->request());
  EXPECT_FALSE(web_->canGoBack());
}

// A user or password in an address would go as credentials to the host it names ("http://OURS@OTHER/"
// sends OURS to OTHER): such an address is refused before the delegate or the network hears of it.
class CredentialAddressTest : public WebViewContractTest {
 protected:
  void SetUp() override {
    WebViewContractTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    other_.server().Get(".*", [this](const httplib::Request&, httplib::Response& res) {
      ++reached_;
      res.set_content("<title>other</title>", "text/html");
    });
    leak_ = "http://127.0.0.1:" + std::to_string(server_.port()) +
            "@127.0.0.1:" + std::to_string(other_.port()) + "/leak";
    server_.server().Get("/to-leak", [this](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", leak_);
    });
    server_.server().Get("/links", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content("<title>links</title><a id=leak href='" + leak_ + "'>银行</a>", "text/html");
    });
  }

  LoopbackServer other_;
  std::atomic<int> reached_{0};
  std::string leak_;
};

TEST_F(CredentialAddressTest, LoadsAndLinksAreRefusedAndTheirHostHearsNothing) {
  // Loads: nothing starts and no page shows; a page whose base carries them would send them with its
  // own addresses.
  web_->loadRequest(*URLRequest::requestWithURL(leak_));
  web_->loadHTMLStringBaseURL("<img src='leak.png'>", URL::URLWithString(leak_));
  ASSERT_TRUE(waitForRefusedCredentials(2));
  EXPECT_EQ(delegate_->calls, std::vector<std::string>{});
  EXPECT_FALSE(web_->request());

  // A link of the page: the page stays.
  web_->loadRequest(requestFor("/links"));
  ASSERT_TRUE(waitForEnds(1));
  followLink("leak", leak_);
  ASSERT_TRUE(waitForRefusedCredentials(3));
  EXPECT_EQ(web_->request()->url().absoluteString(), at("/links"));
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString("document.title"), "links");
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"ask /links other", "start", "finish"}));
  EXPECT_EQ(reached_, 0) << "the other host heard nothing";
}

TEST_F(CredentialAddressTest, ARedirectIsRefusedAndItsHostHearsNothing) {
  const std::string other = "127.0.0.1:" + std::to_string(other_.port());
  std::vector<std::string> locations{leak_, "//ours@" + other + "/leak"};
  // Forms the real engine reads leniently as carrying a user (the headless one never reads them so).
  if (web_->engine()) {
    locations.push_back("http:\\\\ours:pw@" + other + "/leak");
    locations.push_back("http://ou\trs@" + other + "/leak");
  }
  server_.server().Get(R"(/to-leak/(\d))", [&](const httplib::Request& req, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", locations.at(std::stoul(req.matches[1])));
  });
  for (std::size_t i = 0; i < locations.size(); ++i) {
    SCOPED_TRACE(locations[i]);
    delegate_->calls.clear();
    const std::string path = "/to-leak/" + std::to_string(i);
    web_->loadRequest(requestFor(path));
    ASSERT_TRUE(waitForEnds(static_cast<int>(i) + 1));
    std::vector<std::string> expected{"ask " + path + " other", "start"};
    // The real engine asks about the redirect with the user and password taken out, before its page
    // process sees the Location and refuses the request.
    if (web_->engine()) expected.push_back("ask http://" + other + "/leak other");
    expected.push_back("fail 102");
    EXPECT_EQ(delegate_->calls, expected);
    EXPECT_EQ(delegate_->lastError.domain, WebView::kWebKitErrorDomain);
    EXPECT_TRUE(waitForRefusedCredentials(static_cast<int>(i) + 1));
  }
  EXPECT_EQ(reached_, 0) << "the other host heard nothing";
}

// Each step of a redirect chain is checked: a chain that reaches an address with a user or password at
// its third step ends there, after the steps before it went, and that host hears nothing.
TEST_F(CredentialAddressTest, ARedirectChainIsRefusedAtTheStepThatCarriesAUser) {
  std::atomic<int> steps{0};
  server_.server().Get(R"(/chain/(\d))", [this, &steps](const httplib::Request& req, httplib::Response& res) {
    const int step = std::stoi(req.matches[1]);
    ++steps;
    res.status = step % 2 == 0 ? 302 : 307;
    res.set_header("Location", step < 2 ? "/chain/" + std::to_string(step + 1) : leak_);
  });
  web_->loadRequest(requestFor("/chain/0"));
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_EQ(delegate_->calls.back(), "fail 102");
  EXPECT_EQ(delegate_->lastError.domain, WebView::kWebKitErrorDomain);
  EXPECT_TRUE(waitForRefusedCredentials(1));
  EXPECT_EQ(steps, 3) << "the steps before it went";
  EXPECT_EQ(reached_, 0) << "the other host heard nothing";
}

// Parts of a page (a picture, a script, and one redirected there) whose address carries a user or
// password are never fetched, and the page still shows.
TEST_F(CredentialAddressTest, PartsOfAPageAreNeverFetchedFromTheirHost) {
  server_.server().Get("/parts", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content("<title>parts</title><img src='" + leak_ + ".png'><script src='" + leak_ +
                        ".js'></script><img src='/to-leak'>",
                    "text/html");
  });
  web_->loadRequest(requestFor("/parts"));
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"ask /parts other", "start", "finish"}));
  EXPECT_EQ(delegate_->titleAtFinish, "parts");
  // The headless engine fetches no parts of a page at all.
  if (web_->engine()) {
    EXPECT_TRUE(waitForRefusedCredentials(3));
  }
  EXPECT_EQ(reached_, 0) << "the other host heard nothing";
}

TEST_F(WebViewContractTest, ReadyStateIsLoadingUntilThePageHasLoaded) {
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString("document.readyState"), "");
  web_->loadRequest(requestFor("/page1"));
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_EQ(delegate_->readyStateAtStart, "loading");
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString("document.readyState;"), "complete");
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString("document.title"), "page 1");
}

TEST_F(WebViewContractTest, UnreachableAddressFailsWithTheTransportError) {
  std::string closed;
  {
    LoopbackServer gone;
    closed = gone.address();
  }
  web_->loadRequest(*URLRequest::requestWithURLCachePolicyTimeoutInterval(
      closed + "/x", URLRequest::CachePolicy::reloadIgnoringLocalCacheData, kEngineWait));
  ASSERT_TRUE(waitForEnds(1));
  ASSERT_EQ(delegate_->calls.size(), 3u);
  EXPECT_EQ(delegate_->calls[1], "start");
  EXPECT_EQ(delegate_->lastError.code, net::kCannotConnect);
  EXPECT_EQ(delegate_->lastError.localizedDescription, "未能连接到服务器。");
  EXPECT_FALSE(web_->isLoading());
}

TEST_F(WebViewContractTest, GoBackAsksTheDelegateAndShowsThePreviousPageFromTheCache) {
  web_->loadRequest(requestFor("/page1"));
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_FALSE(web_->canGoBack());
  web_->navigateTo("/page2");
  ASSERT_TRUE(waitForEnds(2));
  EXPECT_TRUE(web_->canGoBack());
  delegate_->calls.clear();
  web_->goBack();
  ASSERT_TRUE(waitForEnds(3));
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"ask /page1 back", "start", "finish"}));
  EXPECT_EQ(delegate_->titleAtFinish, "page 1");
  EXPECT_EQ(hits("/page1"), 1);
  EXPECT_FALSE(web_->canGoBack());
  EXPECT_TRUE(web_->canGoForward());
}

TEST_F(WebViewContractTest, LinkToANewPageDropsTheForwardHistory) {
  web_->loadRequest(requestFor("/page1"));
  ASSERT_TRUE(waitForEnds(1));
  web_->navigateTo(at("/page2"));
  ASSERT_TRUE(waitForEnds(2));
  web_->goBack();
  ASSERT_TRUE(waitForEnds(3));
  web_->navigateTo("page3");
  ASSERT_TRUE(waitForEnds(4));
  EXPECT_FALSE(web_->canGoForward());
  EXPECT_EQ(web_->request()->url().absoluteString(), at("/page3"));
}

TEST_F(WebViewContractTest, RequestThatIgnoresTheCacheAlwaysAsksTheServer) {
  web_->loadRequest(requestFor("/cached"));
  ASSERT_TRUE(waitForEnds(1));
  const int first = hits("/cached");
  web_->loadRequest(requestFor("/cached", URLRequest::CachePolicy::reloadIgnoringLocalCacheData));
  ASSERT_TRUE(waitForEnds(2));
  EXPECT_EQ(hits("/cached"), first + 1);
  URLCache::shared().removeAllCachedResponses();
  web_->loadRequest(requestFor("/cached"));
  ASSERT_TRUE(waitForEnds(3));
  EXPECT_EQ(hits("/cached"), first + 2) << "an emptied cache answers nothing";
}

TEST_F(WebViewContractTest, TelephoneAddressGoesToTheApplicationAndThePageStays) {
  web_->loadRequest(*URLRequest::requestWithURL("tel:4008001234"));
  base::RunLoop::main().runUntilIdle(2.0);
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"ask tel:4008001234 other"}));
  EXPECT_EQ(Application::shared().openedURLs(), (std::vector<std::string>{"tel:4008001234"}));
}

TEST_F(WebViewContractTest, StopLoadingCancelsTheLoadInFlight) {
  web_->loadRequest(requestFor("/slow"));
  ASSERT_TRUE(waitFor("the server to be asked for /slow", [&] { return server_.waitingAtGate() == 1; }));
  web_->stopLoading();
  EXPECT_FALSE(web_->isLoading());
  EXPECT_EQ(delegate_->ended, 0);
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_EQ(delegate_->calls.back(), "fail -999");
  EXPECT_TRUE(delegate_->lastError.isCancelled());
}

TEST_F(WebViewContractTest, NewPageInterruptsTheLoadInFlight) {
  web_->loadRequest(requestFor("/slow"));
  // The real engine's word that the load started may come after its request reached the server.
  ASSERT_TRUE(waitFor("the server to be asked for /slow and the load to start", [&] {
    const auto& calls = delegate_->calls;
    return server_.waitingAtGate() == 1 && std::find(calls.begin(), calls.end(), "start") != calls.end();
  }));
  web_->loadRequest(requestFor("/page1"));
  ASSERT_TRUE(waitForEnds(2));
  // The real engine tells of the interrupted load's end before it asks about the new page; the headless
  // one asks first. Either way the old load ends cancelled and the new one finishes.
  const auto& calls = delegate_->calls;
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 2),
            (std::vector<std::string>{"ask /slow other", "start"}));
  EXPECT_TRUE((calls[2] == "ask /page1 other" && calls[3] == "fail -999") ||
              (calls[2] == "fail -999" && calls[3] == "ask /page1 other"));
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 4, calls.end()),
            (std::vector<std::string>{"start", "finish"}));
  EXPECT_EQ(delegate_->titleAtFinish, "page 1");
}

TEST_F(WebViewContractTest, CharsetNamedByAMetaMarkIsFoundWithoutAHeader) {
  server_.server().Get("/meta", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string("<META name=x CHARSET = 'GBK'><title>\xC7\xE0\xE1\xB0</title>"), "text/html");
  });
  web_->loadRequest(requestFor("/meta"));
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_EQ(delegate_->titleAtFinish, "青岚");
}

TEST_F(WebViewContractTest, PageInGBKIsReadAsText) {
  server_.server().Get("/gbk", [](const httplib::Request&, httplib::Response& res) {
    // "<title>青岚</title>" in GBK.
    res.set_content(std::string("<title>\xC7\xE0\xE1\xB0</title>"), "text/html; charset=GBK");
  });
  web_->loadRequest(requestFor("/gbk"));
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_EQ(delegate_->titleAtFinish, "青岚");
}

}  // namespace
}  // namespace ui::testing
