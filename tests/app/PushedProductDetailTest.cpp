/*
 * Sends the same type 2 push for product 3 through three entrances: opened while the application
 * is in the background, received while it is active and accepted in an alert, and handed over in
 * the launch options. Each test launches, delivers the push, lets the driver work off what is
 * pending and ends in showsTheProduct(). The screens are registered in SetUp, so before any
 * launch, which matters most where the launch itself carries the push.
 */
#include <gtest/gtest.h>

#include "app/Program.h"
#include "invest/FinancialDetailViewController.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/web/URLCache.h"
#include "shell/AppDelegate.h"
#include "support/AppFixture.h"

namespace {

// A product push (type 2) reaching the whole application in each of the ways a push arrives.
class PushedProductDetailTest : public support::AppFixture {
 protected:
  void SetUp() override {
    support::AppFixture::SetUp();
    registerScreens();
  }

  void TearDown() override {
    // The cache is shared by the whole process, so it is emptied here to keep one test's answers
    // out of the next.
    ui::URLCache::shared().removeAllCachedResponses();
    support::AppFixture::TearDown();
  }

  static Json productPush() {
    return Json{{"aps", {{"alert", "您有一条新消息"}}}, {"type", "2"}, {"id", "3"}};
  }

  // The pushed product detail presented at the root of a stack of its own, with its product in.
  ::testing::AssertionResult showsTheProduct() {
    auto navigation =
        std::dynamic_pointer_cast<ui::NavigationController>(AppDelegate::topPresentedViewController());
    if (!navigation || navigation->viewControllers().empty())
      return ::testing::AssertionFailure() << "nothing presented";
    auto detail =
        std::dynamic_pointer_cast<FinancialDetailViewController>(navigation->viewControllers().front());
    if (!detail) return ::testing::AssertionFailure() << "not the pushed product detail";
    if (detail->ID() != 3) return ::testing::AssertionFailure() << "id " << detail->ID();
    // The id is there as soon as the controller is, while the model comes with an answer, so only
    // the model is waited for. The request is then compared as text, "3", although ID() is a
    // number.
    if (!runUntil([&] { return detail->model() != nullptr; }))
      return ::testing::AssertionFailure() << "no product";
    const auto sent = server_->requestsWithOpt("4004");
    if (sent.empty() || sent.back().params.at("borrowId") != "3")
      return ::testing::AssertionFailure() << "not asked";
    if (detail->title() != "青岚年盈 QL2026-C03") return ::testing::AssertionFailure() << detail->title();
    return ::testing::AssertionSuccess();
  }
};

TEST_F(PushedProductDetailTest, TappedInTheBackgroundOpensTheProductAtOnce) {
  launch();
  ui::Application::shared().enterBackground();
  ui::Application::shared().openRemoteNotification(productPush());
  driver().runUntilIdle();
  EXPECT_TRUE(showsTheProduct());
}

TEST_F(PushedProductDetailTest, ArrivingWhileActiveOpensTheProductOnceAccepted) {
  launch();
  ui::Application::shared().receiveRemoteNotification(productPush());
  ASSERT_TRUE(driver().tapAlertButton("确定"));
  // showsTheProduct() looks for the presented controller at once and waits only for its model, so
  // the time for the presentation has to pass here.
  driver().advance(0.6);
  EXPECT_TRUE(showsTheProduct());
}

TEST_F(PushedProductDetailTest, LaunchingTheApplicationOpensTheProductAfterTheStart) {
  launch(Json{{ui::kLaunchOptionsRemoteNotificationKey, productPush()}});
  driver().advance(4.1);
  EXPECT_TRUE(showsTheProduct());
}

}  // namespace
