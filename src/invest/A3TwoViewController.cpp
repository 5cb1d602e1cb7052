/*
 * Turns each answer's items into cell models kept in one array, which then supplies the item
 * count, the cells and the product to open. Cells look their model up by table section, not by
 * row.
 */
#include "invest/A3TwoViewController.h"

#include "invest/InvestItemCell.h"
#include "platform/ui/views/TableView.h"
#include "shell/ScreenFactory.h"

void A3TwoViewController::takeItems(const Json& items, const Json& answer, bool replaces) {
  // A replacing answer drops the old products first; any other is appended behind them.
  if (replaces) arrayData_.clear();
  for (const auto& item : items) {
    FinancialCellModel model;
    model.applyItemMapping(item, answer, true);
    arrayData_.push_back(std::move(model));
  }
}

std::shared_ptr<ui::ViewController> A3TwoViewController::detailForItem(int index) {
  // The index must be below itemCount(), as the array is read directly.
  const FinancialCellModel& model = arrayData_[index];
  // A product without an id cannot be opened: no detail is shown for a made-up one.
  if (model.ID == 0) return nullptr;
  return ScreenFactory::make(ScreenFactory::Screen::financialDetail, Json{{"id", model.ID}});
}

std::shared_ptr<ui::TableViewCell> A3TwoViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  // The cast gives null both when no cell is waiting for reuse and when the waiting one has
  // another class; either way a new cell is made.
  auto cell = std::dynamic_pointer_cast<InvestItemCell>(
      tableView->dequeueReusableCellWithIdentifier(InvestItemCell::kReuseIdentifier));
  if (!cell) {
    cell = std::make_shared<InvestItemCell>(ui::TableViewCellStyle::defaultStyle,
                                            InvestItemCell::kReuseIdentifier);
  }
  if (indexPath.section >= 0 && indexPath.section < itemCount())
    cell->setModel(arrayData_[indexPath.section]);
  return cell;
}

double A3TwoViewController::tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                             const ui::IndexPath&) {
  return InvestItemCell::kHeight;
}
