/*
 * Checks the form that takes a name and an identity number and passes them to the escrow-account
 * page. push puts the form above the tab and openAccountPage taps its button and returns the page
 * that was presented, on which the tests read the two values. They also look for the values where
 * they must not be: in the queries sent to the server and in the files of the data folder.
 */
#include "account/UserIDViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "account/MoneyFixture.h"
#include "account/WebBankViewController.h"

namespace {

class UserIDViewControllerTest : public account_test::MoneyFixture {
 protected:
  // The form pushed above the tab, as a navigation controller shows it.
  std::shared_ptr<UserIDViewController> push() {
    auto form = UserIDViewController::create();
    navigation_->pushViewController(form, false);
    driver().advance(1);
    return form;
  }

  // The escrow-account page that the form's button presented.
  std::shared_ptr<WebBankViewController> openAccountPage(UserIDViewController& form) {
    driver().tap("开通资金托管账户");
    driver().advance(1);
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(form.presentedViewController());
    // Null when nothing was presented or another page is on top, so callers assert the result
    // before using it.
    return presented ? std::dynamic_pointer_cast<WebBankViewController>(presented->topViewController())
                     : nullptr;
  }

  // Whether any file under the data folder holds `text`.
  bool storedAnywhere(const std::string& text) const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir_)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      // The extra parentheses round the first iterator keep this from being read as a function
      // declaration. The file is read whole and in binary, so a match is found in databases and
      // other non-text files as well.
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (bytes.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(UserIDViewControllerTest, HandsTheFieldsToTheAccountPageAndStoresNeither) {
  auto form = push();
  EXPECT_EQ(form->title(), "实名认证");
  driver().type(form->nameTF(), "张三丰");
  driver().type(form->IDTF(), "110101199003071234");
  auto bank = openAccountPage(*form);
  ASSERT_TRUE(bank);
  EXPECT_EQ(bank->name(), "张三丰");
  EXPECT_EQ(bank->IDCard(), "110101199003071234");
  // Waits for the load to finish, so the requests it causes are in the server's record before they
  // are searched.
  ASSERT_TRUE(
      runUntil([&] { return bank->webView()->request().has_value() && !bank->webView()->isLoading(); }));
  for (const auto& request : server_->requests()) {
    // The number consists of digits only, which URL encoding leaves unchanged, so a plain search
    // of the raw query would find it.
    EXPECT_EQ(request.rawQuery.find("110101199003071234"), std::string::npos);
  }
  EXPECT_FALSE(storedAnywhere("110101199003071234"));
  EXPECT_FALSE(storedAnywhere("张三丰"));
}

// The form does not check its fields: empty ones still open the account page and arrive there as
// empty strings.
TEST_F(UserIDViewControllerTest, EmptyFieldsPassAsTheyAre) {
  auto form = push();
  auto bank = openAccountPage(*form);
  ASSERT_TRUE(bank);
  EXPECT_EQ(bank->name(), "");
  EXPECT_EQ(bank->IDCard(), "");
}

TEST_F(UserIDViewControllerTest, BackItemPopsTheForm) {
  auto form = push();
  const auto& views = navigation_->navigationBar()->leftItemViews();
  ASSERT_FALSE(views.empty());
  driver().tap(views.front());
  driver().advance(1);
  EXPECT_EQ(navigation_->topViewController(), tab_);
}

}  // namespace
