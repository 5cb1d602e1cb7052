#include "platform/host/WebKitLoader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "WebViewFixture.h"
#include "platform/base/Log.h"
#include "platform/host/GlibLoop.h"
#include "platform/host/WindowHost.h"
#include "platform/store/CachesFolder.h"
#include "platform/ui/Screen.h"
#include "support/WebEngineCache.h"

namespace ui::testing {

namespace {

// The engine's stores for this program, removed when it ends.
struct EngineFolders {
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("qinglan-webkit-test-" + std::to_string(getpid()));
  ~EngineFolders() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::filesystem::path data() const { return root / "WebKit"; }
  std::filesystem::path cache() const { return root / "Caches" / "WebKit"; }
};

// The permission bits of a folder, or -1 when there is none.
int modeOf(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

EngineFolders& folders() {
  static EngineFolders shared;
  return shared;
}

// The toolkit's window the live pages are laid in; pages of views in the test's window show in it, as
// the program's do.
struct PageWindow {
  GtkWidget* window = nullptr;
  GtkWidget* overlay = nullptr;
  base::LoopObserver placing;
  // The engine as the window program has it: a module loaded at the first page.
  std::unique_ptr<host::WebKitLoader> loader;
};

PageWindow& pageWindow() {
  static PageWindow shared;
  return shared;
}

}  // namespace

// This program's web views are WebKit's, on a display.
bool useEngineUnderTest(std::string& why) {
  if (!host::WindowHost::connectDisplay(why)) {
    why += ": run the web engine's tests under xvfb-run";
    return false;
  }
  auto& shown = pageWindow();
  if (!shown.window) {
    const Size screen = Screen::main().bounds().size;
    shown.window = gtk_window_new();
    shown.overlay = gtk_overlay_new();
    GtkWidget* area = gtk_drawing_area_new();
    gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area), static_cast<int>(screen.width));
    gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area), static_cast<int>(screen.height));
    gtk_overlay_set_child(GTK_OVERLAY(shown.overlay), area);
    gtk_window_set_child(GTK_WINDOW(shown.window), shown.overlay);
    gtk_window_present(GTK_WINDOW(shown.window));
  }
  host::pollGlibWithMainRunLoop();
  shown.loader = std::make_unique<host::WebKitLoader>(
      QINGLAN_WEBKIT_MODULE, GTK_OVERLAY(shown.overlay),
      host::WebKitFolders{folders().data().string(), folders().cache().string()});
  shown.placing = base::RunLoop::main().observeEndOfTurn([] { pageWindow().loader->placePages(); });
  return true;
}

void leaveEngineUnderTest() {
  pageWindow().placing.remove();
  pageWindow().loader.reset();
  host::stopPollingGlib();
}

namespace {

class WebKitEngineTest : public WebViewTest {
 protected:
  // Runs the loop until the engine's disk cache holds records (or none); says how many it saw last.
  ::testing::AssertionResult waitForCacheRecords(const std::string& what, bool some) {
    auto result =
        waitFor(what, [some] { return (support::webEngineCacheRecords(folders().cache()) > 0) == some; });
    if (!result)
      result << "; records in " << folders().cache() << ": "
             << support::webEngineCacheRecords(folders().cache());
    return result;
  }
};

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

// Without its module the window still runs: pages fall back to the headless engine, said once.
TEST_F(WebKitEngineTest, AModuleThatCannotLoadLeavesPagesHeadlessAndIsSaidOnce) {
  leaveEngineUnderTest();
  std::vector<std::string> warnings;
  base::setLogSink([&](base::LogLevel level, std::string_view line) {
    if (level == base::LogLevel::kWarning) warnings.emplace_back(line);
  });
  {
    host::WebKitLoader missing(folders().root.string() + "/none/qinglan-webkit.so", nullptr, {});
    auto first = WebView::create(Rect(0, 64, 320, 400));
    auto second = WebView::create(Rect(0, 64, 320, 400));
    EXPECT_EQ(first->engine(), nullptr);
    EXPECT_EQ(second->engine(), nullptr);
    EXPECT_FALSE(missing.loaded());
  }
  base::setLogSink({});
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("web engine: cannot load"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("pages run on the headless engine"), std::string::npos) << warnings[0];
  std::string why;
  ASSERT_TRUE(useEngineUnderTest(why)) << why;
}

}  // namespace
}  // namespace ui::testing
