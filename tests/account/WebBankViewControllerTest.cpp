/*
 * Checks the escrow-account web page: the address it loads, how it reacts to a result in a later
 * address, and its back item. Each test presents the page, mostly through openLoaded, and steers
 * its web view to an address as the remote site would. A recognised result shows a message and,
 * after a pause, installs a new main frame; the fixture records such installs in framesInstalled_,
 * where the entry 2 is the account tab.
 */
#include "account/WebBankViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/MoneyFixture.h"

namespace {

class WebBankViewControllerTest : public account_test::MoneyFixture {
 protected:
  std::shared_ptr<WebBankViewController> openLoaded() {
    return presentLoaded<WebBankViewController>(ScreenFactory::make(ScreenFactory::Screen::escrowAccount));
  }
};

TEST_F(WebBankViewControllerTest, LoadsTheAccountPageWithoutTheUserId) {
  auto page = openLoaded();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->title(), "汇付天下");
  EXPECT_EQ(page->webView()->request()->url().absoluteString(),
            server_->baseAddress() + "/front/account/createAcct");
  const auto requests = server_->requests();
  // Exactly one request with an empty query shows that neither the user id nor anything else is
  // sent along.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/front/account/createAcct");
  EXPECT_EQ(requests[0].rawQuery, "");
}

TEST_F(WebBankViewControllerTest, ResultEndsOnANewFrameOnTheAccountTab) {
  struct Case {
    const char* name;
    // The query added to the account page's address. Result 000 is the success case and 301 the
    // failure, whose own message is shown.
    std::string step;
    const char* shown;
    ui::MessageHUD::Form form;
  };
  // Success shows the screen's own text, whatever message the page sends.
  const Case cases[] = {
      {"success", "?result=000&msg=" + std::string("欢迎"), "注册成功", ui::MessageHUD::Form::success},
      {"failure", "?result=301&msg=" + std::string("身份证号有误"), "身份证号有误",
       ui::MessageHUD::Form::error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::MessageHUD::reset();
    // The installed frames and messages of the case before would otherwise count for this one.
    framesInstalled_.clear();
    auto page = openLoaded();
    ASSERT_TRUE(page);
    page->webView()->navigateTo(server_->baseAddress() + "/front/account/createAcct" + c.step);
    ASSERT_TRUE(runUntil([&] { return page->result().has_value(); }));
    EXPECT_EQ(lastHud(), c.shown);
    EXPECT_EQ(ui::MessageHUD::history().back().form, c.form);
    // Brackets the pause: after 1.4 seconds no frame has been installed, after 1.6 in total
    // exactly one has.
    driver().advance(1.4);
    EXPECT_TRUE(framesInstalled_.empty());
    driver().advance(0.2);
    EXPECT_EQ(framesInstalled_, std::vector<int>{2});
    presented_->dismissViewController(false);
    driver().runUntilIdle();
  }
}

TEST_F(WebBankViewControllerTest, SignalElsewhereIsAnOrdinaryPage) {
  standin::Server other;
  ASSERT_TRUE(other.start());
  // The first address has a different server, the second has the page's own server but an
  // additional /front before the path. Neither may count as a result, even with code 000.
  const std::string addresses[] = {
      other.baseAddress() + "/BaseController/phoneErrorInfo?code=000&msg=ok",
      server_->baseAddress() + "/front/BaseController/phoneErrorInfo?code=000&msg=ok",
  };
  auto page = openLoaded();
  ASSERT_TRUE(page);
  for (const auto& address : addresses) {
    SCOPED_TRACE(address);
    page->webView()->navigateTo(address);
    // Comparing the address as well matters, because isLoading alone could still describe the page
    // loaded before.
    ASSERT_TRUE(runUntil([&] {
      return !page->webView()->isLoading() && page->webView()->request() &&
             page->webView()->request()->url().absoluteString() == address;
    }));
    // Two seconds are longer than the pause before a frame change, so a wrongly accepted signal
    // would have shown by now.
    driver().advance(2);
    EXPECT_FALSE(page->result().has_value());
    EXPECT_TRUE(ui::MessageHUD::history().empty());
    EXPECT_TRUE(framesInstalled_.empty());
  }
  other.stop();
}

TEST_F(WebBankViewControllerTest, BackItemReplacesTheFrameAtOnce) {
  openLoaded();
  tapBarBack();
  // No time is advanced after the tap: leaving by the back item skips the pause that follows a
  // result.
  EXPECT_EQ(framesInstalled_, std::vector<int>{2});
}

}  // namespace
