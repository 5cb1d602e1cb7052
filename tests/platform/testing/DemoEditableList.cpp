/*
 * Backs a table with strings held in memory and records what the table asks and reports. The
 * constructor fills rows_, viewDidLoad builds the table and makes the controller its data source
 * and delegate, and the callbacks then answer from rows_ and the public settings. Most callbacks
 * that tests care about append a line to calls in the order they arrive, so a test can compare the
 * whole exchange.
 */
#include "DemoEditableList.h"

#include <sstream>

namespace demo {

namespace {

std::string named(const char* call, const ui::IndexPath& ip) {
  std::ostringstream os;
  os << call << " " << ip;
  return os.str();
}

}  // namespace

std::shared_ptr<EditableListController> EditableListController::create(std::vector<int> rowsPerSection) {
  return ui::ViewController::make<EditableListController>(std::move(rowsPerSection));
}

EditableListController::EditableListController(std::vector<int> rowsPerSection) {
  for (std::size_t s = 0; s < rowsPerSection.size(); ++s) {
    std::vector<std::string> section;
    // Rows count from 1 but sections from 0: {2, 1} gives "消息 0-1", "消息 0-2" and "消息 1-1", while
    // {2} gives "消息 1" and "消息 2". A count of 0 still adds an empty section.
    for (int r = 1; r <= rowsPerSection[s]; ++r) {
      section.push_back(rowsPerSection.size() == 1 ? "消息 " + std::to_string(r)
                                                   : "消息 " + std::to_string(s) + "-" + std::to_string(r));
    }
    rows_.push_back(std::move(section));
  }
}

void EditableListController::viewDidLoad() {
  view()->setBackgroundColor(ui::Color::whiteColor());
  table_ = ui::TableView::create(view()->bounds());
  table_->setRowHeight(kRowHeight);
  table_->setAccessibilityIdentifier("messages");
  table_->registerClassForCellReuseIdentifier<ui::TableViewCell>("settingCell");
  // Needs a shared_ptr to own the controller already, so this cannot move into the constructor.
  // The table gets weak pointers because the controller owns the table, and strong ones back would
  // keep both alive.
  auto self = sharedFromThisAs<EditableListController>();
  table_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  table_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
  view()->addSubview(table_);
}

int EditableListController::numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>&) {
  return static_cast<int>(rows_.size());
}

int EditableListController::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&,
                                                           int section) {
  // A section out of range has 0 rows, where the cell callback below indexes rows_ unchecked and
  // relies on paths within these counts.
  return section >= 0 && section < static_cast<int>(rows_.size())
             ? static_cast<int>(rows_[static_cast<std::size_t>(section)].size())
             : 0;
}

std::shared_ptr<ui::TableViewCell> EditableListController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  auto cell = tableView->dequeueReusableCellWithIdentifierForIndexPath("settingCell", indexPath);
  cell->textLabel()->setText(
      rows_[static_cast<std::size_t>(indexPath.section)][static_cast<std::size_t>(indexPath.row)]);
  return cell;
}

bool EditableListController::tableViewCanEditRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                            const ui::IndexPath& indexPath) {
  // Recorded before answering, so a refused edit shows up too.
  calls.push_back(named("canEdit", indexPath));
  return editable;
}

void EditableListController::tableViewCommitEditingStyleForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, ui::TableViewCellEditingStyle committed,
    const ui::IndexPath& indexPath) {
  // A style other than delete is logged as "commit?", which makes it stand out in a comparison of
  // calls.
  calls.push_back(
      named(committed == ui::TableViewCellEditingStyle::deleteStyle ? "commit" : "commit?", indexPath));
  // The row goes before the table is told, so counts it asks for afterwards agree with the
  // deletion: 3 rows become 2. With the flag off they stay at 3.
  if (removesOnCommit) {
    auto& section = rows_[static_cast<std::size_t>(indexPath.section)];
    section.erase(section.begin() + indexPath.row);
  }
  tableView->deleteRowsAtIndexPathsWithRowAnimation({indexPath}, ui::TableViewRowAnimation::fade);
}

ui::TableViewCellEditingStyle EditableListController::tableViewEditingStyleForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>&, const ui::IndexPath&) {
  return style;
}

std::string EditableListController::tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>&, const ui::IndexPath&) {
  return "删除";
}

void EditableListController::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                              const ui::IndexPath& indexPath) {
  calls.push_back(named("select", indexPath));
}

void EditableListController::tableViewDidDeselectRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                                const ui::IndexPath& indexPath) {
  calls.push_back(named("deselect", indexPath));
}

}  // namespace demo
