/*
 * Tests a collection view both inside a demo grid screen and on its own with a small data source.
 * The data source supplies counts and cells, the flow layout turns the view's width into rows and
 * frames, and scrolling or reloading decides which cells are visible. The screen tests tap and
 * swipe through the driver and read the results from the controller. Card titles count from 1
 * while index paths count from 0, so "卡片 5" is item 4.
 */
#include "platform/ui/views/CollectionView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/testing/AppTest.h"
#include "platform/testing/DemoGrid.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/TouchDispatch.h"
#include "platform/ui/graphics/Screen.h"

namespace ui {
namespace {

class CollectionViewTest : public ::testing::AppTest {
 protected:
  std::shared_ptr<demo::GridController> show(int items) {
    auto grid = demo::GridController::create(items);
    showInWindow(grid);
    return grid;
  }
  // The cast is unchecked, so this may be used only on cells of the demo grid, which are
  // CardCells.
  static std::string textOf(const std::shared_ptr<CollectionViewCell>& cell) {
    return std::static_pointer_cast<demo::CardCell>(cell)->title()->text();
  }
};

TEST_F(CollectionViewTest, ThreeCardsToARowFillTheWidthAtEveryScreenWidth) {
  for (double width : {320.0, 375.0}) {
    Screen::main().setSize({width, 568});
    auto grid = show(7)->collectionView();
    // The 60 points are two edge insets and two gaps of 15. At 375 wide an item is 105 and at 320
    // it is 86.67, which is why the x values are compared with a tolerance.
    const double item = (width - 60) / 3;
    const auto layout = grid->collectionViewLayout();
    EXPECT_EQ(layout->itemsPerRow(), 3) << width;
    EXPECT_NEAR(layout->interitemSpacing(), 15, 1e-9) << width;
    struct Case {
      int item;
      double x, y;
    };
    // Items 0 to 2 check the columns of the first row; 3 and 6 start the second and third rows,
    // each 136.5 + 15 further down.
    const Case cases[] = {
        {0, 15, 15},
        {1, 15 + item + 15, 15},
        {2, width - 15 - item, 15},
        {3, 15, 15 + 136.5 + 15},
        {6, 15, 15 + 2 * (136.5 + 15)},
    };
    for (const auto& c : cases) {
      const Rect frame = grid->frameForItemAtIndexPath({0, c.item});
      EXPECT_NEAR(frame.x(), c.x, 1e-9) << width << " item " << c.item;
      EXPECT_NEAR(frame.y(), c.y, 1e-9) << width << " item " << c.item;
      EXPECT_NEAR(frame.width(), item, 1e-9);
      EXPECT_EQ(frame.height(), 136.5);
    }
    // Three rows of cards and the insets above and below them.
    EXPECT_NEAR(grid->contentSize().height, 15 + 3 * 136.5 + 2 * 15 + 15, 1e-9) << width;
    EXPECT_TRUE(driver().showsText("卡片 7"));
    // Clears the application so that the next width builds its screen afresh.
    Application::reset();
  }
}

TEST_F(CollectionViewTest, ScrollingAThousandItemsReusesAScreenfulOfCells) {
  auto controller = show(1000);
  auto grid = controller->collectionView();
  const std::size_t firstScreen = grid->visibleCells().size();
  ASSERT_GT(firstScreen, 0u);
  // A screen's rows plus one that can be half in at each edge.
  const double rowPitch = demo::GridController::kItemHeight + demo::GridController::kSpacing;
  // Three cells for each row that fits, rounded up, plus one row. With a height of 568 and a pitch
  // of 151.5, for example, that is 3 × (4 + 1) = 15.
  const auto bound = static_cast<std::size_t>(3 * (std::ceil(grid->bounds().height() / rowPitch) + 1));
  while (true) {
    // Moves half a screen at a time, so consecutive positions share cells, and stops before an
    // offset would pass the maximum. The last position is therefore less than half a screen from
    // the end.
    const double y = grid->contentOffset().y + grid->bounds().height() / 2;
    if (y > grid->maximumContentOffset().y) break;
    grid->setContentOffset({0, y});
    const auto cells = grid->visibleCells();
    ASSERT_LE(cells.size(), bound);
    for (const auto& cell : cells) {
      // A reused cell must have been given both its new index path and its new text; a stale title
      // would show up here.
      auto ip = grid->indexPathForCell(cell.get());
      ASSERT_TRUE(ip);
      EXPECT_EQ(textOf(cell), "卡片 " + std::to_string(ip->item() + 1));
      // The bounds' origin moves with the content offset, so frames and bounds are both in content
      // coordinates.
      EXPECT_TRUE(cell->frame().intersects(grid->bounds()));
    }
  }
  // Shows that the loop really went far down the list, without which the limit on cells would
  // prove little.
  EXPECT_GT(grid->contentOffset().y, 40000);
  // Counts the cells made during the whole scroll, not those visible now: one extra row of three
  // is allowed on top of the bound.
  EXPECT_LE(grid->cellsMade(), bound + 3);
  EXPECT_TRUE(driver().showsText("卡片 1000"));
}

TEST_F(CollectionViewTest, ATapOnACardGivesItsIndexPathAndATapBetweenCardsNothing) {
  auto controller = show(30);
  ASSERT_TRUE(driver().tap("卡片 5"));
  ASSERT_TRUE(driver().tap("卡片 9"));
  EXPECT_EQ(controller->selections(), (std::vector<IndexPath>{{0, 4}, {0, 8}}));
  auto grid = controller->collectionView();
  // The controller's list grows with each tap, but the grid's own selection holds just the last
  // card.
  EXPECT_EQ(grid->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 8}}));
  // The gap between the first two cards of the first row.
  const Rect first = grid->frameForItemAtIndexPath({0, 0});
  // 7 points past the first card is about the middle of the 15-point gap. The point is converted
  // from the grid's coordinates because the tap is sent to the window.
  sendTap(std::static_pointer_cast<View>(grid->window()),
          grid->convertPointToView({first.maxX() + 7, first.midY()}, nullptr));
  EXPECT_EQ(controller->selections().size(), 2u);
  EXPECT_FALSE(grid->indexPathForItemAtPoint({first.maxX() + 7, first.midY()}));
  // Further down the list after a swipe.
  ASSERT_TRUE(driver().swipeToEnd(grid, ::testing::Driver::Direction::up));
  EXPECT_FALSE(driver().showsText("卡片 5"));
  ASSERT_TRUE(driver().tap("卡片 29"));
  EXPECT_EQ(controller->selections().back(), (IndexPath{0, 28}));
}

TEST_F(CollectionViewTest, ReloadAsksAgainAndClearsTheSelection) {
  auto controller = show(30);
  auto grid = controller->collectionView();
  ASSERT_TRUE(driver().tap("卡片 2"));
  controller->setItemCount(2);
  // The grid takes up the controller's new count here, and the selected card goes even though item
  // 1 still exists.
  grid->reloadData();
  EXPECT_EQ(grid->numberOfItemsInSection(0), 2);
  EXPECT_EQ(grid->visibleCells().size(), 2u);
  EXPECT_TRUE(grid->indexPathsForSelectedItems().empty());
  EXPECT_FALSE(driver().showsText("卡片 3"));
  controller->setItemCount(0);
  grid->reloadData();
  EXPECT_TRUE(grid->visibleCells().empty());
  // Asking for an item that is no longer there gives an empty rect.
  EXPECT_EQ(grid->frameForItemAtIndexPath({0, 0}), Rect());
}

TEST_F(CollectionViewTest, PullingTheGridDownRunsItsRefreshStrip) {
  auto controller = show(3);
  ASSERT_TRUE(driver().swipe(controller->collectionView(), ::testing::Driver::Direction::down, 200));
  EXPECT_EQ(controller->refreshes(), 1);
  EXPECT_TRUE(controller->header()->isRefreshing());
  // The strip stays in its refreshing state until told to stop, and the grid then returns to the
  // top.
  controller->header()->endRefreshing();
  EXPECT_EQ(controller->collectionView()->contentOffset().y, 0);
}

// A data source that dequeues an identifier nobody registered.
class UnregisteredSource : public CollectionViewDataSource {
 public:
  int collectionViewNumberOfItemsInSection(const std::shared_ptr<CollectionView>&, int) override { return 4; }
  std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(
      const std::shared_ptr<CollectionView>& collectionView, const IndexPath& indexPath) override {
    return collectionView->dequeueReusableCellWithReuseIdentifierForIndexPath("missing", indexPath);
  }
};

TEST_F(CollectionViewTest, AnUnregisteredCellIdentifierShowsNothingInsteadOfCrashing) {
  auto grid = CollectionView::create(Rect(0, 0, 320, 400), CollectionViewFlowLayout::create());
  auto source = std::make_shared<UnregisteredSource>();
  grid->setDataSource(source);
  grid->layoutIfNeeded();
  EXPECT_TRUE(grid->visibleCells().empty());
  // The count still comes from the data source, although no cell could be shown for any of the
  // four items.
  EXPECT_EQ(grid->numberOfItemsInSection(0), 4);
}

TEST_F(CollectionViewTest, AWiderViewLaysTheItemsOutAgain) {
  auto layout = CollectionViewFlowLayout::create();
  layout->setItemSize({100, 50});
  layout->setMinimumInteritemSpacing(10);
  auto grid = CollectionView::create(Rect(0, 0, 210, 400), layout);
  // Frames depend on the item count alone, so this source serves even though it has no usable
  // cells.
  auto source = std::make_shared<UnregisteredSource>();
  grid->setDataSource(source);
  // Two items and one gap fill the width exactly: 100 + 10 + 100 = 210.
  EXPECT_EQ(grid->frameForItemAtIndexPath({0, 1}), Rect(110, 0, 100, 50));
  grid->setFrame(Rect(0, 0, 320, 400));
  // 3 × 100 + 2 × 10 = 320, again an exact fit, so a third item joins the row and item 3 opens the
  // next one at y = 60. No layout call comes between: the new frame alone must be enough.
  EXPECT_EQ(layout->itemsPerRow(), 3);
  EXPECT_EQ(grid->frameForItemAtIndexPath({0, 3}), Rect(0, 60, 100, 50));
  // A single item wider than the view still gets its row.
  grid->setFrame(Rect(0, 0, 80, 400));
  EXPECT_EQ(layout->itemsPerRow(), 1);
  EXPECT_EQ(grid->frameForItemAtIndexPath({0, 1}), Rect(0, 60, 100, 50));
}

}  // namespace
}  // namespace ui
