#pragma once

// The engine's tests share these: the engine's stores and window for this program, sites of the tests'
// own, and the fixtures over a live page and over the window program's window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/host/paint/ScreenFit.h"
#include "platform/host/web/WebKitLoader.h"
#include "platform/host/window/GlibLoop.h"
#include "platform/host/window/WindowHost.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/web/WebViewFixture.h"
#include "support/CommandOutput.h"
#include "support/Skip.h"
#include "support/WebEngineCache.h"

namespace ui::testing {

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

EngineFolders& folders();

// The permission bits of a folder, or -1 when there is none.
int modeOf(const std::filesystem::path& path);

// The toolkit's window the live pages are laid in; pages of views in the test's window show in it, as
// the program's do.
struct PageWindow {
  GtkWidget* window = nullptr;
  GtkWidget* overlay = nullptr;
  base::LoopObserver placing;
  // The engine as the window program has it: a module loaded at the first page.
  std::unique_ptr<host::WebKitLoader> loader;
};

PageWindow& pageWindow();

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
std::filesystem::path builtGuard();

// The folders of the guards' copies the engines in this program made, found through the folder each
// keeps open.
std::set<std::string> guardCopies();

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

}  // namespace ui::testing
