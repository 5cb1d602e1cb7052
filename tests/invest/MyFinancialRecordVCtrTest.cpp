/*
 * Drives the five-tab records screen by taps and swipes, and checks which page is shown, which
 * title is selected and how many requests went out. open() presents the screen over a plain root
 * and waits for the first list, so it has to run before any helper that reads records_. Tabs 0 to
 * 2 are record lists loaded with the codes 2002, 2003 and 2004; tabs 3 and 4 are the plain claim
 * pages. Apart from the first, a list is added and loaded once scrolling has come to rest on it.
 */
#include "invest/MyFinancialRecordVCtr.h"

#include <gtest/gtest.h>

#include "invest/InvestmentRecordPages.h"
#include "invest/RecordsFixture.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/NavigationBar.h"

namespace {

// The selected title is expected in kRed, the others in kDark.
const ui::Color kRed = ui::Color::rgb255(191, 46, 46);
const ui::Color kDark = ui::Color::rgb255(39, 39, 39);

// The records screen as the account tab opens it: presented in a navigation controller of its own. The
// claim lists of the layer above stand in as plain pages here.
class MyFinancialRecordVCtrTest : public invest_test::RecordsFixture {
 protected:
  // The second on the clock lets the animated presentation run before the first list is waited
  // for. Tests therefore start with one 2002 request already counted.
  void open() {
    root_ = ui::ViewController::create();
    root_->setTitle("我");
    window_ = showInWindow(root_);
    claimPages_ = {ui::ViewController::create(), ui::ViewController::create()};
    records_ = MyFinancialRecordVCtr::create(claimPages_);
    presented_ = ui::NavigationController::initWithRootViewController(records_);
    root_->presentViewControllerAnimatedCompletion(presented_, true);
    driver().advance(1);
    settle(page(0)->pagedList());
  }

  // Gives null for tabs 3 and 4, whose pages are plain controllers, so call it with 0 to 2 only:
  // callers use the result unchecked.
  std::shared_ptr<RecordListPage> page(int i) const {
    return std::dynamic_pointer_cast<RecordListPage>(records_->childViewControllers()[i]);
  }
  std::shared_ptr<ui::Button> button(int i) const { return records_->titleButtons()[i]; }
  // A page counts as shown when its view hangs in the scroll view. isViewLoaded() is asked first
  // so that view() is not called on a page that has none yet.
  bool isShown(int i) const {
    const auto& child = records_->childViewControllers()[i];
    return child->isViewLoaded() && child->view()->superview() == records_->scrollView();
  }
  // Sums the requests of all three lists, so an unwanted reload of any one of them changes the
  // total.
  std::size_t sent() const {
    std::size_t count = 0;
    for (const char* opt : {"2002", "2003", "2004"}) count += server_->requestsWithOpt(opt).size();
    return count;
  }

  std::shared_ptr<ui::ViewController> root_;
  std::vector<std::shared_ptr<ui::ViewController>> claimPages_;
  std::shared_ptr<MyFinancialRecordVCtr> records_;
  std::shared_ptr<ui::NavigationController> presented_;
};

TEST_F(MyFinancialRecordVCtrTest, OpensOnTheAwaitingLoanListAndLoadsOnlyIt) {
  open();
  EXPECT_EQ(records_->title(), "投资记录");
  ASSERT_EQ(records_->titleButtons().size(), 5u);
  const char* titles[] = {"待放款", "收款中", "已收款", "债权转让", "受让债权"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(button(i)->currentTitle(), titles[i]);
    // Five titles share the 320 points of width: 320 / 5 = 64, so title 2 starts at 128.
    EXPECT_EQ(button(i)->frame(), ui::Rect(64.0 * i, 0, 64, 40));
    EXPECT_EQ(button(i)->tag(), i);
  }
  EXPECT_EQ(records_->childViewControllers()[3], claimPages_[0]);
  EXPECT_EQ(records_->selectedTitleButton(), button(0));
  EXPECT_EQ(button(0)->currentTitleColor(), kRed);
  EXPECT_EQ(button(1)->currentTitleColor(), kDark);
  // The indicator is 1 point in from each side of its title (64 - 2 = 62) and fills the last 2
  // points of the 40-point title row.
  EXPECT_EQ(records_->littleScrollView()->frame(), ui::Rect(1, 38, 62, 2));
  EXPECT_EQ(records_->scrollView()->frame(), ui::Rect(0, 40, 320, 528));
  // Five pages of 320 give 1600; the zero height leaves nothing to scroll vertically.
  EXPECT_EQ(records_->scrollView()->contentSize(), (ui::Size{1600, 0}));
  EXPECT_TRUE(records_->scrollView()->isPagingEnabled());
  ASSERT_TRUE(isShown(0));
  EXPECT_EQ(page(0)->view()->frame(), ui::Rect(0, 0, 320, 464));
  // Covers the claim pages too: no page but the first may have a view before it is reached.
  for (int i = 1; i < 5; ++i) EXPECT_FALSE(records_->childViewControllers()[i]->isViewLoaded()) << i;
  EXPECT_EQ(sent(), 1u);
  EXPECT_EQ(server_->requestsWithOpt("2002").size(), 1u);
  EXPECT_EQ(page(0)->rows().size(), 10u);
}

TEST_F(MyFinancialRecordVCtrTest, TappingATitleMovesTheIndicatorAtOnceAndLoadsItsListAfterTheScroll) {
  open();
  ASSERT_TRUE(driver().tap("已收款"));
  EXPECT_EQ(records_->selectedTitleButton(), button(2));
  EXPECT_EQ(button(2)->currentTitleColor(), kRed);
  EXPECT_EQ(button(0)->currentTitleColor(), kDark);
  // The middle of title 2: 2 * 64 + 32 = 160.
  EXPECT_EQ(records_->littleScrollView()->center().x, 160);
  EXPECT_FALSE(isShown(2)) << "the list comes when the scroll has ended";
  driver().advance(1);
  EXPECT_EQ(records_->scrollView()->contentOffset().x, 640);
  ASSERT_TRUE(isShown(2));
  EXPECT_EQ(page(2)->view()->frame(), ui::Rect(640, 0, 320, 464));
  settle(page(2)->pagedList());
  EXPECT_EQ(server_->requestsWithOpt("2004").size(), 1u);
  EXPECT_TRUE(driver().showsText("成功"));

  // Tapping the selected title again must leave the offset alone, and the total stays at one 2002
  // plus one 2004.
  ASSERT_TRUE(driver().tap("已收款"));
  driver().advance(1);
  driver().runUntilIdle();
  EXPECT_EQ(records_->scrollView()->contentOffset().x, 640);
  EXPECT_EQ(sent(), 2u) << "the same title again sends nothing";
}

TEST_F(MyFinancialRecordVCtrTest, SwipingSelectsThePageComeToRestAndLoadsEachListOnce) {
  open();
  // A swipe of 250 points is less than a page, so resting at exactly 320 comes from the paging.
  driver().swipe(records_->scrollView(), testing::Driver::Direction::left, 250);
  driver().advance(1);
  EXPECT_EQ(records_->scrollView()->contentOffset().x, 320);
  EXPECT_EQ(records_->selectedTitleButton(), button(1));
  EXPECT_EQ(records_->littleScrollView()->center().x, 96);
  ASSERT_TRUE(isShown(1));
  settle(page(1)->pagedList());
  EXPECT_EQ(server_->requestsWithOpt("2003").size(), 1u);

  // Going back to page 0 and forward again revisits two loaded lists; the total of 2 is one 2002
  // and one 2003.
  driver().swipe(records_->scrollView(), testing::Driver::Direction::right, 250);
  driver().advance(1);
  EXPECT_EQ(records_->selectedTitleButton(), button(0));
  driver().swipe(records_->scrollView(), testing::Driver::Direction::left, 250);
  driver().advance(1);
  driver().runUntilIdle();
  EXPECT_EQ(records_->selectedTitleButton(), button(1));
  EXPECT_EQ(sent(), 2u) << "shown lists do not load again";
  EXPECT_EQ(page(1)->rows().size(), 10u);
}

TEST_F(MyFinancialRecordVCtrTest, TitlesAndIndicatorTakeAFifthOfAWiderScreen) {
  // The size is set before open() so that the screen is built at this width: 375 / 5 = 75 a title,
  // 75 - 2 = 73 for the indicator, centred at 37.5.
  ui::Screen::main().setSize(ui::Size{375, 667});
  open();
  EXPECT_EQ(button(1)->frame(), ui::Rect(75, 0, 75, 40));
  EXPECT_EQ(records_->littleScrollView()->frame().size, (ui::Size{73, 2}));
  EXPECT_EQ(records_->littleScrollView()->center().x, 37.5);
}

TEST_F(MyFinancialRecordVCtrTest, BackButtonClosesTheWholePresentedStackOnAnyTab) {
  open();
  // Starts from a claim page, the last tab, to show that closing does not depend on a record list
  // being in front.
  ASSERT_TRUE(driver().tap("受让债权"));
  driver().advance(1);
  auto bar = presented_->navigationBar();
  ASSERT_FALSE(bar->leftItemViews().empty());
  ASSERT_TRUE(driver().tap(bar->leftItemViews()[0]));
  driver().advance(1);
  EXPECT_EQ(root_->presentedViewController(), nullptr);
  EXPECT_EQ(driver().topController(), root_);
}

TEST_F(MyFinancialRecordVCtrTest, RepayingPageMatchesItsReference) {
  open();
  ASSERT_TRUE(driver().tap("收款中"));
  driver().advance(1);
  settle(page(1)->pagedList());
  // One more second after the rows arrive, so that the picture is taken of a screen at rest.
  driver().advance(1);
  EXPECT_TRUE(matchesGolden("records_repaying"));
}

}  // namespace
