#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/HttpError.h"
#include "platform/ui/views/ContentPainter.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/View.h"
#include "platform/ui/web/URLRequest.h"

namespace net {
class HttpSession;
class Task;
}  // namespace net

namespace ui {

class WebView;

enum class WebViewNavigationType { linkClicked, formSubmitted, backForward, reload, formResubmitted, other };

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  // Asked before every navigation, each redirect included; refusing a redirect ends the load with a
  // failure, refusing a new navigation leaves the page as it was.
  virtual bool webViewShouldStartLoadWithRequestNavigationType(WebView& webView, const URLRequest& request,
                                                               WebViewNavigationType navigationType) {
    (void)webView;
    (void)request;
    (void)navigationType;
    return true;
  }
  virtual void webViewDidStartLoad(WebView& webView) { (void)webView; }
  virtual void webViewDidFinishLoad(WebView& webView) { (void)webView; }
  virtual void webViewDidFailLoadWithError(WebView& webView, const net::HttpError& error) {
    (void)webView;
    (void)error;
  }
};

class Image;

// A real web engine behind a web view (the window's): it fetches, runs and draws pages itself, and asks
// its view before every navigation. Without one the view is its own small headless engine.
class WebEngine {
 public:
  virtual ~WebEngine() = default;
  virtual void load(const URLRequest& request) = 0;
  virtual void loadHTML(const std::string& html, const URL& baseURL) = 0;
  // Reloads bypassing the cache.
  virtual void reload() = 0;
  virtual void stop() = 0;
  virtual bool canGoBack() const = 0;
  virtual bool canGoForward() const = 0;
  virtual void goBack() = 0;
  virtual void goForward() = 0;
  virtual bool isLoading() const = 0;
  // The address of the page shown (after its redirects), if any.
  virtual std::optional<URL> currentURL() const = 0;
  virtual std::string title() const = 0;
  // The page's text as a person reads it, as far as the engine has told it.
  virtual std::string pageText() const = 0;
  // Runs a script in the page; `done` gets its answer as text (nothing on an error) on the main loop.
  virtual void evaluateScript(const std::string& script,
                              std::function<void(std::optional<std::string> answer)> done) = 0;
  // The keyboard (see KeyboardFocus): whether the page is live on screen and can take the keys, which
  // then go to the engine and none to the screen; giving it them, at its first control (forward) or its
  // last; taking them back for the screen's controls.
  virtual bool takesKeys() const { return false; }
  // Whether the page's focused control is a password field: its keys are secrets (see keyForReaders).
  virtual bool editsSecret() const { return false; }
  virtual void focusPage(bool forward) { (void)forward; }
  virtual void unfocusPage() {}
};

// An engine with no page that moves: never loading, no history, no address and no title. What shows in
// place of a page (an engine that cannot run here, a test's still page) builds on it.
class StillPageEngine : public WebEngine {
 public:
  void stop() override {}
  bool canGoBack() const override { return false; }
  bool canGoForward() const override { return false; }
  void goBack() override {}
  void goForward() override {}
  bool isLoading() const override { return false; }
  std::optional<URL> currentURL() const override { return std::nullopt; }
  std::string title() const override { return {}; }
};

// The embedded web view, headless: it fetches pages through the HTTP session, following redirects one
// by one through its delegate, keeps the page's source and title and a back list, and draws no page.
// Loads start on the main run loop after the call that asked for them, as on the platform, so a
// delegate set right after the load still hears of it. Addresses of other schemes (telephone) go to the
// application. A page's own navigations (a link, a script changing the location, a frame) are made with
// navigateTo and loadFrame. An address that carries a user or password (which would go as credentials
// to the host it names) is refused on either engine before the delegate is asked, as a refused
// navigation: a load or a link leaves the page as it was, a redirect ends the load with its failure.
class WebView : public View {
 public:
  static constexpr int kMaxRedirects = 16;
  // The web engine's failure when a delegate refuses a redirect of a load in progress.
  static constexpr const char* kWebKitErrorDomain = "WebKitErrorDomain";
  static constexpr int kFrameLoadInterruptedByPolicyChange = 102;

  static std::shared_ptr<WebView> create(Rect frame = {});
  explicit WebView(Rect frame = {});
  ~WebView() override;

  // Web views made after this call run on engines it makes (the window installs the real one); an empty
  // factory brings back the headless engine.
  using EngineFactory = std::function<std::unique_ptr<WebEngine>(WebView& view)>;
  static void setEngineFactory(EngineFactory factory);
  WebEngine* engine() const { return engine_.get(); }

  // Removes what pages left behind on every engine, so that the next person's pages find nothing of the
  // last one's: cookies, local storage, databases, service workers and the pages' caches. A page that
  // any web view is asked to load, reload or go to meanwhile waits until the removal is done; loads
  // already under way go on. Without the real engine (headless), its stores of earlier window runs are
  // removed on disk in the data folder. `done(true)` runs on the main loop once everything is removed
  // (before the pages that waited), never inside this call; `done(false)` once kWebsiteDataClearingBound
  // seconds passed without the engine's word, and the pages that waited go then.
  static constexpr double kWebsiteDataClearingBound = 10.0;
  static void clearWebsiteData(std::function<void(bool removed)> done = {});
  static bool isClearingWebsiteData();
  // The real engine's own removal, installed by the window host: it calls `done` once the engine is
  // done, on the main loop. Empty: only the headless engine's data is removed.
  using WebsiteDataClearer = std::function<void(std::function<void()> done)>;
  static void setWebsiteDataClearer(WebsiteDataClearer clearer);

  // Called by an engine. Asks the delegate about a navigation (a redirect among them) and keeps the
  // view's rules: other schemes go to the application, never into the view. Returns whether it may go.
  bool engineShouldNavigate(const URLRequest& request, WebViewNavigationType type);
  void engineDidStartLoad();
  void engineDidFinishLoad();
  void engineDidFailLoad(const net::HttpError& error);
  // Called by an engine that cannot show pages after all: the view is its own headless engine from then
  // on and starts there the load the engine held, an address or a page's source with its base (the
  // engine is gone when this returns).
  void engineUnavailable(std::optional<URLRequest> held, std::optional<std::string> heldHTML);
  // The ground a live page stands on until the engine has painted it: a page's own background where it
  // sets none, so the screen behind a clear web view (a bar's colour) never shows for the page before it
  // comes. Painted under the page's picture.
  static constexpr Color kLivePageGround = Color{1, 1, 1, 1};
  // The picture of the page the engine took last: painted at the view's frame (pictures of the screen,
  // and while something of the platform's lies over the live page).
  std::shared_ptr<Image> pageSnapshot() const { return snapshot_; }
  void setPageSnapshot(std::shared_ptr<Image> snapshot) {
    snapshot_ = std::move(snapshot);
    markDamaged();
  }
  // The text of the page shown: the engine's, or the headless page's source.
  std::string pageText() const;

  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

  void loadRequest(const URLRequest& request);
  // The page's address is the base address, or "about:blank" without one.
  void loadHTMLStringBaseURL(const std::string& html, std::optional<URL> baseURL);
  void reload();
  // Ends the loads in progress; each reports a cancellation failure.
  void stopLoading();
  bool canGoBack() const;
  bool canGoForward() const;
  void goBack();
  void goForward();
  bool isLoading() const;
  // How many loads the engine started in this view: a reader tells one load of a page from the next.
  unsigned loadsStarted() const { return loadsStarted_; }
  // The request of the page shown; nothing before the first page.
  std::optional<URLRequest> request() const;

  // Answers "document.title" (from <title>), "document.readyState" ("loading" while a page loads,
  // "complete" after) and "window.location.href"; any script given an answer with setScriptAnswer
  // answers that, before these. Everything else answers the empty text.
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script);

  std::shared_ptr<ScrollView> scrollView() const { return scrollView_; }
  bool scalesPageToFit() const { return scalesPageToFit_; }
  void setScalesPageToFit(bool scales) { scalesPageToFit_ = scales; }

  // A navigation of the page itself (a link or a script), asked of the delegate with `type`. A relative
  // address resolves against the page's.
  void navigateTo(const std::string& address,
                  WebViewNavigationType type = WebViewNavigationType::linkClicked);
  // A frame inside the page loads an address: the delegate is asked (the request's main document is the
  // page) and hears of its start and end, but the page stays as it is.
  void loadFrame(const std::string& address);
  // The source of the page shown.
  const std::string& html() const { return document_ ? document_->html : empty_; }
  const std::vector<std::string>& evaluatedScripts() const { return scripts_; }
  static void setScriptAnswer(const std::string& script, const std::string& answer);
  static void clearScriptAnswers();

  void layoutSubviews() override;
  void paintContent(ContentPainter& painter) const override { painter.paintWebView(*this); }

 private:
  struct Entry {
    URLRequest request;
    std::optional<std::string> html;
  };
  struct Load {
    std::uint64_t id = 0;
    URLRequest request;
    WebViewNavigationType type = WebViewNavigationType::other;
    int redirects = 0;
    std::shared_ptr<net::Task> task;
    bool frame = false;
    // The back list entry the load goes to; -1 for a new page.
    int historyIndex = -1;
    std::optional<std::string> html;
  };
  struct Document {
    URLRequest request;
    std::string html;
    std::string title;
  };

  void startNavigation(URLRequest request, WebViewNavigationType type, int historyIndex,
                       std::optional<std::string> html, bool frame);
  void fetch(std::uint64_t id);
  void onResponse(std::uint64_t id, int status, const std::map<std::string, std::string>& headers,
                  const std::string& body, bool fromCache);
  void onFailure(std::uint64_t id, const net::HttpError& error);
  void finishLoad(std::uint64_t id, std::string body, const std::map<std::string, std::string>& headers);
  Load* findLoad(std::uint64_t id);
  // Removes the load and tells the delegate it failed.
  void failLoad(std::uint64_t id, const net::HttpError& error);
  // Ends the page load in progress (when a new page starts) with a cancellation the delegate hears of.
  void interruptMainLoad();
  void post(std::function<void(WebView&)> step);
  // As post, but a step that starts a page waits for a clearing of the pages' data under way.
  void postLoad(std::function<void(WebView&)> step);

  std::weak_ptr<WebViewDelegate> delegate_;
  unsigned loadsStarted_ = 0;
  std::shared_ptr<ScrollView> scrollView_;
  bool scalesPageToFit_ = false;
  std::shared_ptr<net::HttpSession> session_;
  std::optional<Load> mainLoad_;
  std::vector<Load> frameLoads_;
  std::uint64_t nextLoadId_ = 0;
  std::optional<Document> document_;
  std::vector<Entry> history_;
  int current_ = -1;
  std::vector<std::string> scripts_;
  std::string empty_;
  std::unique_ptr<WebEngine> engine_;
  std::shared_ptr<Image> snapshot_;
};

}  // namespace ui
