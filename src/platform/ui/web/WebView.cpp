#include "platform/ui/web/WebView.h"

#include <algorithm>
#include <cctype>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Text.h"
#include "platform/net/CookieJar.h"
#include "platform/net/HttpSession.h"
#include "platform/store/CachesFolder.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/web/URLCache.h"

namespace ui {

namespace {

WebView::EngineFactory& engineFactory() {
  static WebView::EngineFactory factory;
  return factory;
}

// The clearings of the pages' data under way, and the page loads waiting for them to end.
struct WebsiteDataClearing {
  WebView::WebsiteDataClearer engineClearer;
  int running = 0;
  std::vector<std::function<void()>> held;
};

WebsiteDataClearing& websiteDataClearing() {
  static WebsiteDataClearing state;
  return state;
}

std::map<std::string, std::string>& scriptAnswers() {
  static std::map<std::string, std::string> answers;
  return answers;
}

std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

bool isWebScheme(const std::string& scheme) {
  return scheme == "http" || scheme == "https";
}

// A user or password in a page's address would go as credentials to whatever host the address names,
// so such an address is refused before anyone acts on it: the delegate, the application or the network.
bool carriesCredentials(const URL& url) {
  if (!net::HttpSession::hasUserInfo(url.absoluteString())) return false;
  base::logWarning("web view: refused an address that carries a user or password");
  return true;
}

void appendUtf8(std::string& out, unsigned long code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x110000) {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// What the platform's engine reports when a redirect is refused.
net::HttpError refusedRedirect() {
  return net::HttpError{WebView::kWebKitErrorDomain, WebView::kFrameLoadInterruptedByPolicyChange,
                        "帧框加载已中断", "redirect refused"};
}

// The character references a title may hold: the common named ones and numeric ones.
std::string decodeEntities(const std::string& text) {
  static const std::map<std::string, std::string> kNamed = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}, {"middot", "·"}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '&') {
      size_t semi = text.find(';', i);
      if (semi != std::string::npos && semi - i <= 10) {
        std::string name = text.substr(i + 1, semi - i - 1);
        if (!name.empty() && name[0] == '#') {
          bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
          std::string digits = name.substr(hex ? 2 : 1);
          if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [hex](unsigned char c) {
                return hex ? std::isxdigit(c) : std::isdigit(c);
              })) {
            appendUtf8(out, std::stoul(digits, nullptr, hex ? 16 : 10));
            i = semi + 1;
            continue;
          }
        } else if (auto it = kNamed.find(name); it != kNamed.end()) {
          out += it->second;
          i = semi + 1;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return out;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The text between "<title ...>" and the first "</title>" after it (names in any case, blanks allowed
// before the closing ">"), found by plain scans of the page.
std::optional<std::string> rawTitleOf(const std::string& html) {
  const std::string lower = lowercase(html);
  const size_t open = lower.find("<title");
  if (open == std::string::npos) return std::nullopt;
  const size_t start = lower.find('>', open + 6);
  if (start == std::string::npos) return std::nullopt;
  for (size_t close = lower.find("</title", start + 1); close != std::string::npos;
       close = lower.find("</title", close + 1)) {
    size_t i = close + 7;
    while (i < lower.size() && isBlank(lower[i])) ++i;
    if (i < lower.size() && lower[i] == '>') return html.substr(start + 1, close - start - 1);
  }
  return std::nullopt;
}

// The charset named by a "<meta ... charset=NAME" of the page's head, found by plain scans.
std::string metaCharsetOf(const std::string& head) {
  const std::string lower = lowercase(head);
  for (size_t meta = lower.find("<meta"); meta != std::string::npos; meta = lower.find("<meta", meta + 1)) {
    const size_t end = std::min(lower.find('>', meta), lower.size());
    for (size_t at = lower.find("charset", meta); at != std::string::npos && at < end;
         at = lower.find("charset", at + 1)) {
      size_t i = at + 7;
      while (i < end && isBlank(lower[i])) ++i;
      if (i >= end || lower[i] != '=') continue;
      ++i;
      while (i < end && isBlank(lower[i])) ++i;
      if (i < end && (lower[i] == '"' || lower[i] == '\'')) ++i;
      size_t nameEnd = i;
      while (nameEnd < end && (std::isalnum(static_cast<unsigned char>(lower[nameEnd])) ||
                               lower[nameEnd] == '_' || lower[nameEnd] == '-')) {
        ++nameEnd;
      }
      if (nameEnd > i) return lower.substr(i, nameEnd - i);
    }
  }
  return {};
}

std::string titleOf(const std::string& html) {
  const auto title = rawTitleOf(html);
  if (!title) return {};
  std::string raw = decodeEntities(*title);
  // White space inside a title shows as single spaces.
  std::string collapsed;
  bool blank = false;
  for (char c : raw) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      blank = true;
      continue;
    }
    if (blank && !collapsed.empty()) collapsed += ' ';
    blank = false;
    collapsed += c;
  }
  return collapsed;
}

// Pages of the Chinese web often come in GB encodings; the page text is kept in UTF-8.
std::string decodeBody(const std::string& body, const std::map<std::string, std::string>& headers) {
  std::string charset;
  if (auto it = headers.find("content-type"); it != headers.end()) {
    std::string type = lowercase(it->second);
    if (size_t at = type.find("charset="); at != std::string::npos) charset = trim(type.substr(at + 8));
  }
  if (charset.empty()) {
    charset = metaCharsetOf(body.substr(0, 2048));
  }
  if (charset == "gbk" || charset == "gb2312" || charset == "gb18030") {
    if (auto text = base::fromGB18030(body)) return *text;
  }
  return body;
}

}  // namespace

std::shared_ptr<WebView> WebView::create(Rect frame) {
  return std::make_shared<WebView>(frame);
}

WebView::WebView(Rect frame) : View(frame) {
  scrollView_ = ScrollView::create(bounds());
  scrollView_->setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
  addSubview(scrollView_);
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
  auto run = std::make_shared<Run>();
  run->done = std::move(done);
  auto end = [run](bool removed) {
    if (run->ended) return;
    run->ended = true;
    run->bound.invalidate();
    // The caller hears of it before the pages that waited start.
    if (run->done) base::RunLoop::main().post([done = std::move(run->done), removed] { done(removed); });
    auto& clearing = websiteDataClearing();
    if (--clearing.running == 0) {
      auto held = std::move(clearing.held);
      clearing.held.clear();
      for (auto& step : held) base::RunLoop::main().post(std::move(step));
    }
  };
  ++state.running;
  run->bound = base::RunLoop::main().schedule(kWebsiteDataClearingBound, false, [end] { end(false); });
  state.engineClearer([end] { end(true); });
}

bool WebView::canGoBack() const {
  return engine_ ? engine_->canGoBack() : current_ > 0;
}

bool WebView::canGoForward() const {
  if (engine_) return engine_->canGoForward();
  return current_ >= 0 && current_ + 1 < static_cast<int>(history_.size());
}

bool WebView::isLoading() const {
  if (engine_) return engine_->isLoading();
  return mainLoad_.has_value() || !frameLoads_.empty();
}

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
  if (auto d = delegate()) d->webViewDidStartLoad(*this);
}

void WebView::engineDidFinishLoad() {
  auto protector = shared_from_this();
  if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void WebView::engineDidFailLoad(const net::HttpError& error) {
  auto protector = shared_from_this();
  if (auto d = delegate()) d->webViewDidFailLoadWithError(*this, error);
}

void WebView::engineUnavailable(std::optional<URLRequest> held, std::optional<std::string> heldHTML) {
  auto protector = shared_from_this();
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

void WebView::post(std::function<void(WebView&)> step) {
  std::weak_ptr<View> weak = weak_from_this();
  base::RunLoop::main().post([weak, step = std::move(step)] {
    if (auto self = std::static_pointer_cast<WebView>(weak.lock())) step(*self);
  });
}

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
        self.engineShouldNavigate(request, WebViewNavigationType::other);
        return;
      }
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
  const int index = current_;
  postLoad([index](WebView& self) {
    if (index >= static_cast<int>(self.history_.size())) return;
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
  const int index = current_ - 1;
  postLoad([index](WebView& self) {
    if (index < 0 || index >= static_cast<int>(self.history_.size())) return;
    Entry entry = self.history_[static_cast<std::size_t>(index)];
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
    if (url) loadRequest(URLRequest(*url));
    (void)type;
    return;
  }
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
  if (document_) request.setMainDocumentURL(document_->request.url());
  postLoad([request](WebView& self) {
    self.startNavigation(request, WebViewNavigationType::other, -1, std::nullopt, true);
  });
}

std::optional<URLRequest> WebView::request() const {
  if (engine_) {
    auto url = engine_->currentURL();
    if (!url) return std::nullopt;
    return URLRequest(*url);
  }
  if (!document_) return std::nullopt;
  return document_->request;
}

void WebView::startNavigation(URLRequest request, WebViewNavigationType type, int historyIndex,
                              std::optional<std::string> html, bool frame) {
  if (carriesCredentials(request.url())) return;
  // Delegates may release the screen that holds this view.
  auto protector = shared_from_this();
  if (auto d = delegate()) {
    if (!d->webViewShouldStartLoadWithRequestNavigationType(*this, request, type)) return;
  }
  const std::string scheme = request.url().scheme();
  if (!html && !isWebScheme(scheme) && scheme != "about") {
    // The system handles other schemes (a call for "tel:"); the page stays.
    Application::shared().openURL(request.url());
    return;
  }
  if (!frame) interruptMainLoad();
  Load load;
  load.id = ++nextLoadId_;
  load.request = std::move(request);
  load.type = type;
  load.frame = frame;
  load.historyIndex = historyIndex;
  load.html = std::move(html);
  const std::uint64_t id = load.id;
  if (frame) {
    frameLoads_.push_back(std::move(load));
  } else {
    mainLoad_ = std::move(load);
  }
  if (auto d = delegate()) d->webViewDidStartLoad(*this);
  Load* started = findLoad(id);
  if (!started) return;  // stopped from the delegate
  if (started->html || started->request.url().scheme() == "about") {
    std::string body = started->html.value_or(std::string());
    post([id, body](WebView& self) { self.finishLoad(id, body, {}); });
    return;
  }
  fetch(id);
}

WebView::Load* WebView::findLoad(std::uint64_t id) {
  if (mainLoad_ && mainLoad_->id == id) return &*mainLoad_;
  for (auto& load : frameLoads_) {
    if (load.id == id) return &load;
  }
  return nullptr;
}

void WebView::fetch(std::uint64_t id) {
  Load* load = findLoad(id);
  if (!load) return;
  if (auto cached = URLCache::shared().cachedResponseForRequest(load->request)) {
    auto response = *cached;
    post([id, response](WebView& self) {
      self.onResponse(id, response.status, response.headers, response.body, true);
    });
    return;
  }
  if (load->request.cachePolicy() == URLRequest::CachePolicy::returnCacheDataDontLoad) {
    // The platform's "resource unavailable": nothing cached and no loading allowed.
    post([id](WebView& self) { self.onFailure(id, net::HttpErrors::transport(-1008, "no cached answer")); });
    return;
  }
  if (!session_) {
    session_ = net::HttpSession::create();
    session_->setCookieJar(net::CookieJar::webPages());
  }
  net::HttpRequest request;
  request.method = load->request.httpMethod();
  request.address = load->request.url().absoluteString();
  request.headers = load->request.allHTTPHeaderFields();
  request.body = load->request.httpBody();
  request.followRedirects = false;
  request.timeout = load->request.timeoutInterval();
  std::weak_ptr<View> weak = weak_from_this();
  load->task = session_->request(
      std::move(request), net::AcceptPolicy::any(),
      [weak, id](const net::HttpResponse& response, const Json&) {
        if (auto self = std::static_pointer_cast<WebView>(weak.lock())) {
          self->onResponse(id, response.status, response.headers, response.body, false);
        }
      },
      [weak, id](const net::HttpError& error, const net::HttpResponse*) {
        if (auto self = std::static_pointer_cast<WebView>(weak.lock())) self->onFailure(id, error);
      });
}

void WebView::onResponse(std::uint64_t id, int status, const std::map<std::string, std::string>& headers,
                         const std::string& body, bool fromCache) {
  auto protector = shared_from_this();
  Load* load = findLoad(id);
  if (!load) return;
  const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
  auto location = headers.find("location");
  if (redirect && location != headers.end()) {
    if (auto next = URL::URLWithStringRelativeToURL(trim(location->second), load->request.url())) {
      if (++load->redirects > kMaxRedirects) {
        failLoad(id, net::HttpErrors::transport(net::kTooManyRedirects, "too many redirects"));
        return;
      }
      if (carriesCredentials(*next)) {
        failLoad(id, refusedRedirect());
        return;
      }
      URLRequest hop = load->request;
      hop.setURL(*next);
      if (!load->frame) hop.setMainDocumentURL(*next);
      if (status != 307 && status != 308 && hop.httpMethod() != "GET" && hop.httpMethod() != "HEAD") {
        hop.setHTTPMethod("GET");
        hop.setHTTPBody({});
      }
      bool allowed = true;
      if (auto d = delegate())
        allowed =
            d->webViewShouldStartLoadWithRequestNavigationType(*this, hop, WebViewNavigationType::other);
      if (!findLoad(id)) return;  // the delegate stopped or replaced the load
      if (!allowed || !isWebScheme(next->scheme())) {
        if (allowed) Application::shared().openURL(*next);
        failLoad(id, refusedRedirect());
        return;
      }
      findLoad(id)->request = std::move(hop);
      fetch(id);
      return;
    }
  }
  if (!fromCache) URLCache::shared().storeResponseForRequest(status, headers, body, load->request);
  finishLoad(id, body, headers);
}

void WebView::finishLoad(std::uint64_t id, std::string body,
                         const std::map<std::string, std::string>& headers) {
  auto protector = shared_from_this();
  Load* found = findLoad(id);
  if (!found) return;
  Load load = std::move(*found);
  if (load.frame) {
    std::erase_if(frameLoads_, [id](const Load& l) { return l.id == id; });
    if (auto d = delegate()) d->webViewDidFinishLoad(*this);
    return;
  }
  mainLoad_.reset();
  std::string html = load.html ? *load.html : decodeBody(body, headers);
  document_ = Document{load.request, html, titleOf(html)};
  if (load.historyIndex >= 0 && load.historyIndex < static_cast<int>(history_.size())) {
    current_ = load.historyIndex;
    history_[static_cast<std::size_t>(current_)].request = load.request;
  } else {
    history_.resize(static_cast<std::size_t>(current_ + 1));
    history_.push_back(Entry{load.request, load.html});
    current_ = static_cast<int>(history_.size()) - 1;
  }
  if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void WebView::onFailure(std::uint64_t id, const net::HttpError& error) {
  if (!findLoad(id)) return;
  failLoad(id, error);
}

void WebView::failLoad(std::uint64_t id, const net::HttpError& error) {
  auto protector = shared_from_this();
  if (mainLoad_ && mainLoad_->id == id) {
    mainLoad_.reset();
  } else {
    std::erase_if(frameLoads_, [id](const Load& l) { return l.id == id; });
  }
  if (auto d = delegate()) d->webViewDidFailLoadWithError(*this, error);
}

void WebView::interruptMainLoad() {
  if (!mainLoad_) return;
  if (mainLoad_->task) mainLoad_->task->cancel();
  failLoad(mainLoad_->id, net::HttpErrors::cancelled());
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
  mainLoad_.reset();
  frameLoads_.clear();
  // The delegate hears of each cancellation afterwards, not inside the call that stopped them.
  for (size_t i = 0; i < stopped.size(); ++i) {
    post([](WebView& self) {
      if (auto d = self.delegate()) d->webViewDidFailLoadWithError(self, net::HttpErrors::cancelled());
    });
  }
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
  scripts_.push_back(script);
  auto& answers = scriptAnswers();
  if (auto it = answers.find(script); it != answers.end()) return it->second;
  std::string expression = trim(script);
  while (!expression.empty() && expression.back() == ';')
    expression = trim(expression.substr(0, expression.size() - 1));
  if (engine_) {
    // A real engine answers scripts later; what screens read at once comes from its state.
    if (expression == "document.title") return engine_->title();
    if (expression == "document.readyState") {
      if (engine_->isLoading()) return "loading";
      return engine_->currentURL() ? "complete" : std::string();
    }
    if (expression == "window.location.href" || expression == "document.location.href" ||
        expression == "location.href" || expression == "document.URL") {
      auto url = engine_->currentURL();
      return url ? url->absoluteString() : std::string();
    }
    engine_->evaluateScript(script, [](std::optional<std::string>) {});
    return {};
  }
  if (expression == "document.title") return document_ ? document_->title : std::string();
  if (expression == "document.readyState") {
    if (mainLoad_) return "loading";
    return document_ ? "complete" : std::string();
  }
  if (expression == "window.location.href" || expression == "document.location.href" ||
      expression == "location.href" || expression == "document.URL") {
    return document_ ? document_->request.url().absoluteString() : std::string();
  }
  return {};
}

void WebView::setScriptAnswer(const std::string& script, const std::string& answer) {
  scriptAnswers()[script] = answer;
}

void WebView::clearScriptAnswers() {
  scriptAnswers().clear();
}

}  // namespace ui
