// The headless engine's loads: each navigation asked of the delegate, fetched through the HTTP session
// or the URL cache, its redirects followed and checked, and the page's text and title kept.
#include "platform/ui/web/WebView.h"

#include "platform/net/CookieJar.h"
#include "platform/net/HttpSession.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/web/PageDecoding.h"
#include "platform/ui/web/URLCache.h"
#include "platform/ui/web/WebViewInternal.h"

namespace ui {

using web_view_internal::carriesCredentials;
using web_view_internal::isWebScheme;

namespace {

// What the platform's engine reports when a redirect is refused.
net::HttpError refusedRedirect() {
  return net::HttpError{WebView::kWebKitErrorDomain, WebView::kFrameLoadInterruptedByPolicyChange,
                        "帧框加载已中断", "redirect refused"};
}

}  // namespace

// Carries a page or frame navigation from request to first fetch: the delegate is asked, the load
// gets an id and a place in mainLoad_ or frameLoads_, and its start is announced. A refusal
// returns before interruptMainLoad, so a load already running goes on.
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
  // Answers come back holding this id and not a pointer, so one meant for a load that has since
  // been replaced finds nothing and is dropped.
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

// The pointer holds only while mainLoad_ and frameLoads_ stay as they are, so it is looked up
// again after a delegate call, which may start or stop loads.
WebView::Load* WebView::findLoad(std::uint64_t id) {
  if (mainLoad_ && mainLoad_->id == id) return &*mainLoad_;
  for (auto& load : frameLoads_) {
    if (load.id == id) return &load;
  }
  return nullptr;
}

// Runs for the first address and again for each accepted redirect, so a later hop may also be
// answered from the cache. The session is made when the network is first needed and then kept.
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
  // Redirects must come back to onResponse, or a hop would skip the credentials check, the scheme
  // check and the delegate's word.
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
  // Only these five statuses lead on, and only with a "location" header, looked up in lower case,
  // that resolves to an address. A 302 without one is finished as a page with its own body.
  const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
  auto location = headers.find("location");
  if (redirect && location != headers.end()) {
    if (auto next = URL::URLWithStringRelativeToURL(trimBlanks(location->second), load->request.url())) {
      // The count rises before the test, so kMaxRedirects hops pass and the next one fails.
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
      // A POST answered with 301, 302 or 303 goes on as a GET without a body; with 307 or 308 it
      // is sent again as it was.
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
  // Reached only by final answers, so the entry is stored with the last hop's request and followed
  // redirects are not stored.
  if (!fromCache) URLCache::shared().storeResponseForRequest(status, headers, body, load->request);
  finishLoad(id, body, headers);
}

void WebView::finishLoad(std::uint64_t id, std::string body,
                         const std::map<std::string, std::string>& headers) {
  auto protector = shared_from_this();
  Load* found = findLoad(id);
  if (!found) return;
  // The load is taken out before the delegate is told, so the view no longer counts it as running.
  // Moving leaves the integer id in place, which the erase below relies on.
  Load load = std::move(*found);
  if (load.frame) {
    std::erase_if(frameLoads_, [id](const Load& l) { return l.id == id; });
    if (auto d = delegate()) d->webViewDidFinishLoad(*this);
    return;
  }
  mainLoad_.reset();
  std::string html = load.html ? *load.html : decodeBody(body, headers);
  document_ = Document{load.request, html, titleOf(html)};
  // A load aimed at an existing entry updates it with the request as redirects left it. Any other
  // drops the entries after the current one and adds its own: with four entries and current_ at 1,
  // two are kept, the new one is third and current_ becomes 2.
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

// failLoad tells the delegate without checking that the load exists, so this test keeps late
// errors of stopped loads from being reported.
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
  // Cancelled first, as failLoad drops the load and its task with it; a load served without the
  // network has none.
  if (mainLoad_->task) mainLoad_->task->cancel();
  failLoad(mainLoad_->id, net::HttpErrors::cancelled());
}

}  // namespace ui
