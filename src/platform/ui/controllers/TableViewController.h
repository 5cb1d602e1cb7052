#pragma once

#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/TableView.h"

namespace ui {

// A screen whose view is a table, with the screen as the table's data source and delegate. Subclasses
// answer the table's questions; with none answered the table is empty. Coming back to the screen clears
// the row selection, animated, unless told not to.
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  explicit TableViewController(TableViewStyle style = TableViewStyle::plain) : style_(style) {}

  std::shared_ptr<TableView> tableView();
  void setTableView(std::shared_ptr<TableView> tableView);
  bool clearsSelectionOnViewWillAppear() const { return clearsSelection_; }
  void setClearsSelectionOnViewWillAppear(bool clears) { clearsSelection_ = clears; }

  void loadView() override;
  void viewWillAppear(bool animated) override;

  int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>& tableView, int section) override;
  std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                                const IndexPath& indexPath) override;

 private:
  TableViewStyle style_;
  bool clearsSelection_ = true;
};

}  // namespace ui
