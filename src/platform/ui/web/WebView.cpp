/*
 * Runs each web view in one of two modes: with an engine, calls are handed to it and its events
 * come back through the engine methods to the delegate; without one, the view works from its own
 * history, document and loads. Calls that start a page go through postLoad, which queues them on
 * the main run loop or holds them while website data is being cleared. Queued steps look at
 * engine_ again, because engineUnavailable can drop it between the call and the step. The engine
 * factory and the clearing state are shared by all views.
 */
#include "platform/ui/web/WebView.h"

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/net/CookieJar.h"
#include "platform/net/HttpSession.h"
#include "platform/store/CachesFolder.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/web/URLCache.h"
#include "platform/ui/web/WebViewInternal.h"

namespace ui {

namespace web_view_internal {

// Compares exactly, which works because URL stores its scheme in lower case.
bool isWebScheme(const std::string& scheme) {
  return scheme == "http" || scheme == "https";
}

// The warning leaves out the address itself, so the password in it is not written to the log here.
bool carriesCredentials(const URL& url) {
  if (!net::HttpSession::hasUserInfo(url.absoluteString())) return false;
  base::logWarning("web view: refused an address that carries a user or password");
  return true;
}

}  // namespace web_view_internal

using web_view_internal::carriesCredentials;
using web_view_internal::isWebScheme;

namespace {

// A local static is built on first use, so the factory can be installed at any point of the start
// without depending on the order of static initialisation.
WebView::EngineFactory& engineFactory() {
  static WebView::EngineFactory factory;
  return factory;
}

// The clearings of the pages' data under way, and the page loads waiting for them to end.
struct WebsiteDataClearing {
  WebView::WebsiteDataClearer engineClearer;
  // A count, not a flag, since a second clearing may begin before the first has ended.
  int running = 0;
  std::vector<std::function<void()>> held;
};

WebsiteDataClearing& websiteDataClearing() {
  static WebsiteDataClearing state;
  return state;
}

}  // namespace

std::shared_ptr<WebView> WebView::create(Rect frame) {
  return std::make_shared<WebView>(frame);
}

WebView::WebView(Rect frame) : View(frame) {
  scrollView_ = ScrollView::create(bounds());
  scrollView_->setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
  addSubview(scrollView_);
  // The engine is made while the view is still being constructed, when no shared_ptr owns it yet.
  // The factory must therefore not call back into methods that use shared_from_this, such as
  // engineDidStartLoad. A null engine leaves the view headless.
  if (auto& factory = engineFactory()) engine_ = factory(*this);
}

void WebView::setEngineFactory(EngineFactory factory) {
  engineFactory() = std::move(factory);
}

void WebView::setWebsiteDataClearer(WebsiteDataClearer clearer) {
  websiteDataClearing().engineClearer = std::move(clearer);
}

bool WebView::isClearingWebsiteData() {
  return websiteDataClearing().running > 0;
}

// Cookies and cached responses go inside the call; the rest depends on whether a clearer is
// installed. Without one the stores are removed on disk at once and no page is held. With one, the
// clearer's answer races a timer, and pages asked for meanwhile collect in held.
void WebView::clearWebsiteData(std::function<void(bool removed)> done) {
  auto& state = websiteDataClearing();
  // The headless engine's at once: its cookies and the shared page cache (which empties the real
  // engine's cache too).
  net::CookieJar::webPages()->clear();
  URLCache::shared().removeAllCachedResponses();
  if (!state.engineClearer) {
    // No engine runs that could hold its files open or write them back: they go on disk.
    const bool removed = store::CachesFolder::removeWebEngineStores();
    if (done) base::RunLoop::main().post([done = std::move(done), removed] { done(removed); });
    return;
  }
  // The real engine's at its own pace; the pages asked for meanwhile go once it is done, or once it has
  // had its time: an engine that never answers must not hold every page for good.
  struct Run {
    std::function<void(bool)> done;
    base::Timer bound;
    bool ended = false;
  };
  // Shared by the timer's and the clearer's copies of end. Whichever runs first sets ended and the
  // later one returns at once, so each clearing lowers the count exactly once.
  auto run = std::make_shared<Run>();
  run->done = std::move(done);
  auto end = [run](bool removed) {
    if (run->ended) return;
    run->ended = true;
    run->bound.invalidate();
    // The caller hears of it before the pages that waited start.
    if (run->done) base::RunLoop::main().post([done = std::move(run->done), removed] { done(removed); });
    auto& clearing = websiteDataClearing();
    // Pages go only when the last clearing ends: with two under way, the first end leaves 1 and
    // they keep waiting, the second reaches 0 and posts them in the order they were asked for.
    if (--clearing.running == 0) {
      auto held = std::move(clearing.held);
      clearing.held.clear();
      for (auto& step : held) base::RunLoop::main().post(std::move(step));
    }
  };
  // Counting and setting the timer come before the clearer is called, because it may answer inside
  // that call. End would then find a count to lower and a timer to stop; otherwise the count would
  // drop below zero.
  ++state.running;
  run->bound = base::RunLoop::main().schedule(kWebsiteDataClearingBound, false, [end] { end(false); });
  state.engineClearer([end] { end(true); });
}

bool WebView::canGoBack() const {
  return engine_ ? engine_->canGoBack() : current_ > 0;
}

bool WebView::canGoForward() const {
  if (engine_) return engine_->canGoForward();
  // current_ is -1 before the first page, which rules out both directions. With three entries,
  // index 1 can go forward and index 2 cannot.
  return current_ >= 0 && current_ + 1 < static_cast<int>(history_.size());
}

bool WebView::isLoading() const {
  if (engine_) return engine_->isLoading();
  return mainLoad_.has_value() || !frameLoads_.empty();
}

// The order matters: an address with credentials is refused before the delegate sees it, and the
// delegate can veto an address of another scheme before the application gets it. The engine
// receives false for a handed-over address as well as for a refused one, so it must not load in
// either case.
bool WebView::engineShouldNavigate(const URLRequest& request, WebViewNavigationType type) {
  if (carriesCredentials(request.url())) return false;
  // Delegates may release the screen that holds this view.
  auto protector = shared_from_this();
  if (auto d = delegate()) {
    if (!d->webViewShouldStartLoadWithRequestNavigationType(*this, request, type)) return false;
  }
  const std::string scheme = request.url().scheme();
  if (!isWebScheme(scheme) && scheme != "about") {
    // The system handles other schemes (a call for "tel:"); the page stays.
    Application::shared().openURL(request.url());
    return false;
  }
  return true;
}

void WebView::engineDidStartLoad() {
  auto protector = shared_from_this();
  // Counted before the delegate is told, so a delegate that reads loadsStarted in its callback
  // sees the new load included.
  ++loadsStarted_;
  if (auto d = delegate()) d->webViewDidStartLoad(*this);
}

void WebView::engineDidFinishLoad() {
  auto protector = shared_from_this();
  // A reader reads a page once it is whole.
  accessibilityChanged();
  if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void WebView::engineDidFailLoad(const net::HttpError& error) {
  auto protector = shared_from_this();
  if (auto d = delegate()) d->webViewDidFailLoadWithError(*this, error);
}

// Both arguments are taken by value, so they outlive the engine that passed them. The engine is
// destroyed while its own call is still running and must touch none of its members afterwards.
// Source without a held request is dropped.
void WebView::engineUnavailable(std::optional<URLRequest> held, std::optional<std::string> heldHTML) {
  auto protector = shared_from_this();
  // Has to come before the navigation below, since the view counts as headless only once engine_
  // is empty.
  engine_.reset();
  // The live page's ground and picture go with the engine.
  snapshot_.reset();
  markDamaged();
  if (held) startNavigation(*held, WebViewNavigationType::other, -1, std::move(heldHTML), false);
}

std::string WebView::pageText() const {
  if (engine_) return engine_->pageText();
  return document_ ? document_->html : std::string();
}

// Cancels the transfers only; the delegate gets no failure from here, unlike with stopLoading.
WebView::~WebView() {
  if (mainLoad_ && mainLoad_->task) mainLoad_->task->cancel();
  for (auto& load : frameLoads_) {
    if (load.task) load.task->cancel();
  }
}

void WebView::layoutSubviews() {
  scrollView_->setFrame(bounds());
  scrollView_->setContentSize(bounds().size);
}

// The queued step holds the view weakly: it does not keep a released view alive, and is dropped if
// the view is gone. While it runs, the locked pointer keeps the view alive even if a delegate
// releases it.
void WebView::post(std::function<void(WebView&)> step) {
  std::weak_ptr<View> weak = weak_from_this();
  base::RunLoop::main().post([weak, step = std::move(step)] {
    if (auto self = std::static_pointer_cast<WebView>(weak.lock())) step(*self);
  });
}

// The clearing is checked when the call is made, not when the step runs, so a step already posted
// is not held by a clearing that begins after it. A held step keeps only a weak pointer too, so a
// view released during the wait loads nothing.
void WebView::postLoad(std::function<void(WebView&)> step) {
  auto& clearing = websiteDataClearing();
  if (clearing.running == 0) {
    post(std::move(step));
    return;
  }
  std::weak_ptr<View> weak = weak_from_this();
  clearing.held.push_back([weak, step = std::move(step)] {
    if (auto self = std::static_pointer_cast<WebView>(weak.lock())) step(*self);
  });
}

void WebView::loadRequest(const URLRequest& request) {
  if (engine_) {
    postLoad([request](WebView& self) {
      if (carriesCredentials(request.url())) return;
      const std::string scheme = request.url().scheme();
      // The view takes web pages only; anything else is the application's, as a link would be.
      if (!isWebScheme(scheme) && scheme != "about") {
        // Run for its side effects: it asks the delegate and then passes the address to the
        // application. The answer is not needed, as nothing is loaded here whichever way it goes.
        self.engineShouldNavigate(request, WebViewNavigationType::other);
        return;
      }
      // The engine seen at the call may have given up since; the same request then starts headless
      // as a new page, which is what index -1 means.
      if (self.engine_) {
        self.engine_->load(request);
      } else {
        self.startNavigation(request, WebViewNavigationType::other, -1, std::nullopt, false);
      }
    });
    return;
  }
  postLoad([request](WebView& self) {
    self.startNavigation(request, WebViewNavigationType::other, -1, std::nullopt, false);
  });
}

void WebView::loadHTMLStringBaseURL(const std::string& html, std::optional<URL> baseURL) {
  // Dereferencing is fine for this literal: it has a valid scheme and no whitespace, so it always
  // parses.
  URLRequest request(baseURL ? *baseURL : *URL::URLWithString("about:blank"));
  if (engine_) {
    postLoad([request, html](WebView& self) {
      // The page's own addresses resolve against its base.
      if (carriesCredentials(request.url())) return;
      if (self.engine_) {
        self.engine_->loadHTML(html, request.url());
      } else {
        self.startNavigation(request, WebViewNavigationType::other, -1, html, false);
      }
    });
    return;
  }
  postLoad([request, html](WebView& self) {
    self.startNavigation(request, WebViewNavigationType::other, -1, html, false);
  });
}

void WebView::reload() {
  if (engine_) {
    postLoad([](WebView& self) {
      if (self.engine_) self.engine_->reload();
    });
    return;
  }
  if (current_ < 0) return;
  // The index is fixed at the call, so the reload goes to the page current then, even if another
  // becomes current before the step runs.
  const int index = current_;
  postLoad([index](WebView& self) {
    if (index >= static_cast<int>(self.history_.size())) return;
    // A copy, so the policy set for this one load does not stay in the history. Its html goes
    // along too, so a page loaded from source keeps that source.
    Entry entry = self.history_[static_cast<std::size_t>(index)];
    entry.request.setCachePolicy(URLRequest::CachePolicy::reloadIgnoringLocalCacheData);
    self.startNavigation(entry.request, WebViewNavigationType::reload, index, entry.html, false);
  });
}

void WebView::goBack() {
  if (!canGoBack()) return;
  if (engine_) {
    postLoad([](WebView& self) {
      if (self.engine_) self.engine_->goBack();
    });
    return;
  }
  // current_ is not moved here; the target index travels with the navigation. Two calls in a row
  // with current_ at 2 therefore both ask for entry 1, not for 1 and then 0.
  const int index = current_ - 1;
  postLoad([index](WebView& self) {
    if (index < 0 || index >= static_cast<int>(self.history_.size())) return;
    Entry entry = self.history_[static_cast<std::size_t>(index)];
    // Going back prefers the stored copy whatever its age and fetches only when there is none.
    entry.request.setCachePolicy(URLRequest::CachePolicy::returnCacheDataElseLoad);
    self.startNavigation(entry.request, WebViewNavigationType::backForward, index, entry.html, false);
  });
}

void WebView::goForward() {
  if (!canGoForward()) return;
  if (engine_) {
    postLoad([](WebView& self) {
      if (self.engine_) self.engine_->goForward();
    });
    return;
  }
  const int index = current_ + 1;
  // Only the upper bound is checked again: canGoForward required current_ to be at least 0, so the
  // index is 1 or more.
  postLoad([index](WebView& self) {
    if (index >= static_cast<int>(self.history_.size())) return;
    Entry entry = self.history_[static_cast<std::size_t>(index)];
    entry.request.setCachePolicy(URLRequest::CachePolicy::returnCacheDataElseLoad);
    self.startNavigation(entry.request, WebViewNavigationType::backForward, index, entry.html, false);
  });
}

void WebView::navigateTo(const std::string& address, WebViewNavigationType type) {
  if (engine_) {
    // A real page navigates by itself; from outside, it is a load the delegate is asked about.
    auto base = engine_->currentURL();
    auto url = base ? URL::URLWithStringRelativeToURL(address, *base) : URL::URLWithString(address);
    // Goes through loadRequest, so the credential check, the scheme rule and the wait for a
    // clearing apply here as well. An address that does not resolve is dropped silently.
    if (url) loadRequest(URLRequest(*url));
    (void)type;
    return;
  }
  // Resolved now, against the page shown at the call, because another page may be showing by the
  // time the step runs. Before the first page there is no base, so only an absolute address works.
  std::optional<URL> url = document_ ? URL::URLWithStringRelativeToURL(address, document_->request.url())
                                     : URL::URLWithString(address);
  if (!url) return;
  URLRequest request(*url);
  postLoad([request, type](WebView& self) { self.startNavigation(request, type, -1, std::nullopt, false); });
}

void WebView::loadFrame(const std::string& address) {
  std::optional<URL> url = document_ ? URL::URLWithStringRelativeToURL(address, document_->request.url())
                                     : URL::URLWithString(address);
  if (!url) return;
  URLRequest request(*url);
  // Set before posting for the same reason: the frame belongs to the page that asked for it.
  // Without a page the request counts as its own main document.
  if (document_) request.setMainDocumentURL(document_->request.url());
  postLoad([request](WebView& self) {
    self.startNavigation(request, WebViewNavigationType::other, -1, std::nullopt, true);
  });
}

// An engine tells only its address, so the request built for it has the default method, policy and
// timeout and no headers. The headless view returns the request kept with its document.
std::optional<URLRequest> WebView::request() const {
  if (engine_) {
    auto url = engine_->currentURL();
    if (!url) return std::nullopt;
    return URLRequest(*url);
  }
  if (!document_) return std::nullopt;
  return document_->request;
}

void WebView::stopLoading() {
  if (engine_) {
    engine_->stop();
    return;
  }
  std::vector<std::uint64_t> stopped;
  if (mainLoad_) {
    if (mainLoad_->task) mainLoad_->task->cancel();
    stopped.push_back(mainLoad_->id);
  }
  for (auto& load : frameLoads_) {
    if (load.task) load.task->cancel();
    stopped.push_back(load.id);
  }
  // The loads are gone before any report runs, so a delegate told of a cancellation no longer
  // finds them in isLoading. A page with two frames still loading gives three reports.
  mainLoad_.reset();
  frameLoads_.clear();
  // The delegate hears of each cancellation afterwards, not inside the call that stopped them.
  for (size_t i = 0; i < stopped.size(); ++i) {
    post([](WebView& self) {
      if (auto d = self.delegate()) d->webViewDidFailLoadWithError(self, net::HttpErrors::cancelled());
    });
  }
}

}  // namespace ui
