/*
 * Runs the launched application, with its screens registered, against the fixture's server. One
 * test follows a single investment from a home row through login, bidding and the confirmation
 * page back to the new balance; its steps build on each other through the session, the controllers
 * it holds and the server's answer for 4005. Another asks ScreenFactory for screens and checks
 * that real ones come out. The last presents screen after screen on one root controller and reads
 * the labels of the picture-only buttons it finds there.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Program.h"
#include "app/RegisteredAppFixture.h"
#include "core/api/FieldEncryption.h"
#include "core/session/AppDefaultUtil.h"
#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "core/widgets/PictureButtonLabels.h"
#include "invest/FinancialDetailsViewController.h"
#include "invest/FinancialModel.h"
#include "invest/HomeViewController.h"
#include "invest/ImmediateInvestmentViewController.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "shell/PushWebViewController.h"
#include "shell/ScreenFactory.h"
#include "user/LoginViewController.h"

namespace {

// The whole application as the program starts it: every screen built so far registered with the frame.
class RegisteredScreensTest : public support::RegisteredAppFixture {
 protected:
  // With no message shown this gives an empty string, so a comparison fails with a readable
  // difference instead of calling back() on an empty list.
  std::string lastMessage() {
    auto shown = driver().hudMessages();
    return shown.empty() ? std::string() : shown.back();
  }
};

TEST_F(RegisteredScreensTest, RoadOfOneInvestmentFromAHomeRowToTheRefreshedBalance) {
  // 1. The home tab shows the featured products; a row covers the page and opens the product.
  ASSERT_TRUE(driver().topControllerAs<HomeViewController>());
  ASSERT_TRUE(runUntil([&] { return driver().showsText("青岚季盈 QL-1021"); }));
  driver().tap("青岚季盈 QL-1021");
  driver().advance(HomeViewController::kDetailDelay);
  auto detail = driver().topControllerAs<FinancialDetailsViewController>();
  ASSERT_TRUE(detail);
  // The error code becomes "0" once the product's answer is in the model. Waiting for it first
  // means a 4004 request exists by the time back() is called on the list below.
  ASSERT_TRUE(runUntil([&] { return detail->model()->error() == "0"; }));
  EXPECT_EQ(server_->requestsWithOpt("4004").back().params.at("borrowId"), "1021");
  driver().advance(FinancialDetailsViewController::kBarDelay);

  // 2. Nobody is logged in: the login screen comes first, and a login there closes it.
  driver().tap("立即投资");
  driver().advance(1);
  ASSERT_TRUE(driver().topControllerAs<LoginViewController>());
  driver().type("手机号", "13800000000");
  driver().type("密码", "qinglan123");
  driver().tap("同意协议并登录");
  ASSERT_TRUE(runUntil([&] { return ZHttpService::instance().isLogin(); }));
  driver().advance(2);
  // Compares pointers: the very controller opened in step 1 must be on top again, not a new one
  // for the same product. With no 4005 request so far, the login has not gone on to the bidding by
  // itself, which is why step 3 taps the button again.
  ASSERT_EQ(driver().topController(), detail);
  EXPECT_TRUE(server_->requestsWithOpt("4005").empty());

  // 3. The bidding screen loads the open amount and the balance, and keeps the balance.
  driver().tap("立即投资");
  driver().advance(1);
  auto bidding = driver().topControllerAs<ImmediateInvestmentViewController>();
  ASSERT_TRUE(bidding);
  ASSERT_TRUE(runUntil([&] { return driver().showsText("个人可用余额:12580.50"); }));
  const auto asked = server_->requestsWithOpt("4005");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].params.at("borrowId"), "1021");
  EXPECT_EQ(asked[0].params.at("userId"), "10086");
  EXPECT_EQ(AppDefaultUtil::sharedInstance().getDefaultUserAccound(), "12580.50");

  // 4. The amount goes, enciphered, to the confirmation page.
  driver().type("起投金额100.00元", "1000");
  // The bidding screen's button has the same caption as the one on the product detail, so what
  // this tap does depends on the bidding screen being on top.
  driver().tap("立即投资");
  auto page = std::dynamic_pointer_cast<PushWebViewController>(driver().topController());
  ASSERT_TRUE(page);
  // The expected address is built with the same encryptField() the test can call, so the match
  // relies on equal input giving equal output. Product and amount go through it, and the user id
  // is compared as it stands.
  EXPECT_EQ(page->url(), server_->baseAddress() +
                             "/front/invest/confirmInvestApp?bidIdSign=" + *encryptField("1021") +
                             "&investAmountSign=" + *encryptField("1000") + "&id=10086");

  // 5. The page ends through the server's result signal; the screen shows its message.
  Json after = asked[0].answer;
  // Only the balance differs from the first answer: 12580.50 less the 1000 invested is 11580.50.
  // The fixture has to be replaced before the page ends, because the return to the bidding screen
  // asks 4005 again.
  after["availableBalance"] = "11580.50";
  server_->setFixture("4005", after);
  page->webView()->navigateTo(server_->baseAddress() + "/front/invest/confirmInvestApp?result=000");
  ASSERT_TRUE(runUntil([&] { return page->result().has_value(); }));
  EXPECT_EQ(lastMessage(), "操作成功");

  // 6. Back on the bidding screen, a fresh answer shows and keeps the new balance.
  driver().advance(1);
  EXPECT_EQ(driver().topController(), bidding);
  ASSERT_TRUE(runUntil([&] { return driver().showsText("个人可用余额:11580.50"); }));
  // One request when the screen opened and one on the return; a third would mean it loads more
  // often than it is shown.
  EXPECT_EQ(server_->requestsWithOpt("4005").size(), 2u);
  EXPECT_EQ(AppDefaultUtil::sharedInstance().getDefaultUserAccound(), "11580.50");
}

TEST_F(RegisteredScreensTest, TheFramesTabsAndTheScreensItOpensAreTheRealOnes) {
  EXPECT_TRUE(driver().topControllerAs<HomeViewController>());
  for (auto [screen, name] : {std::pair{ScreenFactory::Screen::login, "LoginViewController"},
                              std::pair{ScreenFactory::Screen::registration, "RegistrationViewController"},
                              std::pair{ScreenFactory::Screen::unlock, "OpenLockViewController"},
                              std::pair{ScreenFactory::Screen::investMarket, "DiscoverViewController"},
                              std::pair{ScreenFactory::Screen::transferMarket, "A3ThreeViewController"},
                              std::pair{ScreenFactory::Screen::loanApplication, "UserMessageVCtr"},
                              std::pair{ScreenFactory::Screen::newsList, "NewsViewController"},
                              std::pair{ScreenFactory::Screen::helpCentre, "HelpAndFeedbackCtr"},
                              std::pair{ScreenFactory::Screen::account, "ProfileViewController"},
                              std::pair{ScreenFactory::Screen::messageBox, "SystemMessageViewController"},
                              std::pair{ScreenFactory::Screen::welfare, "WelfareVCtr"}}) {
    // A placeholder is a plain controller titled with the name; a real screen is not.
    auto made = ScreenFactory::make(screen);
    ASSERT_TRUE(made) << name;
    // typeid on the dereferenced pointer gives the dynamic type, so a subclass of
    // ui::ViewController differs from the plain class. The pointer must be non-null for this,
    // hence the ASSERT before it.
    EXPECT_NE(typeid(*made), typeid(ui::ViewController)) << name;
  }
  auto detail = ScreenFactory::make(ScreenFactory::Screen::financialDetail, Json{{"id", 1021}});
  EXPECT_TRUE(std::dynamic_pointer_cast<FinancialDetailsViewController>(detail));
}

// A button a person sees only as a picture: no title, and an image of its own or inside it.
bool showsOnlyAPicture(const ui::Button& button) {
  // A title rules the button out even if it has an image too. Below, only direct subviews are
  // looked at, so a picture nested deeper does not count.
  if (!button.currentTitle().empty()) return false;
  if (button.currentImage() || button.currentBackgroundImage()) return true;
  for (const auto& sub : button.subviews()) {
    if (auto* picture = dynamic_cast<const ui::ImageView*>(sub.get()); picture && picture->image())
      return true;
  }
  return false;
}

// Goes depth first and also descends into buttons, so a button inside another is collected as
// well. The shared pointers in the list keep the buttons alive while they are checked.
void collectButtons(const std::shared_ptr<ui::View>& view, std::vector<std::shared_ptr<ui::Button>>& out) {
  if (auto button = std::dynamic_pointer_cast<ui::Button>(view)) out.push_back(button);
  for (const auto& sub : view->subviews()) collectButtons(sub, out);
}

// Any byte from 0x80 up is enough, so this tells non-ASCII from ASCII rather than recognising
// Chinese: "返回" begins with 0xE8 and passes, "nav_back" does not. The cast is needed because a
// signed char would never reach 0x80.
bool isChinese(const std::string& label) {
  return std::any_of(label.begin(), label.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

TEST_F(RegisteredScreensTest, EveryBackArrowIsReturnAndEveryPictureButtonCarriesAChineseLabel) {
  logIn("10086");
  // The user info gets the same id as logIn(), and must have it before the first screen is made in
  // the loop.
  UserInfoHolder::userInfo()->setUserId("10086");
  UserInfoHolder::userInfo()->setIsLogin("1");
  using Screen = ScreenFactory::Screen;
  struct Case {
    Screen screen;
    Json arguments;
  };
  // Screens that show one item get its id here, and a few others the values they open with; the
  // rest take an empty object.
  const Case cases[] = {
      {Screen::escrowAccount, Json::object()},
      {Screen::financialDetail, Json{{"id", 1021}}},
      {Screen::pushedFinancialDetail, Json{{"id", 1021}}},
      {Screen::repaymentRecords, Json::object()},
      {Screen::transferDetail, Json{{"id", 501}}},
      {Screen::olderTransferDetail, Json{{"id", 501}}},
      {Screen::loanInformation, Json{{"id", 1021}}},
      {Screen::recordsByKind, Json{{"OPT", "2002"}, {"index", 0}}},
      {Screen::recharge, Json::object()},
      {Screen::withdrawal, Json::object()},
      {Screen::availableBalance, Json{{"moneyCount", "100"}}},
      {Screen::fundFlow, Json::object()},
      {Screen::incomeRecords, Json::object()},
      {Screen::newsList, Json::object()},
      {Screen::helpCentre, Json::object()},
      {Screen::messageBox, Json::object()},
      {Screen::welfare, Json::object()},
      {Screen::coin, Json::object()},
      {Screen::vipMembership, Json::object()},
      {Screen::creditGrade, Json::object()},
      {Screen::avatar, Json::object()},
      {Screen::loanApplication, Json::object()},
      {Screen::registration, Json::object()},
  };
  // This one controller presents every case, so each turn of the loop has to leave it with nothing
  // presented.
  auto root = driver().topController();
  ASSERT_TRUE(root);
  for (const auto& c : cases) {
    SCOPED_TRACE(ScreenFactory::nameOf(c.screen));
    auto screen = ScreenFactory::make(c.screen, c.arguments);
    ASSERT_TRUE(screen);
    root->presentViewController(ui::NavigationController::initWithRootViewController(screen), false);
    driver().advance(ui::ViewController::kTransitionDuration);
    driver().runUntilIdle();
    EXPECT_TRUE(driver().find(PictureButtonLabels::kBack)) << "no back arrow labelled 返回";
    EXPECT_FALSE(driver().find("nav_back")) << "a back arrow still answers to its picture's name";
    std::vector<std::shared_ptr<ui::Button>> buttons;
    // The search covers all windows, including views that are hidden or covered, so the visibility
    // test in the loop below decides which buttons count.
    for (const auto& window : driver().windows()) collectButtons(window, buttons);
    for (const auto& button : buttons) {
      if (!driver().isVisible(*button) || !showsOnlyAPicture(*button)) continue;
      EXPECT_TRUE(isChinese(button->accessibilityLabel()))
          << "a picture-only button at " << button->convertRectToView(button->bounds(), nullptr)
          << " is read out as \"" << button->accessibilityLabel() << "\"";
    }
    // Clears the screen and any alert it raised, then lets the transition time pass, so that the
    // next case is presented on a free root and its search does not meet this case's buttons.
    root->dismissViewController(false);
    ui::AlertView::dismissAllForReset();
    driver().advance(ui::ViewController::kTransitionDuration);
    driver().runUntilIdle();
  }
}

}  // namespace
