#include "WebKitEngineFixture.h"

#include <mutex>
#include <optional>

#include "platform/store/CachesFolder.h"

namespace ui::testing {
namespace {

TEST_F(WebKitEngineTest, ThePageRunsOnTheRealEngine) {
  web_->loadRequest(requestFor("/page1"));
  ASSERT_TRUE(waitForEnds(1));
  ASSERT_NE(web_->engine(), nullptr);
  EXPECT_EQ(web_->engine()->title(), "page 1");
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString("document.title"), "page 1");
}

TEST_F(WebKitEngineTest, APageLeadingToPlainHttpOnAnotherHostIsStopped) {
  server_.server().Get("/outside", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<title>outside</title><a id=out href='http://192.0.2.10/pay'>银行</a>", "text/html");
  });
  server_.server().Get("/away", [](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", "http://192.0.2.10/pay");
  });

  // A link the page follows: asked, refused by the engine, and the page stays.
  web_->loadRequest(requestFor("/outside"));
  ASSERT_TRUE(waitForEnds(1));
  bool clicked = false;
  web_->engine()->evaluateScript("document.getElementById('out').click(); 'clicked'",
                                 [&](std::optional<std::string>) { clicked = true; });
  ASSERT_TRUE(waitFor("the link to be asked about", [&] {
    return clicked && delegate_->calls.back() == "ask http://192.0.2.10/pay link";
  }));
  base::RunLoop::main().runUntilIdle(0.5);
  EXPECT_EQ(delegate_->calls.back(), "ask http://192.0.2.10/pay link");
  EXPECT_EQ(web_->request()->url().absoluteString(), at("/outside"));
  EXPECT_EQ(web_->stringByEvaluatingJavaScriptFromString("document.title"), "outside");

  // A redirect there: the load fails as a refused redirect does.
  web_->loadRequest(requestFor("/away"));
  ASSERT_TRUE(waitForEnds(2));
  EXPECT_EQ(delegate_->calls.back(), "fail 102");
  EXPECT_EQ(delegate_->lastError.domain, WebView::kWebKitErrorDomain);
}

TEST_F(WebKitEngineTest, EmptyingThePagesCacheEmptiesTheEnginesDiskCache) {
  web_->loadRequest(requestFor("/cached"));
  ASSERT_TRUE(waitForEnds(1));
  ASSERT_TRUE(waitForCacheRecords("the engine to keep the page", true));
  URLCache::shared().removeAllCachedResponses();
  EXPECT_TRUE(waitForCacheRecords("the engine's disk cache to empty", false));
}

// What a page leaves in the engine (its cookie, its local storage) goes with a clearing of the pages'
// data, and a page asked for at once waits for the engine to be done: it brings nothing of the last one.
TEST_F(WebKitEngineTest, AfterTheWebsiteDataIsClearedTheNextPageBringsNoCookieAndFindsNoStorage) {
  std::mutex broughtMutex;
  std::vector<std::string> brought;
  server_.server().Get("/session", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "sid=10086; Path=/; HttpOnly");
    res.set_content("<title>session</title><script>localStorage.setItem('who', '10086')</script>",
                    "text/html");
  });
  server_.server().Get("/later", [&](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(broughtMutex);
      brought.push_back(req.get_header_value("Cookie"));
    }
    res.set_content("<title>later</title>", "text/html");
  });
  const auto lastBrought = [&] {
    std::lock_guard lock(broughtMutex);
    return brought.empty() ? std::string("<none>") : brought.back();
  };
  const auto stored = [&] {
    std::optional<std::string> answer;
    bool answered = false;
    web_->engine()->evaluateScript("String(localStorage.getItem('who'))",
                                   [&](std::optional<std::string> text) {
                                     answer = std::move(text);
                                     answered = true;
                                   });
    EXPECT_TRUE(waitFor("the page's storage", [&] { return answered; }));
    return answer.value_or("<no answer>");
  };

  web_->loadRequest(requestFor("/session"));
  ASSERT_TRUE(waitForEnds(1));
  web_->loadRequest(requestFor("/later"));
  ASSERT_TRUE(waitForEnds(2));
  ASSERT_EQ(lastBrought(), "sid=10086");
  ASSERT_EQ(stored(), "10086");

  bool cleared = false;
  WebView::clearWebsiteData([&](bool) { cleared = true; });
  web_->loadRequest(requestFor("/later"));
  ASSERT_TRUE(waitForEnds(3));
  EXPECT_TRUE(cleared) << "the page waited for the engine";
  EXPECT_EQ(lastBrought(), "");
  EXPECT_EQ(stored(), "null");
}

// A clearing of the caches folder that takes the engine's folder with it: the engine is given it again,
// owner-only, before it would make it itself, open to everyone.
TEST_F(WebKitEngineTest, TheEnginesCacheFolderIsOwnerOnlyAgainAfterAClearingThatTookIt) {
  web_->loadRequest(requestFor("/cached"));
  ASSERT_TRUE(waitForEnds(1));
  ASSERT_TRUE(waitForCacheRecords("the engine to keep the page", true));
  store::CachesFolder::clearFolder(folders().root / "Caches");
  ASSERT_FALSE(std::filesystem::exists(folders().cache()));
  URLCache::shared().removeAllCachedResponses();
  EXPECT_EQ(modeOf(folders().cache()), 0700) << "made again before the engine is told";

  web_->loadRequest(requestFor("/cached", URLRequest::CachePolicy::reloadIgnoringLocalCacheData));
  ASSERT_TRUE(waitForEnds(2));
  ASSERT_TRUE(waitForCacheRecords("the engine to keep the page again", true));
  EXPECT_EQ(modeOf(folders().cache()), 0700);
  EXPECT_EQ(modeOf(folders().data()), 0700);
}

// A later start empties the page cache before its first page loads the engine (a money step does):
// what the engine kept on disk from before goes when it loads.
TEST_F(WebKitEngineTest, AnEmptyingBeforeTheEngineLoadsReachesItsDiskCacheAtTheLoad) {
  web_->loadRequest(requestFor("/cached"));
  ASSERT_TRUE(waitForEnds(1));
  ASSERT_TRUE(waitForCacheRecords("the engine to keep the page", true));
  leaveEngineUnderTest();
  std::string why;
  ASSERT_TRUE(useEngineUnderTest(why)) << why;
  ASSERT_FALSE(pageWindow().loader->loaded());
  URLCache::shared().removeAllCachedResponses();
  EXPECT_GT(support::webEngineCacheRecords(folders().cache()), 0);

  auto next = WebView::create(Rect(0, 64, 320, 400));
  ASSERT_NE(next->engine(), nullptr);
  EXPECT_TRUE(pageWindow().loader->loaded());
  EXPECT_TRUE(waitForCacheRecords("the engine's disk cache to empty at its load", false));
}

// After every resize, growing or shrinking, the live page covers exactly its web view's place on the
// screen: never its earlier size spilling into the bars.
TEST_F(WebKitWindowTest, ALivePageCoversItsViewsPlaceAfterEveryResize) {
  // Its content is larger than its place, as a page laid out at an earlier, larger size is.
  server_.server().Get("/large", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<title>large</title><div style='width:480px;height:900px;background:#1f6fb2'></div>",
                    "text/html");
  });
  page_->loadRequest(requestFor("/large"));
  ASSERT_TRUE(waitForEnds(1));
  std::string seen, wanted;
  const auto placed = [&] {
    seen = placeOf(livePage());
    wanted = placeOfView(page_);
    return seen == wanted;
  };
  ASSERT_TRUE(waitFor("the page to show in its place", placed)) << "saw " << seen << ", wanted " << wanted;
  for (const auto& [width, height] :
       std::vector<std::pair<int, int>>{{600, 1000}, {1200, 700}, {360, 900}, {700, 900}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    support::commandOutput("xdotool windowsize " + xid_ + " " + std::to_string(width) + " " +
                           std::to_string(height));
    EXPECT_TRUE(waitFor("the window's new size and the page's place in it",
                        [&] {
                          return gtk_widget_get_width(screenArea()) == width &&
                                 gtk_widget_get_height(screenArea()) == height && placed();
                        }))
        << "saw " << seen << ", wanted " << wanted << " in " << gtk_widget_get_width(screenArea()) << "x"
        << gtk_widget_get_height(screenArea());
  }
}

}  // namespace
}  // namespace ui::testing
