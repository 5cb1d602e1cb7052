/*
 * Checks a market screen that pages sideways between a product list and a transfer list, under two
 * title buttons and a thin indicator. A tap on a title moves the selection at once and the page
 * afterwards; a swipe moves the page first and the selection follows when it comes to rest. Most
 * tests start from showMarket(), which keeps both child controllers for later checks. The last one
 * enters through the tab bar instead and compares a picture of the whole screen.
 */
#include "invest/DiscoverViewController.h"

#include <gtest/gtest.h>

#include "core/widgets/ProgressView.h"
#include "invest/A3TwoViewController.h"
#include "invest/InvestScreens.h"
#include "invest/MarketFixture.h"
#include "shell/RootTabBarViewController.h"

namespace {

// The title colours: red for the selected button, dark for the other.
const ui::Color kRed = ui::Color::rgb255(191, 46, 46);
const ui::Color kDark = ui::Color::rgb255(39, 39, 39);

class DiscoverViewControllerTest : public support::MarketFixture {
 protected:
  // The order of the children matters: index 0 is the product list and index 1 the transfers. The
  // wait covers the products alone, because the second list is not added until its page is shown.
  void showMarket() {
    market_ = DiscoverViewController::create();
    navigation_ = showInNavigation(market_);
    products_ = std::dynamic_pointer_cast<A3TwoViewController>(market_->childViewControllers()[0]);
    transfers_ = market_->childViewControllers()[1];
    ASSERT_TRUE(runUntil([&] { return !products_->pagedList()->isLoading(); }));
  }
  // isViewLoaded() is asked first, so view() is never called on a child whose view has not been
  // loaded. A loaded view still counts as shown only when it sits in the market's own scroll view.
  bool isShown(const std::shared_ptr<ui::ViewController>& child) const {
    return child->isViewLoaded() && child->view()->superview() == market_->scrollView();
  }
  std::shared_ptr<ui::Button> button(int i) const { return market_->titleButtons()[i]; }

  std::shared_ptr<DiscoverViewController> market_;
  std::shared_ptr<ui::NavigationController> navigation_;
  std::shared_ptr<A3TwoViewController> products_;
  std::shared_ptr<ui::ViewController> transfers_;
};

TEST_F(DiscoverViewControllerTest, OnTheDesignScreenTheBarTheIndicatorAndThePagesHaveTheirSizes) {
  showMarket();
  EXPECT_EQ(market_->title(), "投资");
  ASSERT_EQ(market_->titleButtons().size(), 2u);
  EXPECT_EQ(button(0)->currentTitle(), "投资项目");
  EXPECT_EQ(button(1)->currentTitle(), "债权转让");
  EXPECT_EQ(button(0)->frame(), ui::Rect(0, 0, 160, 40));
  EXPECT_EQ(button(1)->frame(), ui::Rect(160, 0, 160, 40));
  EXPECT_EQ(button(0)->superview()->frame(), ui::Rect(0, 0, 320, 40));
  // The indicator is inset by one point on each side of a 160-point button, which puts its centre
  // at x = 80. It starts at 38 and is 2 high, so it ends on the lower edge of the 40-point bar.
  EXPECT_EQ(market_->littleScrollView()->frame(), ui::Rect(1, 38, 158, 2));
  EXPECT_EQ(market_->scrollView()->frame(), ui::Rect(0, 40, 320, 464));
  // Two pages of 320 points make the width 640; the height of 0 leaves nothing to scroll
  // vertically.
  EXPECT_EQ(market_->scrollView()->contentSize(), (ui::Size{640, 0}));
  EXPECT_EQ(products_->view()->frame(), ui::Rect(0, 0, 320, 415));
  EXPECT_EQ(products_->view()->superview(), market_->scrollView());
  EXPECT_FALSE(isShown(transfers_)) << "the second list is added only when it is first shown";
  EXPECT_EQ(market_->selectedTitleButton(), button(0));
  EXPECT_EQ(button(0)->currentTitleColor(), kRed);
  EXPECT_EQ(button(1)->currentTitleColor(), kDark);
  EXPECT_EQ(server_->requestsWithOpt("4001").size(), 1u) << "the product list loads at once";
}

TEST_F(DiscoverViewControllerTest,
       TappingTheSecondTitleMovesTheIndicatorAtOnceAndShowsItsListAfterTheScroll) {
  showMarket();
  ASSERT_TRUE(driver().tap("债权转让"));
  EXPECT_EQ(market_->selectedTitleButton(), button(1));
  EXPECT_EQ(button(1)->currentTitleColor(), kRed);
  EXPECT_EQ(button(0)->currentTitleColor(), kDark);
  // The second button spans 160 to 320, so its centre is 240. This is read before any time is
  // advanced, which shows that the indicator does not wait for the scroll.
  EXPECT_EQ(market_->littleScrollView()->center().x, 240);
  EXPECT_FALSE(isShown(transfers_)) << "the list comes when the scroll has ended";
  driver().advance(1.0);
  EXPECT_EQ(market_->scrollView()->contentOffset().x, 320);
  ASSERT_TRUE(isShown(transfers_));
  EXPECT_EQ(transfers_->view()->frame(), ui::Rect(320, 0, 320, 415));
  EXPECT_EQ(transfers_->view()->superview(), market_->scrollView());

  // Tapping the title already selected changes nothing visible.
  ASSERT_TRUE(driver().tap("债权转让"));
  driver().advance(1.0);
  EXPECT_EQ(market_->selectedTitleButton(), button(1));
  EXPECT_EQ(market_->scrollView()->contentOffset().x, 320);
}

TEST_F(DiscoverViewControllerTest, SwipingBetweenPagesSelectsTheTitleOfThePageComeToRest) {
  showMarket();
  // Kept so that the view found after swiping away and back can be compared with the one from
  // before.
  auto productsView = products_->view();
  driver().swipe(market_->scrollView(), testing::Driver::Direction::left, 250);
  driver().advance(1.0);
  EXPECT_EQ(market_->scrollView()->contentOffset().x, 320);
  EXPECT_EQ(market_->selectedTitleButton(), button(1));
  EXPECT_TRUE(isShown(transfers_));

  driver().swipe(market_->scrollView(), testing::Driver::Direction::right, 250);
  driver().advance(1.0);
  EXPECT_EQ(market_->scrollView()->contentOffset().x, 0);
  EXPECT_EQ(market_->selectedTitleButton(), button(0));
  EXPECT_EQ(market_->littleScrollView()->center().x, 80);
  EXPECT_EQ(products_->view(), productsView) << "the product list's view is not made again";
  // Each match adds 1, so the expected total shows that the return did not add the same view
  // twice.
  int listViews = 0;
  for (const auto& sub : market_->scrollView()->subviews()) listViews += sub == productsView;
  EXPECT_EQ(listViews, 1);
}

TEST_F(DiscoverViewControllerTest, RegisteredMarketTabShowsTheProductListAsInItsPicture) {
  // The clock is set before any screen exists, so what the rows derive from the time agrees with
  // the stored picture.
  setClockToSampleDay();
  registerInvestScreens();
  auto tabBar = RootTabBarViewController::create();
  window_ = showInWindow(tabBar);
  tabBar->setSelectedIndex(1);
  driver().advance(1.0);
  ASSERT_TRUE(runUntil([&] { return driver().showsText("青岚季盈 QL-1021"); }));
  // Lets the progress animation run its length, or the snapshot could catch it halfway and differ
  // from run to run.
  driver().advance(::ProgressView::kAnimationDuration);
  driver().runUntilIdle();
  std::string shot = driver().snapshot("market_products.png");
  ASSERT_FALSE(shot.empty());
  EXPECT_TRUE(testing::ImageCompare::matches(shot, golden("market_products")));
}

}  // namespace
