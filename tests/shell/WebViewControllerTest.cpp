/*
 * Presents the web screen modally over a home screen and checks it against pages from the
 * fixture's local server. Covered are the bar's style, the user id added to the address, and the
 * two ways out: a result found in the address, which dismisses with a message, and the close item,
 * which dismisses without one.
 */
#include "shell/WebViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/NavigationBar.h"
#include "support/ShellFixture.h"

namespace {

class WebViewControllerTest : public support::ShellFixture {
 protected:
  void SetUp() override {
    support::ShellFixture::SetUp();
    // The message history is static and would carry over from earlier tests; the close test
    // expects it to be empty.
    ui::MessageHUD::reset();
    // This id comes back as "id=1021" in the query the server receives.
    logIn("1021");
    home = ui::ViewController::create();
    showInWindow(home);
  }

  std::shared_ptr<WebViewController> present(const std::string& address) {
    auto screen = ui::ViewController::make<WebViewController>();
    screen->setUrl(address);
    screen->setTitle("我");
    // The screen needs a navigation controller around it, because the bar it styles belongs to
    // that controller.
    home->presentViewController(ui::NavigationController::initWithRootViewController(screen), true);
    driver().advance(1);
    return screen;
  }

  std::shared_ptr<ui::ViewController> home;
};

TEST_F(WebViewControllerTest, StylesItsOwnRedBarAndLoadsThePageWithTheUserId) {
  auto screen = present(server_->baseAddress() + "/front/account/saveOrUpdateRobot");
  // The title starts as the one set in present() and changes to the page's own, so the wait ends
  // only when the page has arrived and its request is on the server's list.
  ASSERT_TRUE(driver().runUntil([&] { return screen->title() == "自动投标"; }));
  const auto bar = screen->navigationController()->navigationBar();
  EXPECT_EQ(bar->barTintColor(), ui::Color::rgb255(191, 46, 46));
  EXPECT_FALSE(bar->isTranslucent());
  EXPECT_EQ(bar->barStyle(), ui::BarStyle::black);
  const auto requests = server_->requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().rawQuery, "id=1021");
}

TEST_F(WebViewControllerTest, ResultDismissesAtOnceWithTheMessageInItsForm) {
  struct Case {
    std::string query;
    ui::MessageHUD::Form form;
    std::string text;
  };
  const Case cases[] = {
      {"result=000&msg=%E5%BC%80%E9%80%9A%E6%88%90%E5%8A%9F", ui::MessageHUD::Form::success, "开通成功"},
      {"result=201&msg=%E8%AF%B7%E9%87%8D%E8%AF%95", ui::MessageHUD::Form::error, "请重试"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    // Empties the history for each case, so that back() below cannot return the message of the
    // case before.
    ui::MessageHUD::reset();
    auto screen = present(server_->baseAddress() + "/front/account/createAcct?" + c.query);
    // The message is checked as soon as the result is there, before time is advanced for the
    // dismissal.
    ASSERT_TRUE(driver().runUntil([&] { return screen->result().has_value(); }));
    ASSERT_FALSE(ui::MessageHUD::history().empty());
    EXPECT_EQ(ui::MessageHUD::history().back().form, c.form);
    EXPECT_EQ(ui::MessageHUD::history().back().text, c.text);
    driver().advance(1);
    EXPECT_EQ(home->presentedViewController(), nullptr);
  }
}

TEST_F(WebViewControllerTest, CloseItemDismissesWithoutAResult) {
  auto screen = present(server_->baseAddress() + "/front/account/createAcct");
  // Waits for the page itself, so the close item is tried on a loaded page whose address carries
  // no result.
  ASSERT_TRUE(driver().runUntil([&] { return screen->title() == "开通托管账户"; }));
  driver().tap("关闭");
  driver().advance(1);
  EXPECT_EQ(home->presentedViewController(), nullptr);
  EXPECT_TRUE(ui::MessageHUD::history().empty());
}

}  // namespace
