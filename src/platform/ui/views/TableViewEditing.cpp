// A table's editing: the editing mode, the delete confirmation a swipe shows and the delete it commits.
#include "platform/ui/views/TableView.h"

namespace ui {

void TableView::setEditingAnimated(bool editing, bool) {
  hideDeleteConfirmation();
  if (editing == editing_) return;
  auto keep = weak_from_this().lock();
  editing_ = editing;
  clearSelection();
  // The visible rows take or drop their editing controls now; rows coming in get them as they come.
  for (const auto& [ip, cell] : visible_) configureCell(ip, cell);
  setNeedsLayout();
}

void TableView::setAllowsMultipleSelectionDuringEditing(bool a) {
  allowsMultipleSelectionDuringEditing_ = a;
  if (!editing_) return;
  for (const auto& [ip, cell] : visible_) configureCell(ip, cell);
}

TableViewCellEditingStyle TableView::editingStyleForRowAtIndexPath(const IndexPath& indexPath) {
  ensureLoaded();
  auto s = self();
  auto ds = dataSource();
  if (!s || !ds || !isValid(indexPath) || !ds->tableViewCanEditRowAtIndexPath(s, indexPath))
    return TableViewCellEditingStyle::none;
  auto d = tableDelegate();
  return d ? d->tableViewEditingStyleForRowAtIndexPath(s, indexPath) : TableViewCellEditingStyle::deleteStyle;
}

bool TableView::showDeleteConfirmationForRowAtIndexPath(const IndexPath& indexPath) {
  layoutIfNeeded();
  auto it = visible_.find(indexPath);
  if (it == visible_.end() ||
      editingStyleForRowAtIndexPath(indexPath) != TableViewCellEditingStyle::deleteStyle)
    return false;
  hideDeleteConfirmation();
  auto s = self();
  std::string title = "删除";
  if (auto d = tableDelegate(); d && s)
    title = d->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(s, indexPath);
  std::weak_ptr<View> weak = weak_from_this();
  auto cell = it->second;
  std::weak_ptr<View> weakCell = cell;
  swiped_ = indexPath;
  cell->showDeleteConfirmation(title, [weak, weakCell] {
    auto table = std::static_pointer_cast<TableView>(weak.lock());
    auto c = std::static_pointer_cast<TableViewCell>(weakCell.lock());
    if (!table || !c) return;
    // The row the button stands on now, which earlier deletes may have moved.
    if (auto ip = table->indexPathForCell(c.get())) table->commitDelete(*ip);
  });
  return true;
}

void TableView::hideDeleteConfirmation() {
  if (!swiped_) return;
  if (auto it = visible_.find(*swiped_); it != visible_.end()) it->second->hideDeleteConfirmation();
  swiped_.reset();
}

void TableView::commitDelete(const IndexPath& ip) {
  auto keep = weak_from_this().lock();
  hideDeleteConfirmation();
  auto s = self();
  if (auto ds = dataSource(); ds && s)
    ds->tableViewCommitEditingStyleForRowAtIndexPath(s, TableViewCellEditingStyle::deleteStyle, ip);
}

}  // namespace ui
