/*
 * Runs a web view against a loopback HTTP server and records what its delegate hears, so tests can
 * compare the order of calls, the page titles and the number of requests that reached the server.
 * Set-up picks the engine, installs the routes, puts the web view in the window and gives it the
 * recorder. A test then starts a load and pumps the main loop until the recorder has counted
 * enough ended loads. The route handlers run off the test's thread, so the hit counts they share
 * with the tests are kept under a mutex.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ControllerTestSupport.h"
#include "platform/net/LoopbackServer.h"
#include "platform/ui/URLCache.h"
#include "platform/ui/WebView.h"

namespace ui::testing {

// The engine the web views of a test program run on: each program that holds the web view's tests
// defines these. False, with the reason, when the engine cannot run here (the test is skipped).
bool useEngineUnderTest(std::string& why);
void leaveEngineUnderTest();

// A value not listed falls to "form", so a newly added navigation type would be recorded as a form
// too.
inline const char* typeName(WebViewNavigationType type) {
  switch (type) {
    case WebViewNavigationType::linkClicked:
      return "link";
    case WebViewNavigationType::backForward:
      return "back";
    case WebViewNavigationType::reload:
      return "reload";
    case WebViewNavigationType::other:
      return "other";
    default:
      return "form";
  }
}

// Records every delegate call as text; `decide` answers the navigation questions.
class WebRecorder : public WebViewDelegate {
 public:
  explicit WebRecorder(std::string prefix) : prefix_(std::move(prefix)) {}

  // Cutting the prefix keeps expected texts free of the server's address: its /page2 is recorded
  // as "ask /page2 other", while about:blank, which lacks the prefix, stays whole.
  bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const URLRequest& request,
                                                       WebViewNavigationType type) override {
    std::string address = request.url().absoluteString();
    if (address.starts_with(prefix_)) address = address.substr(prefix_.size());
    calls.push_back(std::string("ask ") + address + " " + typeName(type));
    mainDocuments.push_back(request.mainDocumentURL().absoluteString());
    // With no `decide` set, the load is allowed.
    return decide ? decide(request) : true;
  }
  void webViewDidStartLoad(WebView& web) override {
    calls.push_back("start");
    // Asked inside the callback, because the page may have moved on by the time a test looks.
    readyStateAtStart = web.stringByEvaluatingJavaScriptFromString("document.readyState");
  }
  void webViewDidFinishLoad(WebView& web) override {
    calls.push_back("finish");
    ++ended;
    titleAtFinish = web.stringByEvaluatingJavaScriptFromString("document.title");
  }
  void webViewDidFailLoadWithError(WebView&, const net::HttpError& error) override {
    calls.push_back("fail " + std::to_string(error.code));
    lastError = error;
    ++ended;
  }

  std::function<bool(const URLRequest&)> decide;
  std::vector<std::string> calls;
  std::vector<std::string> mainDocuments;
  std::string readyStateAtStart;
  std::string titleAtFinish;
  net::HttpError lastError;
  // Raised by a finish and by a failure alike, and not lowered when a test clears `calls`.
  int ended = 0;

 private:
  std::string prefix_;
};

class WebViewTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    std::string why;
    // The skip returns from set-up here, yet tear-down still runs: `web_` is then null and
    // `engineInUse_` false, which it allows for.
    if (!useEngineUnderTest(why)) GTEST_SKIP() << why;
    engineInUse_ = true;
    URLCache::shared().removeAllCachedResponses();
    auto& s = server_.server();
    // One request a connection: an engine's idle connection would hold the server's stop for seconds.
    s.set_keep_alive_max_count(1);
    // The chain to /c uses both forms of redirect: a path alone here, a full address from /b.
    s.Get("/a", [this](const httplib::Request&, httplib::Response& res) {
      count("/a");
      res.status = 302;
      res.set_header("Location", "/b");
    });
    s.Get("/b", [this](const httplib::Request&, httplib::Response& res) {
      count("/b");
      res.status = 302;
      res.set_header("Location", server_.address() + "/c");
    });
    // The title has an upper-case tag, line breaks around it, an entity and text outside ASCII, so
    // reading it takes trimming and decoding.
    s.Get("/c", [this](const httplib::Request&, httplib::Response& res) {
      count("/c");
      res.set_content("<html><head><TITLE>\n  第三页 &amp; 结果\n</TITLE></head><body>ok</body></html>",
                      "text/html; charset=utf-8");
    });
    // Takes one digit and counts under the path asked for: /page2 answers "page 2" and raises the
    // count of "/page2".
    s.Get(R"(/page(\d))", [this](const httplib::Request& req, httplib::Response& res) {
      count(req.path);
      res.set_content("<title>page " + std::string(req.matches[1]) + "</title>", "text/html");
    });
    s.Get("/cached", [this](const httplib::Request&, httplib::Response& res) {
      count("/cached");
      res.set_header("Cache-Control", "max-age=60");
      res.set_content("<title>cached</title>", "text/html");
    });
    // The answer is held until the gate opens, which keeps a load under way for as long as a test
    // needs.
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      count("/slow");
      server_.waitAtGate();
      res.set_content("<title>slow</title>", "text/html");
    });
    web_ = WebView::create(Rect(0, 0, 320, 504));
    window_->addSubview(web_);
    delegate_ = std::make_shared<WebRecorder>(server_.address());
    web_->setDelegate(delegate_);
  }
  void TearDown() override {
    // Opened first, so that a /slow handler still waiting can return and not hold up the server's
    // stop.
    server_.openGate();
    web_.reset();
    URLCache::shared().removeAllCachedResponses();
    if (engineInUse_) leaveEngineUnderTest();
    ControllerTest::TearDown();
  }

  void count(const std::string& path) {
    std::lock_guard lock(mutex_);
    ++hits_[path];
  }
  // A path never asked for gives 0, as the lookup adds a zero entry.
  int hits(const std::string& path) {
    std::lock_guard lock(mutex_);
    return hits_[path];
  }
  std::string at(const std::string& path) { return server_.address() + path; }
  // The path must form a valid address, since the result is dereferenced at once.
  URLRequest requestFor(const std::string& path,
                        URLRequest::CachePolicy policy = URLRequest::CachePolicy::useProtocolCachePolicy) {
    return *URLRequest::requestWithURLCachePolicyTimeoutInterval(at(path), policy, 10);
  }
  // Runs the loop until `count` loads ended (finished or failed).
  bool waitForEnds(int count) {
    // The count runs from set-up, so a second load waits for 2. False means ten seconds went by
    // first.
    return base::RunLoop::main().runUntil([&] { return delegate_->ended >= count; }, 10.0);
  }

  bool engineInUse_ = false;
  LoopbackServer server_;
  std::mutex mutex_;
  std::map<std::string, int> hits_;
  std::shared_ptr<WebView> web_;
  std::shared_ptr<WebRecorder> delegate_;
};

// What every engine must keep alike: the screens' web flows rely on it on either.
class WebViewContractTest : public WebViewTest {};

}  // namespace ui::testing
