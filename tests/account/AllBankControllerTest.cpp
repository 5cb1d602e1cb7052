/*
 * Checks that the automatic bidding web page reads its outcome from the address it is sent to,
 * shows the matching text and closes, and that the back item closes it as well.
 */
#include "account/AllBankController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/MoneyFixture.h"

namespace {

class AllBankControllerTest : public account_test::MoneyFixture {
 protected:
  std::shared_ptr<AllBankController> openLoaded() {
    return presentLoaded<AllBankController>(AllBankController::create());
  }
};

TEST_F(AllBankControllerTest, ResultShowsItsTextAndClosesThePageAtOnce) {
  struct Case {
    const char* name;
    std::string step;
    const char* shown;
    ui::MessageHUD::Form form;
  };
  const Case cases[] = {
      {"success", "?result=000", "开启自动投标成功", ui::MessageHUD::Form::success},
      {"failure", "?result=401&msg=" + std::string("请先开通托管账户"), "请先开通托管账户",
       ui::MessageHUD::Form::error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last message is checked below, so one left over from the previous case must not count.
    ui::MessageHUD::reset();
    auto page = openLoaded();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "自动投标");
    EXPECT_EQ(page->webView()->request()->url().absoluteString(),
              server_->baseAddress() + "/front/account/saveOrUpdateRobot");
    // Plays the site's final redirect. The success address carries no msg, so that text has to
    // come from the page itself; the failure shows the msg it was given.
    page->webView()->navigateTo(server_->baseAddress() + "/front/account/saveOrUpdateRobot" + c.step);
    ASSERT_TRUE(runUntil([&] { return page->result().has_value(); }));
    EXPECT_EQ(lastHud(), c.shown);
    EXPECT_EQ(ui::MessageHUD::history().back().form, c.form);
    driver().advance(1);
    EXPECT_TRUE(backOnTheTab());
    EXPECT_TRUE(framesInstalled_.empty());
  }
}

TEST_F(AllBankControllerTest, BackItemClosesThePage) {
  openLoaded();
  tapBarBack();
  driver().advance(1);
  EXPECT_TRUE(backOnTheTab());
}

}  // namespace
