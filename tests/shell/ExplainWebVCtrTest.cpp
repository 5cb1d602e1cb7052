/*
 * Checks the article screen inside a navigation controller against a loopback server: the address
 * it builds from its id, the page it loads, its closing button and its handling of an https page.
 * Pages load asynchronously, so the tests run the driver until the web view or the server reaches
 * the expected state before they compare anything.
 */
#include "shell/ExplainWebVCtr.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "platform/ui/controllers/NavigationController.h"
#include "support/ShellFixture.h"

namespace {

class ExplainWebVCtrTest : public support::ShellFixture {
 protected:
  // The id and title are set before the screen is presented, so they are in place when its view
  // loads the article. The advance lets the animated presentation finish.
  std::shared_ptr<ExplainWebVCtr> present(const std::string& id, const std::string& titleName) {
    home = ui::ViewController::create();
    showInWindow(home);
    auto screen = ui::ViewController::make<ExplainWebVCtr>();
    screen->setID(id);
    screen->setTitleName(titleName);
    home->presentViewController(ui::NavigationController::initWithRootViewController(screen), true);
    driver().advance(1);
    return screen;
  }

  // The presenting controller is kept so that a test can see from its side when the screen has
  // been dismissed.
  std::shared_ptr<ui::ViewController> home;
};

TEST_F(ExplainWebVCtrTest, LoadsTheArticleByIdFromTheApiServer) {
  auto screen = present("7", "限额说明");
  EXPECT_EQ(screen->articleAddress(), server_->baseAddress() + "/front/wealthinfomation/appNewDetails?id=7");
  // Both conditions are needed: before loading starts isLoading() is false as well, and only the
  // presence of a request tells that a page has been loaded.
  ASSERT_TRUE(driver().runUntil(
      [&] { return !screen->rechargewebView()->isLoading() && screen->rechargewebView()->request(); }));
  EXPECT_EQ(screen->title(), "限额说明");
  const auto requests = server_->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/front/wealthinfomation/appNewDetails");
  EXPECT_EQ(requests[0].params.at("id"), "7");
  EXPECT_TRUE(screen->rechargewebView()->scalesPageToFit());
  EXPECT_FALSE(screen->authed());
  screen->butClick();
  driver().advance(1);
  EXPECT_EQ(home->presentedViewController(), nullptr);
}

TEST_F(ExplainWebVCtrTest, IdCannotLeaveTheQueryValue) {
  auto screen = ui::ViewController::make<ExplainWebVCtr>();
  // The characters "/", "?" and "@" have a meaning in a URL. The path and host below stay the same
  // only if the id is kept within the query value.
  screen->setID("1/../../x?y=@evil");
  const auto url = ui::URL::URLWithString(screen->articleAddress());
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->path(), "/front/wealthinfomation/appNewDetails");
  EXPECT_EQ(url->host(), "127.0.0.1");
}

TEST_F(ExplainWebVCtrTest, HttpsPageIsHeldBackAndStaysUnshownWhenItsConnectionFails) {
  auto screen = present("100", "规则说明");
  ASSERT_TRUE(driver().runUntil(
      [&] { return !screen->rechargewebView()->isLoading() && screen->rechargewebView()->request(); }));
  // Remembers the article's address so that the end of the test can show the web view still on it.
  const std::string article = screen->rechargewebView()->request()->url().absoluteString();
  // The loopback server speaks no TLS: the connection cannot be settled.
  const std::string secure = "https://127.0.0.1:" + std::to_string(server_->port()) + "/front/x";
  screen->rechargewebView()->navigateTo(secure);
  // originRequest is filled when the https page is held back, so its appearance marks the moment
  // before the connection is settled.
  ASSERT_TRUE(driver().runUntil([&] { return screen->originRequest().has_value(); }));
  EXPECT_EQ(screen->originRequest()->url().absoluteString(), secure);
  // The first request is the article, the second the connection attempt for the https address,
  // which goes to the same port.
  ASSERT_TRUE(driver().runUntil([&] { return server_->requests().size() == 2; }));
  driver().runUntilIdle();
  EXPECT_FALSE(screen->authed());
  EXPECT_EQ(screen->rechargewebView()->request()->url().absoluteString(), article);
}

}  // namespace
