/*
 * Makes a table the controller's view and answers the table's questions with defaults that
 * subclasses override. loadView() goes through setTableView(), so a table made here and one
 * supplied by a caller are wired to the controller in the same way.
 */
#include "platform/ui/controllers/TableViewController.h"

#include "platform/ui/graphics/Screen.h"

namespace ui {

std::shared_ptr<TableView> TableViewController::tableView() {
  // Null when the view is some other kind of view, which viewWillAppear() allows for.
  return std::dynamic_pointer_cast<TableView>(view());
}

void TableViewController::setTableView(std::shared_ptr<TableView> tableView) {
  setView(tableView);
  if (!tableView) return;
  // Needs a shared_ptr owner already in place, so this cannot be called from a constructor.
  auto self = std::dynamic_pointer_cast<TableViewController>(shared_from_this());
  tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
}

void TableViewController::loadView() {
  auto table = TableView::create(Screen::main().bounds(), style_);
  table->setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
  setTableView(table);
}

void TableViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  if (!clearsSelection_) return;
  if (auto table = tableView()) {
    for (const auto& indexPath : table->indexPathsForSelectedRows())
      table->deselectRowAtIndexPathAnimated(indexPath, animated);
  }
}

int TableViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>& tableView,
                                                        int section) {
  (void)tableView;
  (void)section;
  return 0;
}

std::shared_ptr<TableViewCell> TableViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<TableView>& tableView, const IndexPath& indexPath) {
  (void)tableView;
  (void)indexPath;
  // A subclass that overrides only the row count gets blank cells, not null ones.
  return TableViewCell::create();
}

}  // namespace ui
