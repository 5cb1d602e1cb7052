/*
 * Shows claims offered for transfer, one to a table section. takeItems() turns each page of items
 * into models in arrayData_, from which the cells and the detail screens are then made, so the
 * section number doubles as the index of the claim.
 */
#include "transfer/A3ThreeViewController.h"

#include "platform/ui/views/TableView.h"
#include "shell/ScreenFactory.h"
#include "transfer/DebtTransferCell.h"

void A3ThreeViewController::takeItems(const Json& items, const Json&, bool replaces) {
  // A later page is added after the claims already held; only a replacing answer starts afresh.
  if (replaces) arrayData_.clear();
  for (const auto& item : items) arrayData_.push_back(TheTransferModel::fromItem(item));
}

std::shared_ptr<ui::ViewController> A3ThreeViewController::detailForItem(int index) {
  const TheTransferModel& model = arrayData_[index];
  // A claim without an id cannot be opened: no detail is shown for a made-up one.
  if (model.ID == 0) return nullptr;
  Json arguments{{"id", model.ID}};
  // The key is left out rather than passed on as null.
  if (!model.borrowId.is_null()) arguments["borrowId"] = model.borrowId;
  return ScreenFactory::make(ScreenFactory::Screen::transferDetail, arguments);
}

std::shared_ptr<ui::TableViewCell> A3ThreeViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<DebtTransferCell>(
      tableView->dequeueReusableCellWithIdentifier(DebtTransferCell::kReuseIdentifier));
  // The cast also gives null for a cell of another type, which is then replaced by a new one.
  if (!cell) {
    cell = std::make_shared<DebtTransferCell>(ui::TableViewCellStyle::defaultStyle,
                                              DebtTransferCell::kReuseIdentifier);
  }
  if (indexPath.section >= 0 && indexPath.section < itemCount())
    cell->setModel(arrayData_[indexPath.section]);
  return cell;
}

double A3ThreeViewController::tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                               const ui::IndexPath&) {
  return DebtTransferCell::kHeight;
}
