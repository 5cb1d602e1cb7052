/*
 * Declares the market page that lists products. It passes its code to the shared list page and
 * overrides the hooks by which items are taken in, counted, shown and opened, all working on one
 * array of models.
 */
#pragma once

#include <memory>
#include <vector>

#include "invest/FinancialCellModel.h"
#include "invest/MarketListPage.h"

// The market's product list "投资项目": products page by page ("4001"), one InvestItemCell per product;
// a tap opens the product's detail.
class A3TwoViewController : public MarketListPage {
 public:
  A3TwoViewController() : MarketListPage("4001") {}
  static std::shared_ptr<A3TwoViewController> create() { return make<A3TwoViewController>(); }

  // Do not keep references to elements across a load: taking items in may clear the array or move
  // its contents.
  const std::vector<FinancialCellModel>& arrayData() const { return arrayData_; }
  int itemCount() const override { return static_cast<int>(arrayData_.size()); }

  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  double tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                          const ui::IndexPath& indexPath) override;

 protected:
  void takeItems(const Json& items, const Json& answer, bool replaces) override;
  // Null for a product whose id is 0, so the caller must allow for having nothing to open.
  std::shared_ptr<ui::ViewController> detailForItem(int index) override;

 private:
  std::vector<FinancialCellModel> arrayData_;
};
