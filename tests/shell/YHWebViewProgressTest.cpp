/*
 * Checks the estimator that sits as delegate between a web view and its screen, turns load
 * callbacks into progress values for a bar and passes the callbacks on. The fixture puts recorders
 * in place of bar and screen, so tests can compare exactly what reaches each. Some tests load
 * pages through the web view, others call the callbacks by hand to get an exact order of starts
 * and ends. The scripted answer for document.readyState decides how an ended load is judged; it is
 * static, so it is cleared before and after each test.
 */
#include "shell/YHWebViewProgress.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/AppTest.h"
#include "platform/ui/web/WebView.h"
#include "server-standin/Server.h"

namespace {

// Every value the estimator hands to its bar.
class RecordingProgressView : public YHWebViewProgressViewProtocol {
 public:
  void setProgressAnimated(float progress, bool animated) override {
    // Keeps repeats as well, so a value passed on twice shows up as an extra entry.
    values.push_back(progress);
    // One value given without animation turns this false for good.
    allAnimated = allAnimated && animated;
  }
  std::vector<float> values;
  bool allAnimated = true;
};

// The screen behind the estimator: records what reaches it and answers navigations as told.
class RecordingScreen : public ui::WebViewDelegate {
 public:
  bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView&, const ui::URLRequest& request,
                                                       ui::WebViewNavigationType) override {
    // Recorded before the answer is given, so a refused navigation is listed too.
    events.push_back("should " + request.url().absoluteString());
    return allow;
  }
  void webViewDidStartLoad(ui::WebView& webView) override {
    events.push_back("start");
    // Cancels the load from inside its own start callback, which the cancelled-load case uses to
    // reach the failure path.
    if (stopOnStart) webView.stopLoading();
  }
  void webViewDidFinishLoad(ui::WebView&) override { events.push_back("finish"); }
  void webViewDidFailLoadWithError(ui::WebView&, const net::HttpError&) override { events.push_back("fail"); }
  std::vector<std::string> events;
  bool allow = true;
  bool stopOnStart = false;
};

// Text pages take this only as their base address; nothing is fetched from it.
constexpr const char* kPage = "http://127.0.0.1:1/news/page";
constexpr const char* kHtml = "<html><head><title>news</title></head><body>text</body></html>";

class YHWebViewProgressTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    fresh();
  }
  // A new web view, estimator, bar and screen, wired as a web-page screen wires them.
  void fresh() {
    // Tests call this again between cases, so an answer set for one case must not reach the next.
    ui::WebView::clearScriptAnswers();
    webView_ = ui::WebView::create(ui::Rect(0, 0, 320, 500));
    bar_ = std::make_shared<RecordingProgressView>();
    screen_ = std::make_shared<RecordingScreen>();
    progress_ = YHWebViewProgress::create();
    progress_->setProgressView(bar_);
    progress_->setWebViewProxy(screen_);
    // Only the estimator is the web view's delegate. The screen hears of a load solely through it,
    // so screen_->events shows what the estimator lets through.
    webView_->setDelegate(progress_);
  }
  void TearDown() override {
    ui::WebView::clearScriptAnswers();
    AppTest::TearDown();
  }

  // A page of that address, loaded from text: no network involved.
  void loadPage(const std::string& address = kPage) {
    webView_->loadHTMLStringBaseURL(kHtml, ui::URL::URLWithString(address));
    // A failed ASSERT leaves only this helper, and the calling test goes on with its own checks.
    ASSERT_TRUE(driver().runUntilIdle());
  }
  static ui::URLRequest requestFor(const std::string& address) {
    // Dereferences the result unchecked, so the address must be one that URLRequest accepts.
    return *ui::URLRequest::requestWithURL(address);
  }

  std::shared_ptr<ui::WebView> webView_;
  std::shared_ptr<YHWebViewProgress> progress_;
  std::shared_ptr<RecordingProgressView> bar_;
  std::shared_ptr<RecordingScreen> screen_;
};

TEST_F(YHWebViewProgressTest, PlainPageGoesFromZeroThroughSevenTenthsToComplete) {
  loadPage();
  // The accepted request resets the value to 0, the start raises it to 0.7 and the end of a
  // complete page sets 1. The comparison is exact and also proves that nothing in between was
  // sent.
  EXPECT_EQ(bar_->values, (std::vector<float>{0.0f, 0.7f, 1.0f}));
  EXPECT_TRUE(bar_->allAnimated);
  EXPECT_EQ(progress_->progress(), 1.0f);
  EXPECT_EQ(progress_->currentURL()->absoluteString(), kPage);
  EXPECT_EQ(screen_->events, (std::vector<std::string>{std::string("should ") + kPage, "start", "finish"}));
}

TEST_F(YHWebViewProgressTest, PageFromTheLoopbackServerCompletes) {
  standin::Server server;
  ASSERT_TRUE(server.start());
  webView_->loadRequest(requestFor(server.baseAddress() + "/front/notice"));
  // A real load ends on its own time, so the test waits for the value instead of for an idle loop.
  ASSERT_TRUE(driver().runUntil([&] { return progress_->progress() == 1.0f; }));
  EXPECT_EQ(bar_->values, (std::vector<float>{0.0f, 0.7f, 1.0f}));
  server.stop();
}

TEST_F(YHWebViewProgressTest, EndedLoadsRaiseTheEstimateTowardsNineTenths) {
  // Three loads running at once (a page and two frames), the page still loading.
  ui::WebView::setScriptAnswer("document.readyState", "loading");
  // Called by hand, since the web view would not keep three loads open at a known point.
  for (int i = 0; i < 3; ++i) progress_->webViewDidStartLoad(*webView_);
  EXPECT_EQ(progress_->maxLoadCount(), 3u);
  progress_->webViewDidFinishLoad(*webView_);
  // Each end closes part of the gap to 0.9, in proportion to the loads still open out of the
  // highest count. With two of three open, 0.7 grows by 0.2 * 2/3 to about 0.833; with one open,
  // the remaining 0.067 gives a third of itself, about 0.856. With none open the step is zero.
  const float afterFirst = 0.7f + (0.9f - 0.7f) * (2.0f / 3.0f);
  EXPECT_FLOAT_EQ(progress_->progress(), afterFirst);
  progress_->webViewDidFinishLoad(*webView_);
  EXPECT_FLOAT_EQ(progress_->progress(), afterFirst + (0.9f - afterFirst) * (1.0f / 3.0f));
  progress_->webViewDidFinishLoad(*webView_);
  EXPECT_EQ(progress_->loadingCount(), 0u);
  EXPECT_LE(progress_->progress(), 0.9f);
  // The three values are 0.7 from the first start and one from each of the first two ends. The
  // second and third start sent nothing, because the value was 0.7 already.
  EXPECT_EQ(bar_->values.size(), 3u) << "the last end adds nothing and is not passed on";
}

TEST_F(YHWebViewProgressTest, MoreEndsThanStartsNeverWrapTheCount) {
  ui::WebView::setScriptAnswer("document.readyState", "loading");
  // Two ends arrive without a start. The count has to stop at zero, and with no load ever counted
  // the value stays at 0 too.
  progress_->webViewDidFinishLoad(*webView_);
  progress_->webViewDidFinishLoad(*webView_);
  EXPECT_EQ(progress_->loadingCount(), 0u);
  EXPECT_EQ(progress_->progress(), 0.0f);
  progress_->webViewDidStartLoad(*webView_);
  // A count that had gone below zero would not read 1 after a single start.
  EXPECT_EQ(progress_->loadingCount(), 1u);
  EXPECT_EQ(progress_->progress(), 0.7f);
}

TEST_F(YHWebViewProgressTest, InteractivePageCompletesThroughTheMarkerRequestOnly) {
  // An interactive page has its document but not yet all its resources, so the end of the load
  // must not complete the estimate. The estimator injects a script instead and waits for the
  // page's load event.
  ui::WebView::setScriptAnswer("document.readyState", "interactive");
  loadPage();
  EXPECT_TRUE(progress_->interactive());
  EXPECT_EQ(progress_->progress(), 0.7f);
  const std::string script = YHWebViewProgress::completionScript("http", "127.0.0.1");
  // Looks for the script anywhere in the list, so the check does not depend on what else was
  // evaluated.
  EXPECT_NE(std::find(webView_->evaluatedScripts().begin(), webView_->evaluatedScripts().end(), script),
            webView_->evaluatedScripts().end());
  EXPECT_NE(script.find("iframe.src = 'http://127.0.0.1/yhwebviewprogressproxy/complete';"),
            std::string::npos);

  // The page's load event fires: the hidden frame asks for the marker.
  screen_->events.clear();
  // This address has no port although the page's has one: the script is built from scheme and host
  // alone, and the marker has to be recognised in that form.
  webView_->loadFrame("http://127.0.0.1/yhwebviewprogressproxy/complete");
  ASSERT_TRUE(driver().runUntilIdle());
  EXPECT_EQ(progress_->progress(), 1.0f);
  EXPECT_TRUE(screen_->events.empty()) << "the marker is refused before it reaches the screen";
}

TEST_F(YHWebViewProgressTest, CompleteLoadOfAnotherPageThanTheOneEstimatedWaitsForTheMarker) {
  loadPage();
  // A new page is asked for; before it arrives, a load of the page still shown ends with that page
  // complete, which is not the page the estimate is for.
  ASSERT_TRUE(progress_->webViewShouldStartLoadWithRequestNavigationType(
      *webView_, requestFor("http://127.0.0.1:1/news/other"), ui::WebViewNavigationType::linkClicked));
  // Accepting the request has reset the estimate to 0 for the new page, and this start raises it
  // to 0.7, while the web view still shows the first page.
  progress_->webViewDidStartLoad(*webView_);
  ui::WebView::setScriptAnswer("document.readyState", "complete");
  progress_->webViewDidFinishLoad(*webView_);
  EXPECT_EQ(progress_->progress(), 0.7f);
  // The marker is answered with false, so it is never loaded, yet it completes the estimate. Here
  // it carries the page's port, unlike in the interactive test, and is recognised all the same.
  EXPECT_FALSE(progress_->webViewShouldStartLoadWithRequestNavigationType(
      *webView_, requestFor("http://127.0.0.1:1/yhwebviewprogressproxy/complete"),
      ui::WebViewNavigationType::other));
  EXPECT_EQ(progress_->progress(), 1.0f);
}

TEST_F(YHWebViewProgressTest, NavigationsThatKeepTheEstimate) {
  struct Case {
    const char* name;
    const char* address;
    bool frame;
    bool screenAllows;
  };
  // Each case follows a completed page. A wrong reset would send 0 to the bar and replace
  // currentURL, and both are checked.
  const Case cases[] = {
      {"jump to an anchor of the page shown", "http://127.0.0.1:1/news/page#comments", false, true},
      {"another scheme", "tel:10086", false, true},
      {"a frame of the page", "http://127.0.0.1:1/ads/frame", true, true},
      {"a navigation the screen refuses", "http://127.0.0.1:1/news/other", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    loadPage();
    bar_->values.clear();
    screen_->allow = c.screenAllows;
    ui::URLRequest request = requestFor(c.address);
    // Naming the page as main document marks the request as a frame's; the address alone could
    // pass for a new page.
    if (c.frame) request.setMainDocumentURL(*ui::URL::URLWithString(kPage));
    const bool answer = progress_->webViewShouldStartLoadWithRequestNavigationType(
        *webView_, request, ui::WebViewNavigationType::linkClicked);
    // The screen's answer comes back unchanged, also for navigations that the estimate ignores.
    EXPECT_EQ(answer, c.screenAllows);
    EXPECT_TRUE(bar_->values.empty());
    EXPECT_EQ(progress_->progress(), 1.0f);
    EXPECT_EQ(progress_->currentURL()->absoluteString(), kPage);
  }
}

TEST_F(YHWebViewProgressTest, NewPageOfTheWebResetsTheEstimate) {
  loadPage();
  bar_->values.clear();
  // An https address counts as a page just as http does, unlike the "tel" case above. The leading
  // 0 shows that the old value of 1 was dropped first.
  loadPage("https://127.0.0.1:1/news/second");
  EXPECT_EQ(bar_->values, (std::vector<float>{0.0f, 0.7f, 1.0f}));
  EXPECT_EQ(progress_->currentURL()->absoluteString(), "https://127.0.0.1:1/news/second");
}

TEST_F(YHWebViewProgressTest, AnyFailureCompletesTheEstimate) {
  struct Case {
    const char* name;
    bool cancel;
  };
  for (const Case& c : {Case{"refused connection", false}, Case{"cancelled load", true}}) {
    SCOPED_TRACE(c.name);
    fresh();
    standin::Server server;
    ASSERT_TRUE(server.start());
    // The address is read while the server runs, so the refused case aims at a port that was
    // really in use a moment before.
    const std::string address = server.baseAddress() + "/front/notice";
    if (!c.cancel) server.stop();  // nothing listens on that port any more
    screen_->stopOnStart = c.cancel;
    webView_->loadRequest(requestFor(address));
    ASSERT_TRUE(driver().runUntil([&] { return progress_->progress() == 1.0f; }));
    // A failed load sends the same three values as a good one, so the bar runs to its end and does
    // not stay at 0.7.
    EXPECT_EQ(bar_->values, (std::vector<float>{0.0f, 0.7f, 1.0f}));
    // The failure still reaches the screen, as the last event.
    EXPECT_EQ(screen_->events.back(), "fail");
    server.stop();
  }
}

TEST_F(YHWebViewProgressTest, LaterLoadsNeverLowerACompleteEstimate) {
  loadPage();
  bar_->values.clear();
  // With this answer an ended load does not count as complete, so the value of 1 below can only be
  // the one kept from the first page.
  ui::WebView::setScriptAnswer("document.readyState", "loading");
  webView_->loadFrame("http://127.0.0.1:1/ads/frame");  // fails: nothing listens there
  // On a fresh estimate this start would set 0.7; here it must not pull 1 back down.
  progress_->webViewDidStartLoad(*webView_);
  progress_->webViewDidFinishLoad(*webView_);
  ASSERT_TRUE(driver().runUntilIdle());
  EXPECT_TRUE(bar_->values.empty());
  EXPECT_EQ(progress_->progress(), 1.0f);
}

TEST_F(YHWebViewProgressTest, EstimatorWithoutBarOrScreenStillCounts) {
  progress_->setProgressView(nullptr);
  progress_->setWebViewProxy({});
  // With no screen to ask, the navigation has to be allowed, or the page would never load and the
  // value would stay at 0.
  loadPage();
  EXPECT_EQ(progress_->progress(), 1.0f);
}

TEST_F(YHWebViewProgressTest, HostWithQuotesCannotBreakOutOfTheInjectedScript) {
  // The completion script is injected only while the page is interactive.
  ui::WebView::setScriptAnswer("document.readyState", "interactive");
  // The quote in the host would close the string around the iframe address early if it were copied
  // as it is.
  loadPage("http://evil');alert(document.cookie);('/page");
  ASSERT_FALSE(webView_->evaluatedScripts().empty());
  const std::string& injected = webView_->evaluatedScripts().back();
  // The doubled backslashes stand for one each, so in the script every quote of the host is
  // written \' and the address stays one string. The whole script is compared, so a change to its
  // text has to be made here too.
  EXPECT_EQ(injected,
            "window.addEventListener('load',function() { var iframe = document.createElement('iframe'); "
            "iframe.style.display = 'none'; iframe.src = "
            "'http://evil\\');alert(document.cookie);(\\'/yhwebviewprogressproxy/complete'; "
            "document.body.appendChild(iframe);  }, false);");
}

TEST_F(YHWebViewProgressTest, ScriptStringEscapesEveryCharacterThatEndsIt) {
  struct Case {
    const char* in;
    const char* want;
  };
  // "<" is written as \x3C so that an HTML parser does not see the closing script tag. U+2028 and
  // U+2029 count as line ends in older JavaScript and would break the string like a newline. Other
  // control characters become \x and two hex digits, as the tab does, while other text such as
  // Chinese stays as it is.
  const Case cases[] = {
      {"plain.host", "plain.host"},
      {"a'b", "a\\'b"},
      {"a\"b", "a\\\"b"},
      {"a\\b", "a\\\\b"},
      {"line\nbreak\r", "line\\nbreak\\r"},
      {"</script>", "\\x3C/script>"},
      {"tab\there", "tab\\x09here"},
      {"sep\xE2\x80\xA8par\xE2\x80\xA9", "sep\\u2028par\\u2029"},
      {"中文", "中文"},
  };
  for (const auto& c : cases) EXPECT_EQ(YHWebViewProgress::escapedForScriptString(c.in), c.want) << c.in;
}

}  // namespace
