/*
 * Runs the headless web view against the fixture's loopback server and checks website-data
 * clearing, the page cache, HTML strings, scripts, frame loads, title scanning and a redirect. A
 * test starts a load, runs the main loop until the recording delegate has counted enough ended
 * loads, and then looks at the recorded calls or the server's hits. The count of ended loads adds
 * up over a test, so a second load waits for 2. Server handlers run on other threads than the
 * test, so the hits and cookies they note are guarded by the fixture's mutex.
 */
#include "platform/ui/web/WebView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/web/WebViewFixture.h"

namespace ui::testing {

// This program's web views are the headless ones.
bool useEngineUnderTest(std::string&) {
  // No engine has to be started, so the reason stays unset and SetUp goes on.
  return true;
}
void leaveEngineUnderTest() {}

namespace {

// A page's server that starts a session with a cookie and keeps the cookies each later request brought.
class WebsiteDataTest : public WebViewTest {
 protected:
  void SetUp() override {
    WebViewTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // asked for here before the routes are added.
    if (IsSkipped() || HasFatalFailure()) return;
    auto& s = server_.server();
    s.Get("/session", [this](const httplib::Request& req, httplib::Response& res) {
      count("/session");
      // The user parameter becomes the cookie's value: /session?user=10086 sets sid=10086, which
      // tells the sessions apart later.
      res.set_header("Set-Cookie", "sid=" + req.get_param_value("user") + "; Path=/; HttpOnly");
      res.set_header("Cache-Control", "max-age=600");
      res.set_content("<title>session</title>", "text/html");
    });
    s.Get("/later", [this](const httplib::Request& req, httplib::Response& res) {
      count("/later");
      {
        // count() locks the same non-recursive mutex and has released it by now; calling it inside
        // this block would deadlock.
        std::lock_guard lock(mutex_);
        // A request without the header adds an entry too, so the entries follow the /later
        // requests one to one.
        brought_.push_back(req.get_header_value("Cookie"));
      }
      res.set_content("<title>later</title>", "text/html");
    });
  }
  void TearDown() override {
    // The clearer belongs to the class, not to a view, and a test's clearer captures locals by
    // reference. Left in place, it would be called by a later test after those locals are gone.
    WebView::setWebsiteDataClearer({});
    WebViewTest::TearDown();
  }
  std::vector<std::string> brought() {
    std::lock_guard lock(mutex_);
    return brought_;
  }
  std::vector<std::string> brought_;
};

TEST_F(WebsiteDataTest, APagesCookieGoesWithEveryLaterPageOfAnyViewUntilTheDataIsCleared) {
  web_->loadRequest(requestFor("/session?user=10086"));
  ASSERT_TRUE(waitForEnds(1));
  web_->loadRequest(requestFor("/later"));
  ASSERT_TRUE(waitForEnds(2));
  // This view has no delegate, so its loads are missing from the count of ended loads; the test
  // watches the server's hits for them instead.
  auto other = WebView::create(Rect(0, 0, 320, 504));
  other->loadRequest(requestFor("/later"));
  ASSERT_TRUE(waitFor("the other view's page", [&] { return hits("/later") == 2; }));
  EXPECT_EQ(brought(), (std::vector<std::string>{"sid=10086", "sid=10086"}));

  bool cleared = false;
  WebView::clearWebsiteData([&](bool) { cleared = true; });
  EXPECT_FALSE(cleared) << "said on the main loop, never inside the call";
  EXPECT_EQ(URLCache::shared().count(), 0u) << "the pages' cache goes with it";
  ASSERT_TRUE(waitFor("the clearing", [&] { return cleared; }));
  web_->loadRequest(requestFor("/later"));
  ASSERT_TRUE(waitForEnds(3));
  other->loadRequest(requestFor("/session?user=10087"));
  ASSERT_TRUE(waitFor("the other view's session", [&] { return hits("/session") == 2; }));
  EXPECT_EQ(brought().back(), "") << "nothing of the last session";
}

// The real engine removes its data at its own pace: a page asked for meanwhile, of any kind, waits for it,
// so that it never starts with what was being removed.
TEST_F(WebsiteDataTest, APageAskedForWhileTheDataIsRemovedWaitsUntilTheEngineIsDone) {
  struct Case {
    const char* name;
    std::function<void(WebView&)> ask;
  };
  const Case cases[] = {
      {"load", [this](WebView& web) { web.loadRequest(requestFor("/later")); }},
      {"page source", [](WebView& web) { web.loadHTMLStringBaseURL("<title>source</title>", std::nullopt); }},
      {"reload", [](WebView& web) { web.reload(); }},
      {"back", [](WebView& web) { web.goBack(); }},
      {"link", [this](WebView& web) { web.navigateTo(at("/later")); }},
      {"frame", [this](WebView& web) { web.loadFrame(at("/later")); }},
  };
  std::function<void()> engineDone;
  int engineClearings = 0;
  // Plays the real engine: it counts the request and keeps the completion, so the test decides
  // when the removal ends.
  WebView::setWebsiteDataClearer([&](std::function<void()> done) {
    ++engineClearings;
    engineDone = std::move(done);
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new view and recorder for each case start the count at 0 and the history with these two
    // pages, which give "back" a page to return to.
    web_ = WebView::create(Rect(0, 0, 320, 504));
    delegate_ = std::make_shared<WebRecorder>(server_.address());
    web_->setDelegate(delegate_);
    web_->loadRequest(requestFor("/page1"));
    ASSERT_TRUE(waitForEnds(1));
    web_->loadRequest(requestFor("/page2"));
    ASSERT_TRUE(waitForEnds(2));
    delegate_->calls.clear();

    const int before = engineClearings;
    // The callback writes into the same list as the delegate calls, so the list's order shows that
    // the clearing was reported before the page was asked for.
    WebView::clearWebsiteData([this](bool) { delegate_->calls.push_back("cleared"); });
    EXPECT_EQ(engineClearings, before + 1) << "the real engine is asked too";
    EXPECT_TRUE(WebView::isClearingWebsiteData());
    c.ask(*web_);
    ASSERT_TRUE(base::RunLoop::main().runUntilIdle(kEngineWait));
    EXPECT_TRUE(delegate_->calls.empty()) << "nothing starts before the engine is done";

    ASSERT_TRUE(engineDone);
    // Emptied before the call, so that the check in the next case can only pass with a newly
    // handed over completion.
    auto done = std::move(engineDone);
    engineDone = nullptr;
    done();
    ASSERT_TRUE(waitForEnds(3));
    EXPECT_FALSE(WebView::isClearingWebsiteData());
    ASSERT_GE(delegate_->calls.size(), 2u);
    EXPECT_EQ(delegate_->calls.front(), "cleared");
    EXPECT_EQ(delegate_->calls[1].rfind("ask ", 0), 0u) << delegate_->calls[1];
  }
}

TEST_F(WebViewTest, AFreshAnswerServesTheNextPlainLoadFromTheCache) {
  web_->loadRequest(requestFor("/cached"));
  ASSERT_TRUE(waitForEnds(1));
  // SetUp emptied the shared cache, so the first load reaches the server; its max-age=60 lets the
  // second one end without a further hit.
  web_->loadRequest(requestFor("/cached"));
  ASSERT_TRUE(waitForEnds(2));
  EXPECT_EQ(hits("/cached"), 1);
}

TEST_F(WebViewTest, HtmlStringLoadsWithoutTheNetworkAndAnswersScripts) {
  web_->loadHTMLStringBaseURL("<p>无</p><title>会员协议</title>", std::nullopt);
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"ask about:blank other", "start", "finish"}));
  EXPECT_EQ(delegate_->titleAtFinish, "会员协议");
  EXPECT_EQ(web_->html(), "<p>无</p><title>会员协议</title>");

  const std::string injected = "window.addEventListener('load', function() {}, false);";
  // The same script text is evaluated before and after an answer is set for it, so the second
  // result comes from the set answer.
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
  // Only the lists are cleared; the count of ended loads stays at 1, hence the wait for 2 below.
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
  // The closing mark may have blanks before its ">", but "</title x>" is part of the title. Runs
  // of blanks shrink to one space: "A \n B" gives "A B". The 5,000 openings make 35,000 characters
  // without a closing mark.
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
  // The delegate is asked for /far as well as for the redirect's target, so the path decides which
  // query is kept.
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

}  // namespace
}  // namespace ui::testing
