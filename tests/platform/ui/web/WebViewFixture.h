#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/net/LoopbackServer.h"
#include "platform/ui/ControllerTestSupport.h"
#include "platform/ui/web/URLCache.h"
#include "platform/ui/web/WebView.h"
#include "support/Skip.h"

namespace ui::testing {

// The engine the web views of a test program run on: each program that holds the web view's tests
// defines these. False, with the reason, when the engine cannot run here (the test is skipped).
bool useEngineUnderTest(std::string& why);
void leaveEngineUnderTest();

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

  bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const URLRequest& request,
                                                       WebViewNavigationType type) override {
    std::string address = request.url().absoluteString();
    if (address.starts_with(prefix_)) address = address.substr(prefix_.size());
    calls.push_back(std::string("ask ") + address + " " + typeName(type));
    mainDocuments.push_back(request.mainDocumentURL().absoluteString());
    return decide ? decide(request) : true;
  }
  void webViewDidStartLoad(WebView& web) override {
    calls.push_back("start");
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
  int ended = 0;

 private:
  std::string prefix_;
};

// How long any single wait for the engine may take before the test fails: the first page starts a real
// engine's processes, which on a loaded two-core machine takes many seconds. Never the expected time.
constexpr double kEngineWait = 60.0;

class WebViewTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    std::string why;
    if (!useEngineUnderTest(why)) QINGLAN_SKIP_OR_FAIL_IN_CI(why);
    engineInUse_ = true;
    base::setLogSink([this](base::LogLevel level, std::string_view line) {
      if (level >= base::LogLevel::warning) warnings_.emplace_back(line);
    });
    URLCache::shared().removeAllCachedResponses();
    auto& s = server_.server();
    // One request a connection: an engine's idle connection would hold the server's stop for seconds.
    s.set_keep_alive_max_count(1);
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
    s.Get("/c", [this](const httplib::Request&, httplib::Response& res) {
      count("/c");
      res.set_content("<html><head><TITLE>\n  第三页 &amp; 结果\n</TITLE></head><body>ok</body></html>",
                      "text/html; charset=utf-8");
    });
    s.Get(R"(/page(\d))", [this](const httplib::Request& req, httplib::Response& res) {
      count(req.path);
      res.set_content("<title>page " + std::string(req.matches[1]) + "</title>", "text/html");
    });
    s.Get("/cached", [this](const httplib::Request&, httplib::Response& res) {
      count("/cached");
      res.set_header("Cache-Control", "max-age=60");
      res.set_content("<title>cached</title>", "text/html");
    });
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
    base::setLogSink({});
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
  int hits(const std::string& path) {
    std::lock_guard lock(mutex_);
    return hits_[path];
  }
  std::string at(const std::string& path) { return server_.address() + path; }
  URLRequest requestFor(const std::string& path,
                        URLRequest::CachePolicy policy = URLRequest::CachePolicy::useProtocolCachePolicy) {
    return *URLRequest::requestWithURLCachePolicyTimeoutInterval(at(path), policy, kEngineWait);
  }
  // Runs the loop until `done` holds; when the wait runs out, says what it waited for and which calls
  // the delegate had by then.
  template <class Done>
  ::testing::AssertionResult waitFor(const std::string& what, Done done) {
    if (base::RunLoop::main().runUntil(done, kEngineWait)) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure()
                   << "waited " << kEngineWait << " s for " << what << "; the delegate heard:";
    for (const auto& call : delegate_->calls) failure << " [" << call << "]";
    return failure;
  }
  // Runs the loop until `count` loads ended (finished or failed).
  ::testing::AssertionResult waitForEnds(int count) {
    return waitFor(std::to_string(count) + " loads to end", [&] { return delegate_->ended >= count; });
  }
  // A person follows the page's link `id` to `address`: the real engine clicks it in the page, the
  // headless one navigates as the page would.
  void followLink(const std::string& id, const std::string& address) {
    if (auto* engine = web_->engine()) {
      engine->evaluateScript("document.getElementById('" + id + "').click()",
                             [](std::optional<std::string>) {});
    } else {
      web_->navigateTo(address, WebViewNavigationType::linkClicked);
    }
  }
  // Runs the loop until the view has refused `count` addresses carrying a user or password.
  ::testing::AssertionResult waitForRefusedCredentials(int count) {
    return waitFor(std::to_string(count) + " addresses with a user or password to be refused", [&] {
      return std::count_if(warnings_.begin(), warnings_.end(), [](const std::string& line) {
               return line.find("refused an address that carries a user or password") != std::string::npos;
             }) >= count;
    });
  }

  bool engineInUse_ = false;
  // What was logged as a warning or worse while the test ran.
  std::vector<std::string> warnings_;
  LoopbackServer server_;
  std::mutex mutex_;
  std::map<std::string, int> hits_;
  std::shared_ptr<WebView> web_;
  std::shared_ptr<WebRecorder> delegate_;
};

// What every engine must keep alike: the screens' web flows rely on it on either.
class WebViewContractTest : public WebViewTest {};

}  // namespace ui::testing
