// The whole application as a screen reader and a keyboard alone reach it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "account/ProfileViewController.h"
#include "account/RechargeMoneyVCtr.h"
#include "app/Program.h"
#include "app/RegisteredAppFixture.h"
#include "core/session/ZHttpService.h"
#include "invest/FinancialDetailsViewController.h"
#include "invest/FinancialModel.h"
#include "invest/HomeViewController.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/View.h"
#include "shell/PushWebViewController.h"
#include "user/LoginViewController.h"

namespace {

namespace T = ui::AccessibilityTrait;
using Key = ui::KeyboardFocus::Key;

// What a test expects of one element: its label, and traits it must have.
struct Expected {
  // Compared with the element's whole label, so a label of two lines needs its line break here as
  // well.
  const char* label;
  // Trait bits joined with |, as in T::tab | T::selected for the tab that is in front.
  unsigned traits;
};

// The helpers search the driver's list of accessibility elements. That list is taken anew at each
// call, so nothing found earlier is kept across a change of screen.
class AccessibleScreensTest : public support::RegisteredAppFixture {
 protected:
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (auto& e : driver().accessibilityElements()) out.push_back(e.label);
    return out;
  }

  // Every control the reader meets has a name a person can understand, and each expected element is
  // there with its traits, in the order given.
  void expectScreen(const char* screen, const std::vector<Expected>& expected) {
    const auto elements = driver().accessibilityElements();
    for (auto& e : elements) {
      // Elements that cannot take the focus may be without a name; the rule is for controls.
      if (!e.isFocusable()) continue;
      EXPECT_FALSE(e.label.empty()) << screen << ": a " << ui::accessibilityTraitNames(e.traits)
                                    << " without a name at " << e.frame;
    }
    // The search for each label starts one past the previous match, which is what enforces the
    // order. If the screen reads A, B, C, then expecting B and after it A fails at A, because the
    // search begins at C.
    std::size_t from = 0;
    for (const auto& want : expected) {
      auto at = std::find_if(elements.begin() + static_cast<std::ptrdiff_t>(from), elements.end(),
                             [&](const ui::AccessibilityElement& e) { return e.label == want.label; });
      if (at == elements.end()) {
        ADD_FAILURE() << screen << ": \"" << want.label << "\" is not read (in this order) among "
                      << ::testing::PrintToString(labels());
        // `from` stays where it was, so one missing label does not make the ones after it fail
        // too.
        continue;
      }
      EXPECT_TRUE(at->has(want.traits))
          << screen << ": \"" << want.label << "\" reads as " << ui::accessibilityTraitNames(at->traits);
      // Moves on even when the traits were wrong, since the element itself was found.
      from = static_cast<std::size_t>(at - elements.begin()) + 1;
    }
  }

  // The featured product's row as the reader reads it on the home screen, or empty.
  std::string featuredRow() {
    // The row is read as one label holding the product's name along with other parts such as the
    // rate. It is therefore found by the name inside it and returned whole, because activate() is
    // given the full label.
    const auto rows = labels();
    auto row = std::find_if(rows.begin(), rows.end(), [](const std::string& l) {
      return l.find("青岚季盈 QL-1021") != std::string::npos;
    });
    return row == rows.end() ? std::string() : *row;
  }

  // Opens the featured product's detail from its row by the reader's action, loaded with its bar.
  std::shared_ptr<FinancialDetailsViewController> openFeaturedDetail() {
    // The home list must already be loaded: the row is looked up once, without waiting. A step
    // that fails gives a null pointer, which the tests assert on.
    const std::string row = featuredRow();
    if (row.empty() || !driver().activate(row)) return nullptr;
    // The detail comes up only after this delay, so the top controller would still be the home
    // screen before it.
    driver().advance(HomeViewController::kDetailDelay);
    auto detail = driver().topControllerAs<FinancialDetailsViewController>();
    // An error of "0" in the model marks the product's data as arrived.
    if (!detail || !runUntil([&] { return detail->model()->error() == "0"; })) return nullptr;
    // The bar with the invest button follows the data by a further delay.
    driver().advance(FinancialDetailsViewController::kBarDelay);
    return detail;
  }

  // Logs in with the keyboard alone on the login screen shown: Tab to each field, type, Tab to the
  // button, Enter.
  void logInByKeyboard() {
    // A failed ASSERT in a helper returns from the helper alone, so the calling test goes on and
    // stops at its own next check.
    ASSERT_TRUE(driver().tabTo("手机号"));
    // No field is named, so the text goes to the one Tab has just reached; each tabTo() has to
    // come right before its type().
    ASSERT_TRUE(driver().type("13800000000"));
    ASSERT_TRUE(driver().tabTo("密码"));
    ASSERT_TRUE(driver().type("qinglan123"));
    ASSERT_TRUE(driver().tabTo(LoginViewController::kLoginTitle));
    EXPECT_EQ(ui::Responder::currentFirstResponder(), nullptr) << "the editing ended at the button";
    ASSERT_TRUE(driver().pressKey(Key::activate));
    ASSERT_TRUE(runUntil([&] { return ZHttpService::instance().isLogin(); }));
    // The session counts as logged in before the screens have settled, so time is given for the
    // login to leave.
    driver().advance(2);
  }
};

// Activating the account tab without a session brings up the login in place of the account screen.
TEST_F(AccessibleScreensTest, TheTabsAndTheLoginTheAccountTabOpensAreReadWithTheirRoles) {
  expectScreen("home", {{"精选", T::tab | T::selected}, {"投资", T::tab}, {"我", T::tab}});
  ASSERT_TRUE(driver().activate("我"));
  driver().advance(1);
  ASSERT_TRUE(driver().topControllerAs<LoginViewController>());
  expectScreen("login", {{"手机号", T::textEntry},
                         {"密码", T::textEntry | T::secureTextEntry},
                         {LoginViewController::kLoginTitle, T::button}});
  ASSERT_TRUE(driver().type("手机号", "13800000000"));
  ASSERT_TRUE(driver().type("密码", "qinglan123"));
  // The same call shows the difference between the fields: the phone number is given as the value,
  // while the password has no value at all, not even dots.
  EXPECT_EQ(driver().accessibilityElement("手机号")->value, "13800000000");
  EXPECT_EQ(driver().accessibilityElement("密码")->value, std::nullopt) << "a password is never read out";
}

TEST_F(AccessibleScreensTest, TabToTheLoginButtonAndEnterLogsInAndTheAccountTabSaysTheBalanceWithItsUnit) {
  ASSERT_TRUE(driver().activate("我"));
  driver().advance(1);
  ASSERT_TRUE(driver().topControllerAs<LoginViewController>());
  logInByKeyboard();
  auto tab = driver().topControllerAs<ProfileViewController>();
  ASSERT_TRUE(tab);
  // The user's name comes with the account data, after the screen itself, so its appearance tells
  // that the figures below can be read.
  ASSERT_TRUE(runUntil([&] { return driver().accessibilityElement("青岚用户8866").has_value(); }))
      << ::testing::PrintToString(labels());
  // A balance is one button whose label joins caption and figure with a line break, such as
  // 可用余额（元） and 12580.50, so both must match.
  expectScreen("account", {{"头像", T::button},
                           {"青岚用户8866", T::staticText},
                           {"可用余额（元）\n12580.50", T::button},
                           {"在投资金（元）\n20000.00", T::button},
                           {"充值", T::button},
                           {"开启自动投标", T::toggleButton},
                           {"我", T::tab | T::selected}});
  // The switch tells its state in its value and not in its label.
  EXPECT_EQ(driver().accessibilityElement("开启自动投标")->value, "0");
}

TEST_F(AccessibleScreensTest, AProductIsReadFromTheListToItsDetailAndEscapeGoesBack) {
  // featuredRow() does not wait, so the list has to be on the screen before it is called.
  ASSERT_TRUE(runUntil([&] { return driver().showsText("青岚季盈 QL-1021"); }));
  const std::string row = featuredRow();
  ASSERT_FALSE(row.empty()) << ::testing::PrintToString(labels());
  EXPECT_NE(row.find("%"), std::string::npos) << "the rate is said with its unit: " << row;
  ASSERT_TRUE(openFeaturedDetail());
  expectScreen("product detail",
               {{"返回", T::button | T::backButton}, {"计算器", T::button}, {"立即投资", T::button}});
  EXPECT_TRUE(driver().pressKey(Key::escape));
  driver().advance(1);
  EXPECT_TRUE(driver().topControllerAs<HomeViewController>()) << "Escape pressed the back arrow";
}

TEST_F(AccessibleScreensTest, TheRechargeFormNamesItsFieldAndTheKeyboardAloneReachesThePartnersPage) {
  ASSERT_TRUE(driver().tabTo("我"));
  ASSERT_TRUE(driver().pressKey(Key::activate));
  driver().advance(1);
  logInByKeyboard();
  // The button is there only once the account screen has come up, and tabTo() can reach it only
  // then.
  ASSERT_TRUE(runUntil([&] { return driver().accessibilityElement("充值").has_value(); }));
  ASSERT_TRUE(driver().tabTo("充值"));
  ASSERT_TRUE(driver().pressKey(Key::activate));
  driver().advance(1);
  ASSERT_TRUE(driver().topControllerAs<RechargeMoneyVCtr>());
  expectScreen("recharge", {{"返回", T::button | T::backButton}, {"个人可用金额:12580.50元", T::staticText}});
  ASSERT_TRUE(driver().tabTo("充值金额")) << ::testing::PrintToString(labels());
  auto field = driver().focusedElement();
  ASSERT_TRUE(field);
  // The unit is given as the field's hint, apart from its name.
  EXPECT_EQ(field->hint, RechargeMoneyVCtr::kAmountUnitHint);
  ASSERT_TRUE(driver().type("100"));
  ASSERT_TRUE(driver().tabTo("确认"));
  ASSERT_TRUE(driver().pressKey(Key::activate));
  driver().advance(1);
  auto page = driver().topControllerAs<PushWebViewController>();
  ASSERT_TRUE(page);
  // The address is searched for the path alone, since the host and the parameters vary with the
  // run.
  EXPECT_NE(page->url().find(RechargeMoneyVCtr::kRechargePath), std::string::npos) << page->url();
  ASSERT_TRUE(runUntil([&] { return !page->webView()->isLoading(); }));
  EXPECT_TRUE(driver().pressKey(Key::escape)) << "Escape presses the page screen's back arrow";
  driver().advance(1);
  EXPECT_TRUE(driver().topControllerAs<RechargeMoneyVCtr>()) << "the page screen went";
}

// The calculator over a product is a pop-up of the keys: Tab stays on it, Escape closes it alone, and
// when the detail goes under it (a tab changed by a flow) it goes too, so the tabs take taps again.
TEST_F(AccessibleScreensTest, TheCalculatorHoldsTheKeysAndGoesWithItsDetail) {
  ASSERT_TRUE(runUntil([&] { return driver().showsText("青岚季盈 QL-1021"); }));
  ASSERT_TRUE(openFeaturedDetail());
  ASSERT_TRUE(driver().tabTo("计算器"));
  ASSERT_TRUE(driver().pressKey(Key::activate));
  driver().advance(1);
  ASSERT_TRUE(FinancialDetailsViewController::overlayWindow());
  // The detail's back arrow lies under the pop-up, and Tab must not reach it in three presses.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(driver().pressKey(Key::tab));
    EXPECT_EQ(driver().focusedElement()->label.find("返回"), std::string::npos)
        << "Tab stays on the calculator";
  }
  // The calculator opens with a field being edited, so Escape works in two steps: the first press
  // ends the editing, the second closes the pop-up.
  EXPECT_TRUE(driver().pressKey(Key::escape));
  EXPECT_TRUE(FinancialDetailsViewController::overlayWindow()) << "the first Escape ends the editing only";
  EXPECT_TRUE(driver().pressKey(Key::escape));
  driver().advance(1);
  EXPECT_FALSE(FinancialDetailsViewController::overlayWindow());
  ASSERT_TRUE(driver().topControllerAs<FinancialDetailsViewController>()) << "the detail stayed";
  EXPECT_EQ(driver().focusedElement()->label, "计算器") << "the focus is back where the calculator opened";

  // The focus has returned to the calculator's button, so Enter opens it again without any Tab.
  driver().pressKey(Key::activate);
  driver().advance(1);
  ASSERT_TRUE(FinancialDetailsViewController::overlayWindow());
  // A flow changes the tab under the calculator.
  auto tabs = driver().topControllerAs<FinancialDetailsViewController>()->tabBarController();
  ASSERT_TRUE(tabs);
  // Another tab takes the detail off the screen while the calculator, a window of its own, lies
  // above both.
  tabs->setSelectedIndex(1);
  driver().advance(1);
  EXPECT_FALSE(FinancialDetailsViewController::overlayWindow());
  // A tap and not the reader's action, because an overlay window left behind would take the tap.
  ASSERT_TRUE(driver().tap("我")) << "the tabs take taps";
  driver().advance(1);
  EXPECT_TRUE(driver().topControllerAs<LoginViewController>()) << "the account tab asks for a login";
}

}  // namespace
