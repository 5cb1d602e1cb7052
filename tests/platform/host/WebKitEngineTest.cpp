#include "platform/host/WebKitLoader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "WebViewFixture.h"
#include "platform/base/Log.h"
#include "platform/host/GlibLoop.h"
#include "platform/host/ScreenFit.h"
#include "platform/host/WindowHost.h"
#include "platform/store/CachesFolder.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Screen.h"
#include "support/CommandOutput.h"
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

// A host that answers every request with a demand for credentials, and keeps what it heard.
struct CredentialsHost {
  CredentialsHost() {
    server.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      ++reached;
      if (req.has_header("Authorization")) ++credentials;
      res.status = 401;
      res.set_header("WWW-Authenticate", "Basic realm=\"other\"");
      res.set_header("Access-Control-Allow-Origin", "*");
      res.set_content("<title>other</title>", "text/html");
    });
  }
  // The host's address with a user and password in it.
  std::string withUser(const std::string& path) const {
    return "http://user:pw@127.0.0.1:" + std::to_string(server.port()) + path;
  }
  LoopbackServer server;
  std::atomic<int> reached{0};
  std::atomic<int> credentials{0};
};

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

// A copy of the engine's module in a folder of its own, its guard missing or an empty file: the copy
// keeps page processes of its own, so that guard is the only one they could take. Pages go over to the
// headless engine, which refuses the redirect, before the real one loads anything; it is said once.
TEST_F(WebKitEngineTest, WithoutAGuardThatReportsPagesRunHeadlessAndTheOtherHostHearsNothing) {
  struct Case {
    const char* name;
    bool emptyFile;
    const char* said;
  };
  std::string location;
  server_.server().Get("/to-other", [&location](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", location);
  });
  for (const Case& c : {Case{"missing", false, "is missing"}, Case{"empty", true, "did not report"}}) {
    SCOPED_TRACE(c.name);
    CredentialsHost other;
    location = other.withUser("/");
    const auto folder = folders().root / (std::string("module-") + c.name);
    std::filesystem::create_directories(folder / "webkit-extensions");
    const auto module = folder / "qinglan-webkit.so";
    std::filesystem::copy_file(QINGLAN_WEBKIT_MODULE, module,
                               std::filesystem::copy_options::overwrite_existing);
    if (c.emptyFile) std::ofstream(folder / "webkit-extensions" / "qinglan-webkit-guard.so");
    leaveEngineUnderTest();
    host::pollGlibWithMainRunLoop();
    warnings_.clear();
    delegate_ = std::make_shared<WebRecorder>(server_.address());
    {
      host::WebKitLoader copy(
          module.string(), GTK_OVERLAY(pageWindow().overlay),
          host::WebKitFolders{(folder / "WebKit").string(), (folder / "Caches").string()});
      std::vector<std::shared_ptr<WebView>> pages;
      for (int i = 1; i <= 2; ++i) {
        auto page = WebView::create(Rect(0, 64, 320, 400));
        window_->addSubview(page);
        page->setDelegate(delegate_);
        page->loadRequest(requestFor("/to-other"));
        pages.push_back(page);
        ASSERT_TRUE(waitForEnds(i));
        EXPECT_EQ(delegate_->calls.back(), "fail 102");
        EXPECT_EQ(page->engine(), nullptr) << "the page went over to the headless engine";
      }
      EXPECT_TRUE(copy.loaded());
      for (auto& page : pages) page->removeFromSuperview();
    }
    EXPECT_EQ(other.reached, 0) << "the other host heard nothing";
    const auto said = std::count_if(warnings_.begin(), warnings_.end(), [](const std::string& line) {
      return line.find("page guard") != std::string::npos;
    });
    EXPECT_EQ(said, 1);
    for (const auto& line : warnings_) {
      if (line.find("page guard") != std::string::npos) {
        EXPECT_NE(line.find(c.said), std::string::npos) << line;
        EXPECT_NE(line.find("pages run on the headless engine"), std::string::npos) << line;
      }
    }
    std::string why;
    ASSERT_TRUE(useEngineUnderTest(why)) << why;
  }
}

// A page's own script may ask for an address with a user and password: the engine takes them out of the
// address before the guard sees the request, so it goes to that host, as any request a script makes
// goes where the script says.
TEST_F(WebKitEngineTest, APagesScriptReachesAHostNamedWithAUserButSendsNoCredentials) {
  CredentialsHost other;
  server_.server().Get("/xhr", [&other](const httplib::Request&, httplib::Response& res) {
    res.set_content(
        "<title>xhr</title><script>var x = new XMLHttpRequest(); x.open('GET', '" + other.withUser("/x") +
            "'); x.onloadend = function() { document.title = 'done ' + x.status; }; x.send();</script>",
        "text/html");
  });
  web_->loadRequest(requestFor("/xhr"));
  ASSERT_TRUE(waitForEnds(1));
  ASSERT_TRUE(
      waitFor("the script's request to end", [&] { return web_->engine()->title().starts_with("done"); }));
  EXPECT_EQ(web_->engine()->title(), "done 401");
  EXPECT_EQ(other.reached, 1) << "the request reached the host";
  EXPECT_EQ(other.credentials, 0) << "asked for credentials, the engine sent none";
}

// The window program's own window in this program, on the engine's module as the program loads it.
class WebKitWindowTest : public WebKitEngineTest {
 protected:
  static constexpr const char* kTitle = "qinglan-webkit-window-test";

  void SetUp() override {
    WebKitEngineTest::SetUp();
    if (IsSkipped()) return;
    if (support::commandOutput("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    leaveEngineUnderTest();
    // Pointer events go to the window on top.
    gtk_widget_set_visible(pageWindow().window, FALSE);
    host::WindowHost::Options options;
    options.scale = 1;
    options.title = kTitle;
    options.webKitModule = QINGLAN_WEBKIT_MODULE;
    options.webDataDir = folders().data().string();
    options.webCacheDir = folders().cache().string();
    std::string error;
    host_ = host::WindowHost::open(options, error);
    ASSERT_TRUE(host_) << error;
    xid_ = support::commandOutput(std::string("timeout 60 xdotool search --sync --onlyvisible --name ") +
                                  kTitle + " 2>/dev/null | head -n 1");
    while (!xid_.empty() && (xid_.back() == '\n' || xid_.back() == ' ')) xid_.pop_back();
    ASSERT_FALSE(xid_.empty()) << "waited a minute for the window to show";
    web_->setHidden(true);
    page_ = WebView::create(Rect(0, 64, 320, 400));
    window_->addSubview(page_);
    page_->setDelegate(delegate_);
  }

  void TearDown() override {
    page_.reset();
    if (host_) {
      host_.reset();
      gtk_widget_set_visible(pageWindow().window, TRUE);
      std::string why;
      EXPECT_TRUE(useEngineUnderTest(why)) << why;
    }
    WebKitEngineTest::TearDown();
  }

  // The window's overlay: the painted screen first, then the live pages.
  static GtkWidget* overlay() {
    GListModel* windows = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(windows); ++i) {
      auto* window = static_cast<GtkWindow*>(g_list_model_get_item(windows, i));
      g_object_unref(window);
      const char* title = gtk_window_get_title(window);
      if (title && std::string(title) == kTitle) return gtk_window_get_child(window);
    }
    return nullptr;
  }
  static GtkWidget* screenArea() { return gtk_widget_get_first_child(overlay()); }
  static GtkWidget* livePage() {
    GtkWidget* last = gtk_widget_get_last_child(overlay());
    return last == screenArea() ? nullptr : last;
  }

  // Where the screen lies in the window as laid out now.
  static host::ScreenFit fitNow() {
    GtkWidget* area = screenArea();
    return host::ScreenFit(Screen::main().bounds().size, gtk_widget_get_width(area),
                           gtk_widget_get_height(area), gtk_widget_get_scale_factor(area));
  }
  // A place on the screen, in the window's pixels.
  static ui::Rect inWindow(const std::shared_ptr<View>& view) {
    return fitNow().toWindow(view->convertRectToView(view->bounds(), nullptr));
  }

  // The live page's place in the window, as "x y width height".
  static std::string placeOf(GtkWidget* widget) {
    graphene_rect_t bounds;
    if (!widget || !gtk_widget_get_visible(widget) || !gtk_widget_compute_bounds(widget, overlay(), &bounds))
      return "none";
    return describe(bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height);
  }
  static std::string describe(double x, double y, double width, double height) {
    return std::to_string(std::lround(x)) + " " + std::to_string(std::lround(y)) + " " +
           std::to_string(std::lround(width)) + " " + std::to_string(std::lround(height));
  }
  static std::string placeOfView(const std::shared_ptr<View>& view) {
    const ui::Rect r = inWindow(view);
    const long x = std::lround(r.x()), y = std::lround(r.y());
    return describe(x, y, std::lround(r.x() + r.width()) - x, std::lround(r.y() + r.height()) - y);
  }

  void clickAt(const ui::Rect& r) {
    support::commandOutput("xdotool mousemove --window " + xid_ + " " +
                           std::to_string(std::lround(r.x() + r.width() / 2)) + " " +
                           std::to_string(std::lround(r.y() + r.height() / 2)) + " click 1 2>&1");
  }

  // Loads `path` into the page and clicks its middle once it shows in the window.
  ::testing::AssertionResult loadAndClickThePage(const std::string& path) {
    page_->loadRequest(requestFor(path));
    auto shown = waitForEnds(1);
    if (shown)
      shown =
          waitFor("the page to show in its place", [&] { return placeOf(livePage()) == placeOfView(page_); });
    if (shown) clickAt(inWindow(page_));
    return shown;
  }

  static std::shared_ptr<Button> titled(const std::vector<std::shared_ptr<Button>>& buttons,
                                        const std::string& title) {
    for (const auto& button : buttons) {
      if (button->currentTitle() == title) return button;
    }
    return nullptr;
  }

  std::unique_ptr<host::WindowHost> host_;
  std::string xid_;
  std::shared_ptr<WebView> page_;
};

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

// A pick list of a page opens over it when clicked, and the option clicked becomes the page's.
TEST_F(WebKitWindowTest, APickListOpensOnAClickAndTheOptionClickedIsSent) {
  server_.server().Get("/bank", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(
        "<title>bank</title><form method=post action=/bank><select name=bank "
        "style='position:fixed;left:0;top:0;"
        "width:100%;height:100%'><option value=''>请选择银行</option><option value=ICBC>工商银行</option>"
        "<option value=ABC>农业银行</option></select></form>",
        "text/html; charset=utf-8");
  });
  server_.server().Post("/bank", [](const httplib::Request& req, httplib::Response& res) {
    const bool chosen = req.get_param_value("bank") == "ICBC";
    res.set_content(std::string("<title>") + (chosen ? "充值成功" : "请选择银行") + "</title>",
                    "text/html; charset=utf-8");
  });
  ASSERT_TRUE(loadAndClickThePage("/bank"));
  ASSERT_TRUE(waitFor("the pick list to open", [] { return !ActionSheet::visibleActionSheets().empty(); }));
  auto bank = titled(ActionSheet::visibleActionSheets().back()->buttons(), "工商银行");
  ASSERT_TRUE(bank) << "the list offers the page's options";
  clickAt(inWindow(bank));
  ASSERT_TRUE(waitFor("the pick list to close", [] { return ActionSheet::visibleActionSheets().empty(); }));
  page_->engine()->evaluateScript("document.forms[0].submit()", [](std::optional<std::string>) {});
  ASSERT_TRUE(waitForEnds(2));
  EXPECT_EQ(delegate_->titleAtFinish, "充值成功");
}

// A page's confirmation opens over it as the client's alerts do, and the button clicked is its answer.
TEST_F(WebKitWindowTest, APagesConfirmationOpensOverItAndTheButtonClickedAnswersIt) {
  server_.server().Get("/ask", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(
        "<title>ask</title><button style='position:fixed;left:0;top:0;width:100%;height:100%' "
        "onclick=\"document.title = confirm('确认充值?') ? 'yes' : 'no'\">充值</button>",
        "text/html; charset=utf-8");
  });
  ASSERT_TRUE(loadAndClickThePage("/ask"));
  ASSERT_TRUE(waitFor("the confirmation to open", [] { return AlertView::currentAlert() != nullptr; }));
  auto alert = AlertView::currentAlert();
  EXPECT_EQ(alert->message(), "确认充值?");
  auto yes = titled(alert->buttons(), "确定");
  ASSERT_TRUE(yes);
  clickAt(inWindow(yes));
  EXPECT_TRUE(waitFor("the page to hear the answer", [&] { return page_->engine()->title() == "yes"; }))
      << page_->engine()->title();
}

}  // namespace
}  // namespace ui::testing
