#include "platform/host/web/WebKitLoader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Log.h"
#include "platform/host/paint/ScreenFit.h"
#include "platform/host/window/GlibLoop.h"
#include "platform/host/window/WindowHost.h"
#include "platform/store/CachesFolder.h"
#include "platform/ui/controllers/ActionSheet.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/web/WebViewFixture.h"
#include "support/CommandOutput.h"
#include "support/Skip.h"
#include "support/WebEngineCache.h"

namespace ui::testing {

namespace {

// The engine's stores for this program, removed when it ends: owner-only, as the program hands them over.
// A name of its own, not the process id's: the engine's network process may still write into the folder
// as it is removed and leave one behind, which a later run given the same id would find open to others.
struct EngineFolders {
  std::filesystem::path root = madeRoot();
  EngineFolders() {
    for (const auto& folder : {data(), root / "Caches", cache()}) ::mkdir(folder.c_str(), 0700);
  }
  static std::filesystem::path madeRoot() {
    std::string name = (std::filesystem::temp_directory_path() / "qinglan-webkit-test-XXXXXX").string();
    return ::mkdtemp(name.data()) ? name : std::string();
  }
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

// A server of the test's own at a loopback address: another address is another site to the engine, and
// a page that goes there moves into another page process.
class SiteServer {
 public:
  explicit SiteServer(std::string host) : host_(std::move(host)) {
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port(host_);
    if (port_ > 0) {
      thread_ = std::thread([this] { server_.listen_after_bind(); });
      while (!server_.is_running()) std::this_thread::yield();
    }
  }
  ~SiteServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  SiteServer(const SiteServer&) = delete;
  SiteServer& operator=(const SiteServer&) = delete;

  httplib::Server& server() { return server_; }
  bool listening() const { return port_ > 0; }
  // `path` here, with `user` and a password before the host when given.
  std::string at(const std::string& path, const std::string& user = "") const {
    return "http://" + (user.empty() ? "" : user + ":pw@") + host_ + ":" + std::to_string(port_) + path;
  }

 private:
  std::string host_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// A host that answers every request with a demand for credentials, and keeps what it heard.
struct CredentialsHost {
  explicit CredentialsHost(std::string host = "127.0.0.1") : server(std::move(host)) {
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
  std::string withUser(const std::string& path) const { return server.at(path, "user"); }
  SiteServer server;
  std::atomic<int> reached{0};
  std::atomic<int> credentials{0};
};

// What lies beside a copy of the engine's module as its guard.
enum class GuardFile { none, empty, built };

// The build's guard, beside its module.
std::filesystem::path builtGuard() {
  return std::filesystem::path(QINGLAN_WEBKIT_MODULE).parent_path() / "webkit-extensions" /
         "qinglan-webkit-guard.so";
}

// The folders of the guards' copies the engines in this program made, found through the folder each
// keeps open.
std::set<std::string> guardCopies() {
  std::set<std::string> found;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::error_code unreadable;
    const auto target = std::filesystem::read_symlink(it->path(), unreadable);
    if (!unreadable && target.filename().string().starts_with("qinglan-webkit-guard-"))
      found.insert(target.string());
  }
  return found;
}

class WebKitEngineTest : public WebViewTest {
 protected:
  // Runs `body` with the pages made meanwhile on a copy of the engine's module in `folder` of its own,
  // with `guard` beside it: the copy keeps page processes of its own, so that guard is the only one they
  // could take. The build's own module runs the pages again after.
  void onModuleCopy(const std::filesystem::path& folder, GuardFile guard,
                    const std::function<void(host::WebKitLoader&)>& body) {
    std::filesystem::create_directories(folder / "webkit-extensions");
    const auto module = folder / "qinglan-webkit.so";
    std::filesystem::copy_file(QINGLAN_WEBKIT_MODULE, module,
                               std::filesystem::copy_options::overwrite_existing);
    if (guard == GuardFile::empty) std::ofstream(folder / "webkit-extensions" / "qinglan-webkit-guard.so");
    if (guard == GuardFile::built)
      std::filesystem::copy_file(builtGuard(), folder / "webkit-extensions" / "qinglan-webkit-guard.so",
                                 std::filesystem::copy_options::overwrite_existing);
    leaveEngineUnderTest();
    host::pollGlibWithMainRunLoop();
    warnings_.clear();
    delegate_ = std::make_shared<WebRecorder>(server_.address());
    {
      host::WebKitLoader copy(
          module.string(), GTK_OVERLAY(pageWindow().overlay),
          host::WebKitFolders{(folder / "WebKit").string(), (folder / "Caches").string()});
      body(copy);
      for (auto& page : pages_) page->removeFromSuperview();
      pages_.clear();
    }
    std::string why;
    ASSERT_TRUE(useEngineUnderTest(why)) << why;
  }

  // A new web view in the window, told to the delegate: its page takes a page process of its own.
  std::shared_ptr<WebView> newPage() {
    auto page = WebView::create(Rect(0, 64, 320, 400));
    window_->addSubview(page);
    page->setDelegate(delegate_);
    pages_.push_back(page);
    return page;
  }

  // The warnings that name the page guard.
  std::vector<std::string> guardWarnings() const {
    std::vector<std::string> said;
    std::copy_if(warnings_.begin(), warnings_.end(), std::back_inserter(said),
                 [](const std::string& line) { return line.find("page guard") != std::string::npos; });
    return said;
  }

  std::vector<std::shared_ptr<WebView>> pages_;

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

// The engine's accessible tree leaves out a span's words unless a line of text around it holds them: a span
// laid out as a block (an item of a flex row) holding words of its own gets its own implicit role, now and as
// the page changes; other spans stay as the page made them.
TEST_F(WebKitEngineTest, SpansLaidOutAsBlocksWithWordsOfTheirOwnTakeTheirImplicitRole) {
  server_.server().Get("/rows", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(
        "<title>rows</title><style>.row{display:flex}</style>"
        "<div class=row><span id=caption>充值金额</span><span id=amount>1500 元</span></div>"
        "<p>余额 <span id=inline>12580.50</span> 元</p><span id=block style='display:block'>可用余额</span>"
        "<div class=row><span id=authored role=note>说明</span><span id=noWords> <b>加粗</b> </span></div>"
        "<div class=row id=later><span id=filled> </span></div>"
        "<script>setTimeout(function(){var "
        "s=document.createElement('span');s.id='added';s.textContent='稍后';"
        "document.getElementById('later').appendChild(s);"
        "document.getElementById('filled').firstChild.data='12580.50 元';},0);</script>",
        "text/html");
  });
  web_->loadRequest(requestFor("/rows"));
  ASSERT_TRUE(waitForEnds(1));
  // The attribute each span has, as one text, asked of the engine and answered later.
  const auto roles = [&] {
    std::optional<std::string> answer;
    bool answered = false;
    web_->engine()->evaluateScript(
        "Array.prototype.map.call(document.querySelectorAll('span[id]'),"
        "function(e){return e.id+'='+e.getAttribute('role');}).join(' ')",
        [&](std::optional<std::string> text) {
          answer = std::move(text);
          answered = true;
        });
    EXPECT_TRUE(waitFor("the page's spans", [&] { return answered; }));
    return " " + answer.value_or("<no answer>") + " ";
  };
  const auto has = [](const std::string& all, const std::string& one) {
    return all.find(" " + one + " ") != std::string::npos;
  };
  // The page's later changes come after the load: both marked once the observer has seen them.
  std::string all;
  ASSERT_TRUE(waitFor("the page's later spans to be marked", [&] {
    all = roles();
    return has(all, "added=generic") && has(all, "filled=generic");
  })) << all;
  struct Case {
    const char* id;
    const char* role;
  };
  for (const Case& c : std::initializer_list<Case>{{"caption", "generic"},
                                                   {"amount", "generic"},
                                                   {"block", "generic"},
                                                   {"inline", "null"},
                                                   {"authored", "note"},
                                                   {"noWords", "null"}})
    EXPECT_TRUE(has(all, std::string(c.id) + "=" + c.role)) << all;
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

// Without its module the window still runs: pages fall back to the headless engine, said once.
TEST_F(WebKitEngineTest, AModuleThatCannotLoadLeavesPagesHeadlessAndIsSaidOnce) {
  leaveEngineUnderTest();
  std::vector<std::string> warnings;
  base::setLogSink([&](base::LogLevel level, std::string_view line) {
    if (level == base::LogLevel::warning) warnings.emplace_back(line);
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

// A copy of the engine's module with its guard missing or an empty file. Pages go over to the headless
// engine, which refuses the redirect, before the real one loads anything; it is said once.
TEST_F(WebKitEngineTest, WithoutAGuardThatReportsPagesRunHeadlessAndTheOtherHostHearsNothing) {
  struct Case {
    const char* name;
    GuardFile guard;
    const char* said;
  };
  std::string location;
  server_.server().Get("/to-other", [&location](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", location);
  });
  for (const Case& c :
       {Case{"missing", GuardFile::none, "is missing"}, Case{"empty", GuardFile::empty, "did not report"}}) {
    SCOPED_TRACE(c.name);
    CredentialsHost other;
    location = other.withUser("/");
    onModuleCopy(folders().root / (std::string("module-") + c.name), c.guard, [&](host::WebKitLoader& copy) {
      for (int i = 1; i <= 2; ++i) {
        auto page = newPage();
        page->loadRequest(requestFor("/to-other"));
        ASSERT_TRUE(waitForEnds(i));
        EXPECT_EQ(delegate_->calls.back(), "fail 102");
        EXPECT_EQ(page->engine(), nullptr) << "the page went over to the headless engine";
      }
      EXPECT_TRUE(copy.loaded());
    });
    EXPECT_EQ(other.reached, 0) << "the other host heard nothing";
    const auto said = guardWarnings();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("pages run on the headless engine"), std::string::npos) << said[0];
  }
}

// The guard beside the module removed, or rebuilt in place (here to a file that is no module), while the
// window runs: the page processes started after take the copy the engine made at its start. A page in a
// new view's process, and a page that moves to another site (into another process), still have their
// redirects to an address with a user and password refused, on the real engine, and nothing is said.
TEST_F(WebKitEngineTest, AGuardRemovedOrRebuiltWhileTheWindowRunsStillGuardsEveryNewPageProcess) {
  SiteServer site("127.0.0.2");
  ASSERT_TRUE(site.listening());
  std::string location;
  for (httplib::Server* host : {&server_.server(), &site.server()}) {
    host->Get("/to-other", [&location](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", location);
    });
  }
  for (const char* change : {"removed", "rebuilt"}) {
    SCOPED_TRACE(change);
    CredentialsHost other("127.0.0.3");
    ASSERT_TRUE(other.server.listening());
    location = other.withUser("/");
    const auto folder = folders().root / (std::string("module-") + change);
    onModuleCopy(folder, GuardFile::built, [&](host::WebKitLoader&) {
      auto first = newPage();
      first->loadRequest(requestFor("/page1"));
      ASSERT_TRUE(waitForEnds(1));
      ASSERT_NE(first->engine(), nullptr);
      const auto guard = folder / "webkit-extensions" / "qinglan-webkit-guard.so";
      if (std::string(change) == "removed") {
        std::filesystem::remove(guard);
      } else {
        std::ofstream(guard, std::ios::trunc) << "another build";
      }

      auto second = newPage();
      second->loadRequest(requestFor("/to-other"));
      ASSERT_TRUE(waitForEnds(2));
      EXPECT_EQ(delegate_->calls.back(), "fail 102");
      EXPECT_NE(second->engine(), nullptr) << "a new view's page stays on the real engine";

      first->loadRequest(URLRequest(*URL::URLWithString(site.at("/to-other"))));
      ASSERT_TRUE(waitForEnds(3));
      EXPECT_EQ(delegate_->calls.back(), "fail 102");
      EXPECT_NE(first->engine(), nullptr) << "the page that moved stays on the real engine";
    });
    EXPECT_EQ(other.reached, 0) << "the other host heard nothing";
    EXPECT_EQ(guardWarnings(), std::vector<std::string>());
  }
}

// A page that moves to another site moves into another page process, whose guard reports the page's new
// id: the page shows there, on the real engine. With the guard's copy gone, a page that would move is
// held before anything of it goes and runs on the headless engine from there, which is said once, as is
// every new view's page; the other host hears nothing.
TEST_F(WebKitEngineTest, APageMovingToAnotherSiteShowsOnlyWhereTheGuardReportedForIt) {
  SiteServer site("127.0.0.2");
  ASSERT_TRUE(site.listening());
  CredentialsHost other("127.0.0.3");
  ASSERT_TRUE(other.server.listening());
  site.server().Get("/site", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<title>site</title>", "text/html");
  });
  site.server().Get("/to-other", [&other](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", other.withUser("/"));
  });
  const URLRequest toSite(*URL::URLWithString(site.at("/site")));
  const URLRequest toOther(*URL::URLWithString(site.at("/to-other")));

  web_->loadRequest(requestFor("/page1"));
  ASSERT_TRUE(waitForEnds(1));
  web_->loadRequest(toSite);
  ASSERT_TRUE(waitForEnds(2));
  EXPECT_EQ(delegate_->calls.back(), "finish");
  ASSERT_NE(web_->engine(), nullptr) << "the page on the other site stays on the real engine";
  EXPECT_EQ(web_->engine()->title(), "site");
  EXPECT_EQ(guardWarnings(), std::vector<std::string>());

  const auto before = guardCopies();
  onModuleCopy(folders().root / "module-copy-gone", GuardFile::built, [&](host::WebKitLoader&) {
    auto page = newPage();
    page->loadRequest(requestFor("/page1"));
    ASSERT_TRUE(waitForEnds(1));
    ASSERT_NE(page->engine(), nullptr);
    std::vector<std::string> made;
    std::ranges::set_difference(guardCopies(), before, std::back_inserter(made));
    ASSERT_EQ(made.size(), 1u) << "the copy's engine made one copy of the guard";
    EXPECT_EQ(modeOf(made[0]), 0700);
    ASSERT_TRUE(std::filesystem::remove(std::filesystem::path(made[0]) / "qinglan-webkit-guard.so"));

    page->loadRequest(toOther);
    ASSERT_TRUE(waitForEnds(2));
    EXPECT_EQ(delegate_->calls.back(), "fail 102") << "the headless engine refused the redirect";
    EXPECT_EQ(page->engine(), nullptr) << "the page went over to the headless engine";
    auto next = newPage();
    EXPECT_EQ(next->engine(), nullptr);
  });
  EXPECT_EQ(other.reached, 0) << "the other host heard nothing";
  const auto said = guardWarnings();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("was removed or changed"), std::string::npos) << said[0];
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

// The guard's copy goes into a folder no one but the user (and root) can change, checked as the data
// folder is: the runtime folder when it is the user's own and closed to others, else the data folder;
// never the temporary folder. Without either, pages run on the headless engine, which is said once.
TEST_F(WebKitEngineTest, TheGuardsCopyGoesOnlyWhereNoOneElseCanSwapIt) {
  struct Case {
    const char* name;
    int runtimeMode;  // the runtime folder's mode; -1: XDG_RUNTIME_DIR unset
    int runtimeParentMode;
    int dataMode;            // the folder holding the engine's folder
    const char* copiedInto;  // "runtime", "data", or "" for none
  };
  const Case cases[] = {
      {"the user's own runtime folder", 0700, 0755, 0700, "runtime"},
      {"no runtime folder", -1, 0755, 0700, "data"},
      {"a runtime folder open to others", 0755, 0755, 0700, "data"},
      {"a runtime folder others can write", 0777, 0755, 0700, "data"},
      {"a runtime folder under a folder others can write", 0700, 0777, 0700, "data"},
      {"neither", 0777, 0755, 0777, ""},
  };
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string savedRuntime = saved ? saved : "";
  const auto temp = std::filesystem::temp_directory_path();
  auto copiesInTemp = [&temp] {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(temp)) {
      if (entry.path().filename().string().starts_with("qinglan-webkit-guard-")) found.insert(entry.path());
    }
    return found;
  };
  const auto tempBefore = copiesInTemp();
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto base = folders().root / ("runtime-" + std::to_string(++index));
    const auto runtime = base / "run";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(base, static_cast<std::filesystem::perms>(c.runtimeParentMode));
    std::filesystem::permissions(runtime, static_cast<std::filesystem::perms>(std::max(c.runtimeMode, 0)));
    if (c.runtimeMode < 0) {
      ::unsetenv("XDG_RUNTIME_DIR");
    } else {
      ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    const auto module = folders().root / ("module-runtime-" + std::to_string(index));
    std::filesystem::create_directories(module);
    std::filesystem::permissions(module, static_cast<std::filesystem::perms>(c.dataMode));
    const auto before = guardCopies();
    onModuleCopy(module, GuardFile::built, [&](host::WebKitLoader&) {
      auto page = newPage();
      std::vector<std::string> made;
      std::ranges::set_difference(guardCopies(), before, std::back_inserter(made));
      if (*c.copiedInto) {
        EXPECT_NE(page->engine(), nullptr);
        ASSERT_EQ(made.size(), 1u);
        const auto folder = std::filesystem::path(made[0]).parent_path();
        EXPECT_EQ(folder, std::string(c.copiedInto) == "runtime" ? runtime : module);
        EXPECT_EQ(modeOf(made[0]), 0700);
        page->loadRequest(requestFor("/page1"));
        ASSERT_TRUE(waitForEnds(1));
        EXPECT_NE(page->engine(), nullptr) << "the page runs on the real engine";
      } else {
        EXPECT_EQ(page->engine(), nullptr) << "no page process starts";
        EXPECT_TRUE(made.empty());
      }
    });
    const auto said = guardWarnings();
    if (*c.copiedInto) {
      EXPECT_EQ(said, std::vector<std::string>());
    } else {
      ASSERT_EQ(said.size(), 1u);
      EXPECT_NE(said[0].find("has no folder of the user's own to be copied into"), std::string::npos)
          << said[0];
      EXPECT_NE(said[0].find("pages run on the headless engine"), std::string::npos) << said[0];
    }
  }
  if (saved) {
    ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  EXPECT_EQ(copiesInTemp(), tempBefore) << "nothing copied into the temporary folder";
}

// The copy is checked again before every new view's page process starts, not only at navigations: a
// copy changed after the engine's start gives the new view no page process at all.
TEST_F(WebKitEngineTest, AGuardCopyChangedBeforeANewViewsPageProcessKeepsThatViewHeadless) {
  const auto before = guardCopies();
  onModuleCopy(folders().root / "module-checked-early", GuardFile::built, [&](host::WebKitLoader&) {
    auto first = newPage();
    ASSERT_NE(first->engine(), nullptr);
    std::vector<std::string> made;
    std::ranges::set_difference(guardCopies(), before, std::back_inserter(made));
    ASSERT_EQ(made.size(), 1u);
    const auto copy = std::filesystem::path(made[0]) / "qinglan-webkit-guard.so";
    ASSERT_TRUE(std::filesystem::remove(copy));
    std::ofstream(copy) << "another module";

    auto next = newPage();
    EXPECT_EQ(next->engine(), nullptr) << "headless from its making";
  });
  const auto said = guardWarnings();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("was removed or changed"), std::string::npos) << said[0];
}

// The window program's own window in this program, on the engine's module as the program loads it.
class WebKitWindowTest : public WebKitEngineTest {
 protected:
  static constexpr const char* kTitle = "qinglan-webkit-window-test";

  void SetUp() override {
    WebKitEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (support::commandOutput("command -v xdotool").empty())
      QINGLAN_SKIP_OR_FAIL_IN_CI("xdotool is not installed");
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
  // The page last made: the overlay's last page widget (what is drawn in front of pages lies above them).
  static GtkWidget* livePage() {
    for (GtkWidget* w = gtk_widget_get_last_child(overlay()); w; w = gtk_widget_get_prev_sibling(w)) {
      if (std::string(G_OBJECT_TYPE_NAME(w)) == "WebKitWebView") return w;
    }
    return nullptr;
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

// What stands in front of a live page (a load's progress bar along its top) shows above the page in the
// window, and the page stays live around it.
TEST_F(WebKitWindowTest, ABarInFrontOfALivePageShowsAboveIt) {
  server_.server().Get("/blue", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<title>blue</title><body style='margin:0;background:#0000ff'></body>", "text/html");
  });
  auto bar = View::create(Rect(0, 64, 160, 4));
  bar->setBackgroundColor(Color::rgb255(255, 0, 0));
  window_->addSubview(bar);
  page_->loadRequest(requestFor("/blue"));
  ASSERT_TRUE(waitForEnds(1));
  ASSERT_TRUE(
      waitFor("the page to show in its place", [&] { return placeOf(livePage()) == placeOfView(page_); }));
  // The widgets the window lays above the live page, as their places.
  const auto abovePage = [&] {
    std::vector<std::string> places;
    GtkWidget* page = livePage();
    for (GtkWidget* w = page ? gtk_widget_get_next_sibling(page) : nullptr; w;
         w = gtk_widget_get_next_sibling(w)) {
      if (gtk_widget_get_visible(w)) places.push_back(placeOf(w));
    }
    return places;
  };
  std::vector<std::string> seen;
  EXPECT_TRUE(waitFor("the bar's part of the screen above the live page",
                      [&] { return (seen = abovePage()) == std::vector<std::string>{placeOfView(bar)}; }))
      << "saw " << seen.size() << " above the page, the first at " << (seen.empty() ? "-" : seen[0])
      << "; the bar is at " << placeOfView(bar);
  // A bar that rests hidden (at the end of its fade, on the loop) leaves the page live there.
  base::RunLoop::main().post([bar] { bar->setHidden(true); });
  EXPECT_TRUE(waitFor("nothing above the page", [&] { return (seen = abovePage()).empty(); }))
      << "saw " << seen.size() << " above the page, the first at " << (seen.empty() ? "-" : seen[0]);
}

// A pick list of a page opens over it when clicked, marking the option selected now, and the option
// clicked becomes the page's: the list opened again marks it.
TEST_F(WebKitWindowTest, APickListOpensOnAClickMarkingTheOptionSelectedNowAndTheOptionClickedIsSent) {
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
  // The option the open list marks, as its button's title, drawn with the mark on that button.
  const auto marked = [] {
    auto sheet = ActionSheet::visibleActionSheets().back();
    auto mark = sheet->markLabel();
    const auto& buttons = sheet->buttons();
    const bool drawn = mark && std::any_of(buttons.begin(), buttons.end(), [&](const auto& b) {
                         return mark->superview() == b && b->tag() == sheet->markedButtonIndex();
                       });
    return drawn ? sheet->buttonTitleAtIndex(sheet->markedButtonIndex()) : std::string("none drawn");
  };
  const auto opened = [] { return !ActionSheet::visibleActionSheets().empty(); };
  const auto closed = [] { return ActionSheet::visibleActionSheets().empty(); };
  ASSERT_TRUE(loadAndClickThePage("/bank"));
  ASSERT_TRUE(waitFor("the pick list to open", opened));
  EXPECT_EQ(marked(), "请选择银行");
  auto bank = titled(ActionSheet::visibleActionSheets().back()->buttons(), "工商银行");
  ASSERT_TRUE(bank) << "the list offers the page's options";
  clickAt(inWindow(bank));
  ASSERT_TRUE(waitFor("the pick list to close", closed));

  ASSERT_TRUE(waitFor("the page to show again", [&] { return placeOf(livePage()) == placeOfView(page_); }));
  clickAt(inWindow(page_));
  ASSERT_TRUE(waitFor("the pick list to open again", opened));
  EXPECT_EQ(marked(), "工商银行");
  auto cancel = titled(ActionSheet::visibleActionSheets().back()->buttons(), "取消");
  ASSERT_TRUE(cancel);
  clickAt(inWindow(cancel));
  ASSERT_TRUE(waitFor("the pick list to close again", closed));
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
