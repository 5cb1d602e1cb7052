/*
 * Checks that a table controller acts as data source and delegate of its own table, and that a
 * selected row is cleared or kept when the screen returns from under a pushed one. A small
 * subclass supplies thirty rows; pushes and pops run unanimated, so each result can be read
 * straight after the call.
 */
#include "platform/ui/controllers/TableViewController.h"

#include <gtest/gtest.h>

#include "platform/ui/ControllerTestSupport.h"

namespace ui::testing {
namespace {

class Rows : public TableViewController {
 public:
  int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override { return 30; }
  std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                                const IndexPath& indexPath) override {
    auto cell = TableViewCell::create();
    cell->textLabel()->setText("行 " + std::to_string(indexPath.row));
    return cell;
  }
};

using TableViewControllerTest = ControllerTest;

TEST_F(TableViewControllerTest, ViewIsATableServedByTheController) {
  auto rows = ViewController::make<Rows>();
  auto table = rows->tableView();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(rows->view(), table);
  // The cast points at the interface base inside rows, so equality means the very same controller
  // object.
  EXPECT_EQ(table->dataSource(), std::static_pointer_cast<TableViewDataSource>(rows));
  EXPECT_EQ(table->tableDelegate(), std::static_pointer_cast<TableViewDelegate>(rows));
  EXPECT_EQ(table->numberOfRowsInSection(0), 30);
}

TEST_F(TableViewControllerTest, SelectionIsClearedWhenTheScreenComesBack) {
  auto rows = ViewController::make<Rows>();
  auto nav = NavigationController::initWithRootViewController(rows);
  window_->setRootViewController(nav);
  auto table = rows->tableView();
  table->selectRowAtIndexPathAnimatedScrollPosition(IndexPath::indexPathForRowInSection(3, 0), false,
                                                    TableViewScrollPosition::none);
  nav->pushViewControllerAnimated(screen("Detail"), false);
  // Being covered clears nothing: row 3 is still selected here, and the pop that brings the screen
  // back drops it.
  EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath::indexPathForRowInSection(3, 0));
  nav->popViewControllerAnimated(false);
  EXPECT_FALSE(table->indexPathForSelectedRow());

  // With the flag off the same round trip keeps the row. Row 4 is used, so a leftover from the
  // first half could not pass.
  rows->setClearsSelectionOnViewWillAppear(false);
  table->selectRowAtIndexPathAnimatedScrollPosition(IndexPath::indexPathForRowInSection(4, 0), false,
                                                    TableViewScrollPosition::none);
  nav->pushViewControllerAnimated(screen("Detail2"), false);
  nav->popViewControllerAnimated(false);
  EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath::indexPathForRowInSection(4, 0));
}

}  // namespace
}  // namespace ui::testing
