/*
 * Runs a screen whose web view gets an engine that can load nothing, and checks what the user sees
 * and what the delegate hears. The fixture installs an engine factory, then shows the screen,
 * whose viewDidLoad makes the web view and names itself its delegate. Each test asks for pages,
 * drains the run loop and reads the recorded failures and the visible texts. The factory is a
 * static setting of WebView, so it is cleared after every test.
 */
#include "platform/host/web/UnavailableWebEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/web/WebView.h"

namespace host {
namespace {

// A screen holding a page, as the money pages' screens do: it keeps what the view tells it.
class PageScreen : public ui::ViewController, public ui::WebViewDelegate {
 public:
  void viewDidLoad() override {
    ui::ViewController::viewDidLoad();
    webView_ = ui::WebView::create(view()->bounds());
    // shared_from_this needs the screen to be owned by a shared_ptr already, which SetUp's
    // make_shared provides. The cast crosses from the controller side to the delegate base.
    webView_->setDelegate(std::dynamic_pointer_cast<ui::WebViewDelegate>(shared_from_this()));
    view()->addSubview(webView_);
  }
  void webViewDidFinishLoad(ui::WebView&) override { ++finished_; }
  void webViewDidFailLoadWithError(ui::WebView&, const net::HttpError& error) override {
    failures_.push_back(error);
  }

  std::shared_ptr<ui::WebView> webView_;
  int finished_ = 0;
  std::vector<net::HttpError> failures_;
};

class UnavailableWebEngineTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Installed before the screen is shown, so the factory is in place when viewDidLoad makes the
    // web view.
    ui::WebView::setEngineFactory([](ui::WebView& view) -> std::unique_ptr<ui::WebEngine> {
      return std::make_unique<UnavailableWebEngine>(view, "bwrap: No permissions to create new namespace");
    });
    screen_ = std::make_shared<PageScreen>();
    showInWindow(screen_);
  }
  void TearDown() override {
    ui::WebView::setEngineFactory({});
    AppTest::TearDown();
  }

  // Matches part of a text, so a reason shown with other words around it still counts.
  bool shows(const std::string& text) {
    const auto texts = driver().visibleTexts();
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(text) != std::string::npos; });
  }

  std::shared_ptr<PageScreen> screen_;
};

// The ways a page can be asked for; the parameterised test's switch turns each into one call on
// the web view.
enum class PageAsk { load, loadHTML, reload };

class UnavailableWebEngineAsks : public UnavailableWebEngineTest,
                                 public ::testing::WithParamInterface<PageAsk> {};

// Whatever the page is asked for, the view says why in its place and its screen hears of a failure, once,
// after the call: never a finished page.
TEST_P(UnavailableWebEngineAsks, ThePageSaysWhyAndItsScreenHearsOfTheFailure) {
  auto& page = *screen_->webView_;
  switch (GetParam()) {
    case PageAsk::load:
      page.loadRequest(*ui::URLRequest::requestWithURL("http://127.0.0.1:1/recharge"));
      break;
    case PageAsk::loadHTML:
      page.loadHTMLStringBaseURL("<p>x</p>", std::nullopt);
      break;
    case PageAsk::reload:
      page.reload();
      break;
  }
  // The loop has not run since the call, so a failure recorded by now would have reached the
  // delegate synchronously.
  EXPECT_TRUE(screen_->failures_.empty()) << "told inside the call that asked";
  driver().runUntilIdle();
  ASSERT_EQ(screen_->failures_.size(), 1u);
  EXPECT_EQ(screen_->failures_.front().localizedDescription, UnavailableWebEngine::kMessage);
  EXPECT_EQ(screen_->failures_.front().detail, "bwrap: No permissions to create new namespace");
  EXPECT_EQ(screen_->finished_, 0);
  EXPECT_TRUE(shows(UnavailableWebEngine::kMessage));
  // Leaves out the "bwrap: " prefix that the detail check above includes.
  EXPECT_TRUE(shows("No permissions to create new namespace"));
  EXPECT_NE(page.pageText().find(UnavailableWebEngine::kMessage), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Asks, UnavailableWebEngineAsks,
                         ::testing::Values(PageAsk::load, PageAsk::loadHTML, PageAsk::reload));

TEST_F(UnavailableWebEngineTest, ASecondPageShowsTheMessageOnce) {
  // Both loads are asked before the loop runs. Each must report its own failure, giving two, while
  // the message stays in a single visible text.
  auto& page = *screen_->webView_;
  page.loadRequest(*ui::URLRequest::requestWithURL("http://127.0.0.1:1/a"));
  page.loadRequest(*ui::URLRequest::requestWithURL("http://127.0.0.1:1/b"));
  driver().runUntilIdle();
  EXPECT_EQ(screen_->failures_.size(), 2u);
  const auto texts = driver().visibleTexts();
  // Counts the texts that contain the message, not its occurrences within one text.
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                          [](const std::string& t) {
                            return t.find(UnavailableWebEngine::kMessage) != std::string::npos;
                          }),
            1);
}

}  // namespace
}  // namespace host
