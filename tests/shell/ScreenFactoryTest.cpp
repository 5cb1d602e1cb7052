/*
 * Checks how the screen factory picks what it returns: an argument maker if values are given,
 * otherwise a plain maker, otherwise a white placeholder titled with the screen's class name.
 * Makers are registered in static state and stay until cleared, so the fixture resets the factory
 * after each test.
 */
#include "shell/ScreenFactory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/graphics/Color.h"

namespace {

class ScreenFactoryTest : public testing::AppTest {
 protected:
  void TearDown() override {
    // Makers hold references to locals of the test that set them, so they must be gone before
    // another test can ask for a screen.
    ScreenFactory::resetForTesting();
    AppTest::TearDown();
  }
};

TEST_F(ScreenFactoryTest, WithoutAMakerEachScreenIsAFreshWhitePlaceholderNamedAfterIt) {
  using Screen = ScreenFactory::Screen;
  // These names are relied on elsewhere: the tab bar tests recognise a presented placeholder by
  // its title, so a changed name here breaks them too.
  const std::pair<Screen, const char*> cases[] = {
      {Screen::home, "HomeViewController"},
      {Screen::investMarket, "DiscoverViewController"},
      {Screen::account, "ProfileViewController"},
      {Screen::referral, "TuiJianViewController"},
      {Screen::taskList, "MyTaskVCtr"},
      {Screen::loanApplication, "UserMessageVCtr"},
      {Screen::login, "LoginViewController"},
      {Screen::escrowAccount, "WebBankViewController"},
      {Screen::financialDetail, "FinancialDetailsViewController"},
      {Screen::pushedFinancialDetail, "FinancialDetailViewController"},
      {Screen::repaymentRecords, "MyFinancialRecordVCtr"},
      {Screen::redemptionCode, "ErWeiMaVCtr"},
      {Screen::registration, "RegistrationViewController"},
      {Screen::transferMarket, "A3ThreeViewController"},
      {Screen::transferDetail, "CreditorViewController"},
      {Screen::recharge, "RechargeMoneyVCtr"},
      {Screen::claimTransferForm, "FinancialTransferVCtr"},
      {Screen::olderTransferDetail, "TheTransferViewController"},
      {Screen::loanInformation, "markDetailViewController"},
      {Screen::recordsByKind, "LookAllRecordVCtr"},
      {Screen::newsList, "NewsViewController"},
      {Screen::helpCentre, "HelpAndFeedbackCtr"},
      {Screen::withdrawal, "WithdrawMoneyVCtr"},
      {Screen::availableBalance, "CanUseMoneyCtr"},
      {Screen::fundFlow, "MyMoneyGoVCtr"},
      {Screen::incomeRecords, "IncomeAndPayCtr"},
      {Screen::coin, "QuendalMoneyVCtr"},
      {Screen::messageBox, "SystemMessageViewController"},
      {Screen::welfare, "WelfareVCtr"},
      {Screen::avatar, "ChangeIconViewController"},
      {Screen::unlock, "OpenLockViewController"},
  };
  for (const auto& [screen, name] : cases) {
    auto controller = ScreenFactory::make(screen);
    ASSERT_TRUE(controller) << name;
    EXPECT_EQ(controller->title(), name);
    EXPECT_EQ(controller->view()->backgroundColor(), ui::Color::whiteColor()) << name;
    // The first controller is still held while the second is made, so different pointers really
    // mean two objects and not a reused address.
    EXPECT_NE(ScreenFactory::make(screen), controller) << name;
  }
}

TEST_F(ScreenFactoryTest, ARegisteredMakerServesOnlyItsScreenUntilCleared) {
  // Counts the calls to the maker, to show below that asking for another screen does not run it.
  int made = 0;
  ScreenFactory::setMaker(ScreenFactory::Screen::login, [&] {
    ++made;
    auto controller = ui::ViewController::create();
    controller->setTitle("登录");
    return controller;
  });
  EXPECT_EQ(ScreenFactory::make(ScreenFactory::Screen::login)->title(), "登录");
  EXPECT_EQ(ScreenFactory::make(ScreenFactory::Screen::referral)->title(), "TuiJianViewController");
  EXPECT_EQ(made, 1);

  // Setting a null maker removes the registration, and the placeholder comes back.
  ScreenFactory::setMaker(ScreenFactory::Screen::login, nullptr);
  EXPECT_EQ(ScreenFactory::make(ScreenFactory::Screen::login)->title(), "LoginViewController");
}

TEST_F(ScreenFactoryTest, AMakerThatGivesNothingFallsBackToThePlaceholder) {
  // The maker is registered and runs, but returns an empty pointer; the factory must not pass that
  // on, so callers still get a screen.
  ScreenFactory::setMaker(ScreenFactory::Screen::home, [] { return std::shared_ptr<ui::ViewController>(); });
  EXPECT_EQ(ScreenFactory::make(ScreenFactory::Screen::home)->title(), "HomeViewController");
}

TEST_F(ScreenFactoryTest, AnArgumentMakerHearsTheValuesAndWinsOverAPlainMaker) {
  using Screen = ScreenFactory::Screen;
  Json heard;
  // Both kinds of maker are registered for one screen, with different titles to tell which of them
  // answered.
  ScreenFactory::setMaker(Screen::financialDetail, [] {
    auto controller = ui::ViewController::create();
    controller->setTitle("plain");
    return controller;
  });
  ScreenFactory::setArgumentMaker(Screen::financialDetail, [&](const Json& arguments) {
    heard = arguments;
    auto controller = ui::ViewController::create();
    controller->setTitle("with values");
    return controller;
  });
  // With values the argument maker answers and receives them unchanged. Without values, two lines
  // down, the plain maker answers although the argument maker is still registered.
  EXPECT_EQ(ScreenFactory::make(Screen::financialDetail, Json{{"id", 35}})->title(), "with values");
  EXPECT_EQ(heard, (Json{{"id", 35}}));
  EXPECT_EQ(ScreenFactory::make(Screen::financialDetail)->title(), "plain");

  // Without an argument maker the values are dropped and the usual screen comes.
  EXPECT_EQ(ScreenFactory::make(Screen::registration, Json{{"stringID", "ABC"}})->title(),
            "RegistrationViewController");
  // The reset clears both kinds of maker, so even a call with values ends at the placeholder.
  ScreenFactory::resetForTesting();
  EXPECT_EQ(ScreenFactory::make(Screen::financialDetail, Json{{"id", 1}})->title(),
            "FinancialDetailsViewController");
}

}  // namespace
