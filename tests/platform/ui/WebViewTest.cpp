/*
 * Checks the headless web view through its delegate calls, its script answers and the server's hit
 * counts. The tests cover cached answers, pages given as text, frames, the search for a title and
 * a long redirect. Each starts a load and waits for its end before reading the recorder, because
 * the results arrive while the main loop runs.
 */
#include "platform/ui/WebView.h"

#include <gtest/gtest.h>

#include "WebViewFixture.h"

namespace ui::testing {

// This program's web views are the headless ones.
bool useEngineUnderTest(std::string&) {
  // The headless views need no preparation, so the reason is left untouched and no test is
  // skipped.
  return true;
}
void leaveEngineUnderTest() {}

namespace {

TEST_F(WebViewTest, AFreshAnswerServesTheNextPlainLoadFromTheCache) {
  web_->loadRequest(requestFor("/cached"));
  ASSERT_TRUE(waitForEnds(1));
  web_->loadRequest(requestFor("/cached"));
  ASSERT_TRUE(waitForEnds(2));
  // Two loads ended but one request was made: the answer's max-age of 60 seconds still held at the
  // second load.
  EXPECT_EQ(hits("/cached"), 1);
}

TEST_F(WebViewTest, HtmlStringLoadsWithoutTheNetworkAndAnswersScripts) {
  web_->loadHTMLStringBaseURL("<p>无</p><title>会员协议</title>", std::nullopt);
  ASSERT_TRUE(waitForEnds(1));
  // Without a base address the delegate is asked about about:blank.
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"ask about:blank other", "start", "finish"}));
  EXPECT_EQ(delegate_->titleAtFinish, "会员协议");
  EXPECT_EQ(web_->html(), "<p>无</p><title>会员协议</title>");

  const std::string injected = "window.addEventListener('load', function() {}, false);";
  // A script with no answer set gives an empty string; once one is set for its exact text, that is
  // returned.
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
  // Drops the page's own calls so that just the frame's are compared. The count of ends stays at
  // 1, hence the wait for 2 below.
  delegate_->calls.clear();
  delegate_->mainDocuments.clear();
  web_->loadFrame("/page2");
  ASSERT_TRUE(waitForEnds(2));
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"ask /page2 other", "start", "finish"}));
  EXPECT_EQ(delegate_->mainDocuments, (std::vector<std::string>{at("/page1")}));
  // The frame's load ended too, but the title is still the outer page's and no history entry was
  // added.
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString("document.title"), "page 1");
  EXPECT_FALSE(web_->canGoBack());
}

TEST_F(WebViewTest, TitlesAreFoundByPlainScansOfAnyLength) {
  // Long enough to exhaust the stack of a matcher that recurses for each character, which a plain
  // scan does not do.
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
         // Thousands of openings with no closing mark: searching to the end again from each one
         // would take quadratic time.
         std::string html;
         for (int i = 0; i < 5'000; ++i) html += "<title>";
         return html;
       }(),
       ""},
  };
  // One recorder serves all the cases, so the target rises by one with each load.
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
  // Sees both the first request and the redirected one, and keeps the query of the latter. It
  // writes to a local, which must outlive the load.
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
