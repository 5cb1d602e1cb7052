#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/TableView.h"

// A list of messages that can be edited as the client's message box edits its rows: swiped to delete
// with a "删除" button, or selected several at a time while editing. The table editing tests, the golden
// pictures and the driver's tests use it.
namespace demo {

class EditableListController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
 public:
  static constexpr double kRowHeight = 60;
  // Section s holds "消息 s-1" ... when there are several sections, "消息 1" ... when there is one.
  static std::shared_ptr<EditableListController> create(std::vector<int> rowsPerSection);
  explicit EditableListController(std::vector<int> rowsPerSection);

  void viewDidLoad() override;

  std::shared_ptr<ui::TableView> tableView() const { return table_; }
  std::vector<std::vector<std::string>>& rows() { return rows_; }
  // What the rows answer: editable, and their style.
  bool editable = true;
  ui::TableViewCellEditingStyle style = ui::TableViewCellEditingStyle::deleteStyle;
  // When false, a committed delete leaves the rows as they are but still tells the table, as a faulty
  // screen would.
  bool removesOnCommit = true;

  // What the table asked and told, as "canEdit [0, 2]", "commit [0, 2]", "select [0, 1]", "deselect ...".
  std::vector<std::string> calls;

  int numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>& tableView) override;
  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  bool tableViewCanEditRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                      const ui::IndexPath& indexPath) override;
  void tableViewCommitEditingStyleForRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                                    ui::TableViewCellEditingStyle style,
                                                    const ui::IndexPath& indexPath) override;
  ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                        const ui::IndexPath& indexPath) override;
  void tableViewDidDeselectRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                          const ui::IndexPath& indexPath) override;

 private:
  std::vector<std::vector<std::string>> rows_;
  std::shared_ptr<ui::TableView> table_;
};

}  // namespace demo
