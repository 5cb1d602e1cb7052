#include "platform/ui/WebView.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>

#include "ControllerTestSupport.h"
#include "platform/net/LoopbackServer.h"
#include "platform/ui/URLCache.h"

namespace ui::testing {
namespace {

const char* typeName(WebViewNavigationType type) {
  switch (type) {
    case WebViewNavigationType::linkClicked:
      return "link";
    case WebViewNavigationType::backForward:
      return "back";
    case WebViewNavigationType::reload:
      return "reload";
    case WebViewNavigationType::other:
      return "other";
    default:
      return "form";
  }
}

// Records every delegate call as text; `decide` answers the navigation questions.
class WebRecorder : public WebViewDelegate {
 public:
  explicit WebRecorder(std::string prefix) : prefix_(std::move(prefix)) {}

  bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const URLRequest& request,
                                                       WebViewNavigationType type) override {
    std::string address = request.url().absoluteString();
    if (address.starts_with(prefix_)) address = address.substr(prefix_.size());
    calls.push_back(std::string("ask ") + address + " " + typeName(type));
    mainDocuments.push_back(request.mainDocumentURL().absoluteString());
    return decide ? decide(request) : true;
  }
  void webViewDidStartLoad(WebView& web) override {
    calls.push_back("start");
    readyStateAtStart = web.stringByEvaluatingJavaScriptFromString("document.readyState");
  }
  void webViewDidFinishLoad(WebView& web) override {
    calls.push_back("finish");
    ++ended;
    titleAtFinish = web.stringByEvaluatingJavaScriptFromString("document.title");
  }
  void webViewDidFailLoadWithError(WebView&, const net::HttpError& error) override {
    calls.push_back("fail " + std::to_string(error.code));
    lastError = error;
    ++ended;
  }

  std::function<bool(const URLRequest&)> decide;
  std::vector<std::string> calls;
  std::vector<std::string> mainDocuments;
  std::string readyStateAtStart;
  std::string titleAtFinish;
  net::HttpError lastError;
  int ended = 0;

 private:
  std::string prefix_;
};

class WebViewTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    URLCache::shared().removeAllCachedResponses();
    auto& s = server_.server();
    s.Get("/a", [this](const httplib::Request&, httplib::Response& res) {
      count("/a");
      res.status = 302;
      res.set_header("Location", "/b");
    });
    s.Get("/b", [this](const httplib::Request&, httplib::Response& res) {
      count("/b");
      res.status = 302;
      res.set_header("Location", server_.address() + "/c");
    });
    s.Get("/c", [this](const httplib::Request&, httplib::Response& res) {
      count("/c");
      res.set_content("<html><head><TITLE>\n  第三页 &amp; 结果\n</TITLE></head><body>ok</body></html>",
                      "text/html; charset=utf-8");
    });
    s.Get(R"(/page(\d))", [this](const httplib::Request& req, httplib::Response& res) {
      count(req.path);
      res.set_content("<title>page " + std::string(req.matches[1]) + "</title>", "text/html");
    });
    s.Get("/cached", [this](const httplib::Request&, httplib::Response& res) {
      count("/cached");
      res.set_header("Cache-Control", "max-age=60");
      res.set_content("<title>cached</title>", "text/html");
    });
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      count("/slow");
      server_.waitAtGate();
      res.set_content("<title>slow</title>", "text/html");
    });
    web_ = WebView::create(Rect(0, 0, 320, 504));
    delegate_ = std::make_shared<WebRecorder>(server_.address());
    web_->setDelegate(delegate_);
  }
  void TearDown() override {
    server_.openGate();
    web_.reset();
    URLCache::shared().removeAllCachedResponses();
    ControllerTest::TearDown();
  }

  void count(const std::string& path) {
    std::lock_guard lock(mutex_);
    ++hits_[path];
  }
  int hits(const std::string& path) {
    std::lock_guard lock(mutex_);
    return hits_[path];
  }
  std::string at(const std::string& path) { return server_.address() + path; }
  URLRequest requestFor(const std::string& path,
                        URLRequest::CachePolicy policy = URLRequest::CachePolicy::useProtocolCachePolicy) {
    return *URLRequest::requestWithURLCachePolicyTimeoutInterval(at(path), policy, 10);
  }
  // Runs the loop until `count` loads ended (finished or failed).
  bool waitForEnds(int count) {
    return base::RunLoop::main().runUntil([&] { return delegate_->ended >= count; }, 10.0);
  }

  LoopbackServer server_;
  std::mutex mutex_;
  std::map<std::string, int> hits_;
  std::shared_ptr<WebView> web_;
  std::shared_ptr<WebRecorder> delegate_;
};

TEST_F(WebViewTest, LoadStartsAfterTheCallSoADelegateSetLaterHearsOfIt) {
  auto late = WebView::create();
  late->loadRequest(requestFor("/page1"));
  late->setDelegate(delegate_);
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"ask /page1 other", "start", "finish"}));
}

TEST_F(WebViewTest, RefusedNavigationLoadsNothing) {
  delegate_->decide = [](const URLRequest&) { return false; };
  web_->loadRequest(requestFor("/c"));
  base::RunLoop::main().runUntilIdle(2.0);
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"ask /c other"}));
  EXPECT_EQ(hits("/c"), 0);
  EXPECT_FALSE(web_->isLoading());
  EXPECT_FALSE(web_->request());
}

TEST_F(WebViewTest, EveryRedirectIsAskedAndTheLastPageIsShownWithItsTitle) {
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

TEST_F(WebViewTest, RefusedRedirectEndsTheLoadWithAFailureAndIsNeverFetched) {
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

TEST_F(WebViewTest, ReadyStateIsLoadingUntilThePageHasLoaded) {
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString("document.readyState"), "");
  web_->loadRequest(requestFor("/page1"));
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_EQ(delegate_->readyStateAtStart, "loading");
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString("document.readyState;"), "complete");
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString("document.title"), "page 1");
}

TEST_F(WebViewTest, UnreachableAddressFailsWithTheTransportError) {
  std::string closed;
  {
    LoopbackServer gone;
    closed = gone.address();
  }
  web_->loadRequest(*URLRequest::requestWithURLCachePolicyTimeoutInterval(
      closed + "/x", URLRequest::CachePolicy::reloadIgnoringLocalCacheData, 10));
  ASSERT_TRUE(waitForEnds(1));
  ASSERT_EQ(delegate_->calls.size(), 3u);
  EXPECT_EQ(delegate_->calls[1], "start");
  EXPECT_EQ(delegate_->lastError.code, net::kCannotConnect);
  EXPECT_EQ(delegate_->lastError.localizedDescription, "未能连接到服务器。");
  EXPECT_FALSE(web_->isLoading());
}

TEST_F(WebViewTest, GoBackAsksTheDelegateAndShowsThePreviousPageFromTheCache) {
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

TEST_F(WebViewTest, LinkToANewPageDropsTheForwardHistory) {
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

TEST_F(WebViewTest, RequestThatIgnoresTheCacheAlwaysAsksTheServer) {
  web_->loadRequest(requestFor("/cached"));
  ASSERT_TRUE(waitForEnds(1));
  web_->loadRequest(requestFor("/cached"));
  ASSERT_TRUE(waitForEnds(2));
  EXPECT_EQ(hits("/cached"), 1);
  web_->loadRequest(requestFor("/cached", URLRequest::CachePolicy::reloadIgnoringLocalCacheData));
  ASSERT_TRUE(waitForEnds(3));
  EXPECT_EQ(hits("/cached"), 2);
  URLCache::shared().removeAllCachedResponses();
  web_->loadRequest(requestFor("/cached"));
  ASSERT_TRUE(waitForEnds(4));
  EXPECT_EQ(hits("/cached"), 3);
}

TEST_F(WebViewTest, TelephoneAddressGoesToTheApplicationAndThePageStays) {
  web_->loadRequest(*URLRequest::requestWithURL("tel:4008001234"));
  base::RunLoop::main().runUntilIdle(2.0);
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"ask tel:4008001234 other"}));
  EXPECT_EQ(Application::shared().openedURLs(), (std::vector<std::string>{"tel:4008001234"}));
}

TEST_F(WebViewTest, StopLoadingCancelsTheLoadInFlight) {
  web_->loadRequest(requestFor("/slow"));
  ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return server_.waitingAtGate() == 1; }, 10.0));
  web_->stopLoading();
  EXPECT_FALSE(web_->isLoading());
  EXPECT_EQ(delegate_->ended, 0);
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_EQ(delegate_->calls.back(), "fail -999");
  EXPECT_TRUE(delegate_->lastError.isCancelled());
}

TEST_F(WebViewTest, NewPageInterruptsTheLoadInFlight) {
  web_->loadRequest(requestFor("/slow"));
  ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return server_.waitingAtGate() == 1; }, 10.0));
  web_->loadRequest(requestFor("/page1"));
  ASSERT_TRUE(waitForEnds(2));
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"ask /slow other", "start", "ask /page1 other",
                                                        "fail -999", "start", "finish"}));
  EXPECT_EQ(delegate_->titleAtFinish, "page 1");
}

TEST_F(WebViewTest, HtmlStringLoadsWithoutTheNetworkAndAnswersScripts) {
  web_->loadHTMLStringBaseURL("<p>无</p><title>会员协议</title>", std::nullopt);
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"ask about:blank other", "start", "finish"}));
  EXPECT_EQ(delegate_->titleAtFinish, "会员协议");
  EXPECT_EQ(web_->html(), "<p>无</p><title>会员协议</title>");

  const std::string injected = "window.addEventListener('load', function() {}, false);";
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString(injected), "");
  WebView::setScriptAnswer(injected, "done");
  WebView::setScriptAnswer("document.readyState", "interactive");
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString(injected), "done");
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString("document.readyState"), "interactive");
  EXPECT_EQ(web_->evaluatedScripts().back(), "document.readyState");
}

TEST_F(WebViewTest, FrameLoadIsAskedWithThePageAsMainDocumentAndLeavesThePage) {
  web_->loadRequest(requestFor("/page1"));
  ASSERT_TRUE(waitForEnds(1));
  delegate_->calls.clear();
  delegate_->mainDocuments.clear();
  web_->loadFrame("/page2");
  ASSERT_TRUE(waitForEnds(2));
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"ask /page2 other", "start", "finish"}));
  EXPECT_EQ(delegate_->mainDocuments, (std::vector<std::string>{at("/page1")}));
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString("document.title"), "page 1");
  EXPECT_FALSE(web_->canGoBack());
}

TEST_F(WebViewTest, TitlesAreFoundByPlainScansOfAnyLength) {
  const std::string long30k(30'000, 'x');
  struct Case {
    const char* name;
    std::string html;
    std::string title;
  } cases[] = {
      {"30 KB title", "<title>" + long30k + "</title>", long30k},
      {"names in any case, blanks before the closing mark", "<TITLE lang=zh>A \n B</Title  >", "A B"},
      {"the first closing mark ends it", "<title>one</title><title>two</title>", "one"},
      {"a closing mark that does not close", "<title>a</title x>b</title>", "a</title x>b"},
      {"never closed", "<title>" + std::string(30'000, '<') + "</titl", ""},
      {"many openings, no closing",
       [] {
         std::string html;
         for (int i = 0; i < 5'000; ++i) html += "<title>";
         return html;
       }(),
       ""},
  };
  int ends = 0;
  for (const auto& c : cases) {
    web_->loadHTMLStringBaseURL(c.html, std::nullopt);
    ASSERT_TRUE(waitForEnds(++ends)) << c.name;
    EXPECT_EQ(delegate_->titleAtFinish, c.title) << c.name;
  }
}

TEST_F(WebViewTest, RedirectToAVeryLongAddressIsAskedAndFollowed) {
  const std::string query(40'000, 'q');
  server_.server().Get("/far", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", "/c?" + query);
  });
  std::string asked;
  delegate_->decide = [&](const URLRequest& r) {
    if (r.url().path() == "/c") asked = r.url().query();
    return true;
  };
  web_->loadRequest(requestFor("/far"));
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_EQ(asked, query);
  // The server may refuse an address that long; either way the load has ended.
  EXPECT_FALSE(web_->isLoading());
}

TEST_F(WebViewTest, CharsetNamedByAMetaMarkIsFoundWithoutAHeader) {
  server_.server().Get("/meta", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string("<META name=x CHARSET = 'GBK'><title>\xC7\xE0\xE1\xB0</title>"), "text/html");
  });
  web_->loadRequest(requestFor("/meta"));
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_EQ(delegate_->titleAtFinish, "青岚");
}

TEST_F(WebViewTest, PageInGBKIsReadAsText) {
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
