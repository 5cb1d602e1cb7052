#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "borrow/AccountInfoComboBox.h"
#include "borrow/BorrowMoneyVCtr.h"
#include "borrow/BorrowScreens.h"
#include "borrow/UserMessageVCtr.h"
#include "core/session/AppDefaultUtil.h"
#include "invest/InvestFixture.h"
#include "platform/ui/controllers/ActionSheet.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "shell/RootTabBarViewController.h"

namespace borrow_test {

// The loan application opened as a person reaches it: through the tab frame's action handler (index 2),
// for the user "10086" with an escrow account, against the stand-in's "1003" and "3001".
class BorrowFixture : public invest_test::InvestFixture {
 protected:
  void SetUp() override {
    invest_test::InvestFixture::SetUp();
    registerBorrowScreens();
    AppDefaultUtil::sharedInstance().setBankAccount(true);
  }

  // The frame in a window, then the wizard through its action handler; step 1 with its answer in.
  std::shared_ptr<UserMessageVCtr> openWizard() {
    tabBar_ = RootTabBarViewController::create();
    window_ = showInWindow(tabBar_);
    tabBar_->itemButtonTappedAtIndex(2);
    driver().advance(ui::ViewController::kTransitionDuration);
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(tabBar_->presentedViewController());
    if (!stack) {
      ADD_FAILURE() << "the wizard was not presented";
      return nullptr;
    }
    auto step1 = std::dynamic_pointer_cast<UserMessageVCtr>(stack->viewControllers().front());
    EXPECT_TRUE(step1) << "the wizard does not start with the personal data";
    if (step1) settle(*step1);
    return step1;
  }

  // Waits for step 1's answer (or its failure) and lets its overlays go.
  void settle(UserMessageVCtr& step1) {
    EXPECT_TRUE(runUntil([&] {
      return step1.comboBoxWithTag(UserMessageVCtr::kProvince)->enabled() ||
             !ui::MessageHUD::history().empty() ||
             (requestsOf("1003") > 0 && !ui::ProgressHUD::HUDForView(step1.view()));
    }));
    driver().runUntilIdle();
  }

  // Step 2, reached from the preset step 1 of "10086".
  std::shared_ptr<BorrowMoneyVCtr> openLoanRequest() {
    auto step1 = openWizard();
    if (!step1) return nullptr;
    EXPECT_TRUE(driver().tap("下一步"));
    driver().advance(ui::ViewController::kTransitionDuration);
    auto step2 = std::dynamic_pointer_cast<BorrowMoneyVCtr>(wizard()->viewControllers().back());
    EXPECT_TRUE(step2) << "step 2 was not pushed";
    return step2;
  }

  // Fills step 2: the purpose by its sheet, the amount and the term typed.
  void fillLoanRequest(const std::string& usage, const std::string& amount, const std::string& term) {
    ASSERT_TRUE(driver().tap("借款用途"));
    choose(usage);
    if (!amount.empty()) {
      ASSERT_TRUE(driver().type("请输入借款金额", amount));
    }
    if (!term.empty()) {
      ASSERT_TRUE(driver().type("请输入借款期限", term));
    }
    driver().dismissKeyboard();
  }

  // Picks the guarantee in its sheet; the matching form is pushed when the rest is in order.
  template <class Form>
  std::shared_ptr<Form> chooseGuarantee(const std::string& guarantee) {
    EXPECT_TRUE(driver().tap("担保方式"));
    choose(guarantee);
    driver().advance(ui::ViewController::kTransitionDuration);
    return std::dynamic_pointer_cast<Form>(wizard()->viewControllers().back());
  }

  // Steps 1 and 2 done for "10086" (purpose 扩大生产, 20 万, 12 months), then the guarantee's form.
  template <class Form>
  std::shared_ptr<Form> openForm(const std::string& guarantee) {
    if (!openLoanRequest()) return nullptr;
    fillLoanRequest("扩大生产", "20", "12");
    auto form = chooseGuarantee<Form>(guarantee);
    EXPECT_TRUE(form) << guarantee;
    return form;
  }

  // A person closes the keyboard to reach the submit bar at the bottom.
  ::testing::AssertionResult tapSubmit() {
    driver().dismissKeyboard();
    return driver().tap("提交申请");
  }

  // Submits with the form's bar and waits for the answer to be handled.
  void submit(LoanApplicationForm& form, std::size_t applicationsBefore = 0) {
    ASSERT_TRUE(tapSubmit());
    ASSERT_TRUE(waitForRequests("3001", applicationsBefore + 1));
    ASSERT_TRUE(runUntil([&] { return !form.isSubmitting(); }));
    driver().runUntilIdle();
  }

  // The application the stand-in saw, key by key: the common keys of "10086"'s wizard and the
  // guarantee's own; nothing else but the signing keys.
  void expectApplication(const standin::RecordedRequest& sent, const std::string& guaranteeType,
                         const std::map<std::string, std::string>& guaranteeKeys) {
    EXPECT_EQ(sent.rejection, "");
    std::map<std::string, std::string> expected = {{"OPT", "3001"},
                                                   {"id", "10086"},
                                                   {"name", "林青岚"},
                                                   {"id_number", "370202198801012345"},
                                                   {"phone", "13800000000"},
                                                   {"account_address", "山东省青岛市"},
                                                   {"residential_address", "山东省青岛市"},
                                                   {"max_education", "本科"},
                                                   {"gender", "1"},
                                                   {"marital_status", "2"},
                                                   {"is_real", "2"},
                                                   {"is_car", "1"},
                                                   {"loan_use", "1"},
                                                   {"loan_amount", "20"},
                                                   {"period", "12"},
                                                   {"g_type", guaranteeType}};
    expected.insert(guaranteeKeys.begin(), guaranteeKeys.end());
    std::map<std::string, std::string> received;
    for (const auto& [key, value] : sent.params) {
      if (key != "access_token" && key != "nonce" && key != "version" && key != "sign_type" &&
          key != "timestamp" && key != "sign") {
        received[key] = value;
      }
    }
    EXPECT_EQ(received, expected);
  }

  std::shared_ptr<ui::NavigationController> wizard() const {
    return std::dynamic_pointer_cast<ui::NavigationController>(tabBar_->presentedViewController());
  }

  // Opens the combo of `tag` and taps the row showing `name`.
  void pick(UserMessageVCtr& step1, int tag, const std::string& name) {
    auto combo = step1.comboBoxWithTag(tag);
    ASSERT_TRUE(driver().tap(combo->button()));
    driver().advance(ui::FullWindowLayer::kShowDuration);
    ASSERT_TRUE(combo->isOpen()) << tag;
    const auto& items = combo->arrayData();
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const AccountItem& item) { return item.name == name; });
    ASSERT_NE(found, items.end()) << name << " is not in the list of " << tag;
    // A long list shows part of its rows: the row is scrolled into view first, as a finger would.
    const auto row = ui::IndexPath::indexPathForRowInSection(static_cast<int>(found - items.begin()), 0);
    combo->table()->scrollToRowAtIndexPathAtScrollPositionAnimated(row, ui::TableViewScrollPosition::none,
                                                                   false);
    auto cell = combo->table()->cellForRowAtIndexPath(row);
    const bool tapped = cell && driver().tap(cell).tapped;
    ASSERT_TRUE(tapped) << name << " is not in the list of " << tag;
    driver().advance(ui::FullWindowLayer::kHideDuration);
  }

  // Names of the rows that a combo's list shows.
  static std::vector<std::string> namesOf(const AccountInfoComboBox& combo) {
    std::vector<std::string> names;
    for (const auto& item : combo.arrayData()) names.push_back(item.name);
    return names;
  }

  // The message overlay's last text that is not a progress text.
  std::string lastMessage() const {
    const auto& history = ui::MessageHUD::history();
    return history.empty() ? std::string() : history.back().text;
  }

  // Taps a button of the front-most action sheet, and lets it go.
  void choose(const std::string& option) {
    ASSERT_TRUE(driver().tapAlertButton(option));
    driver().advance(ui::ActionSheet::kDismissDuration);
  }

  std::shared_ptr<RootTabBarViewController> tabBar_;
};

}  // namespace borrow_test
