/*
 * Asks the screen factory for product details after registering the makers, then shows them
 * against the fixture's server. It checks that the id reaches both the controller and the request,
 * and that a detail presented as the root of its own stack can be left again.
 */
#include "invest/InvestRoadScreens.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "invest/FinancialDetailsViewController.h"
#include "invest/InvestFixture.h"
#include "platform/ui/views/NavigationBar.h"
#include "shell/ScreenFactory.h"

namespace {

using InvestRoadScreensTest = invest_test::InvestFixture;

TEST_F(InvestRoadScreensTest, FrameOpensTheProductDetailOfTheGivenId) {
  registerInvestRoadScreens();
  // The id may come as a number or as text, and both must end up as the number 4.
  for (const Json& id : {Json(4), Json("4")}) {
    auto detail = std::dynamic_pointer_cast<FinancialDetailsViewController>(
        ScreenFactory::make(ScreenFactory::Screen::financialDetail, Json{{"id", id}}));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->ID(), 4);
  }
  // The home and list samples' products have details of their own.
  auto detail = ScreenFactory::make(ScreenFactory::Screen::financialDetail, Json{{"id", 1021}});
  showInNavigation(detail);
  // The title comes with the loaded product, so once it shows, the request read below has been
  // made.
  ASSERT_TRUE(runUntil([&] { return detail->navigationItem()->title() == "青岚季盈 QL-1021"; }));
  EXPECT_EQ(server_->requestsWithOpt("4004").at(0).params.at("borrowId"), "1021");
}

TEST_F(InvestRoadScreensTest, DetailOpenedOnItsOwnStackLeavesByItsBackItem) {
  registerInvestRoadScreens();
  auto root = ui::ViewController::create();
  showInNavigation(root);
  auto detail = ScreenFactory::make(ScreenFactory::Screen::financialDetail, Json{{"id", 1}});
  // As the root of this stack the detail has nothing to pop to, so its back item has to dismiss
  // the whole presentation.
  auto stack = ui::NavigationController::initWithRootViewController(detail);
  root->presentViewController(stack, false);
  ASSERT_TRUE(runUntil([&] { return detail->navigationItem()->title() == "青岚稳盈 QL2026-A01"; }));
  const auto& items = stack->navigationBar()->leftItemViews();
  ASSERT_FALSE(items.empty());
  EXPECT_TRUE(driver().tap(items.front()));
  driver().advance(1);
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_EQ(navigation_->topViewController(), root);
}

}  // namespace
