/*
 * Keeps the claims of a paged market list in one vector; the overrides of the base class fill it,
 * count it, and make the cells and detail screens from it.
 */
#pragma once

#include <memory>
#include <vector>

#include "invest/MarketListPage.h"
#include "transfer/TheTransferModel.h"

// The transfer market "债权转让": claims offered for transfer page by page ("5001"), one
// DebtTransferCell per claim; a tap opens the transfer's detail.
class A3ThreeViewController : public MarketListPage {
 public:
  A3ThreeViewController() : MarketListPage("5001") {}
  static std::shared_ptr<A3ThreeViewController> create() { return make<A3ThreeViewController>(); }

  const std::vector<TheTransferModel>& arrayData() const { return arrayData_; }
  // Taken from the vector itself, so the count and the claims cannot drift apart.
  int itemCount() const override { return static_cast<int>(arrayData_.size()); }

  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  double tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                          const ui::IndexPath& indexPath) override;

 protected:
  void takeItems(const Json& items, const Json& answer, bool replaces) override;
  // Null means that the claim has no detail to open; the index must lie within arrayData_.
  std::shared_ptr<ui::ViewController> detailForItem(int index) override;

 private:
  std::vector<TheTransferModel> arrayData_;
};
