/*
 * Declares one controller that serves as data source and delegate for two tables. Each side has a
 * table, a paged list and a row vector of its own; answers enter the vectors through the take
 * methods, and the table methods read them back.
 */
#pragma once

#include <memory>
#include <vector>

#include "core/widgets/PagedList.h"
#include "invest/FinancialCellModel.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/SegmentedControl.h"
#include "platform/ui/views/TableView.h"
#include "transfer/TheTransferModel.h"

// The older combined market: products ("4001") and claims offered for transfer ("5001") in two paged
// tables behind a two-part switch in the navigation bar. A row opens its detail in a stack of its own.
class FinancialViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
 public:
  static constexpr const char* kProducts = "投资理财";
  static constexpr const char* kTransfers = "债权转让";
  // Used as it stands on screens up to 480 high and scaled by height / 568 above that.
  static constexpr double kRowHeight = 95;

  static std::shared_ptr<FinancialViewController> create();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Reads the segment index, so the switch must already hold the new choice when this is called.
  void indexDidChangeSegmentd();

  const std::shared_ptr<ui::SegmentedControl>& segmentd() const { return segmentd_; }
  const std::shared_ptr<ui::TableView>& financialtableView() const { return financialtableView_; }
  const std::shared_ptr<ui::TableView>& TheTransferTableView() const { return TheTransferTableView_; }
  const std::vector<FinancialCellModel>& arrayData() const { return arrayData_; }
  // The reference lives as long as the controller, but the rows behind it are replaced when page 1
  // arrives.
  const std::vector<TheTransferModel>& theArrayData() const { return theArrayData_; }
  const std::shared_ptr<PagedList>& products() const { return products_; }
  const std::shared_ptr<PagedList>& transfers() const { return transfers_; }

  int numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>& tableView) override;
  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  double tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                          const ui::IndexPath& indexPath) override;
  double tableViewHeightForHeaderInSection(const std::shared_ptr<ui::TableView>& tableView,
                                           int section) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(const std::shared_ptr<ui::TableView>& tableView,
                                                            int section) override;
  void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                        const ui::IndexPath& indexPath) override;

 protected:
  // One successful answer of a list for `page`: page 1 replaces the rows, a later page appends; a null
  // list brings nothing (false).
  bool takeProducts(const Json& answer, long page);
  // Also copies the answer's currentTime into the rows it takes.
  bool takeTransfers(const Json& answer, long page);

 private:
  void createTableView();
  void initView();
  void createSegmentd();
  // A table other than the claims table counts as the products table and reads arrayData_.
  bool isTransferTable(const std::shared_ptr<ui::TableView>& tableView) const {
    return tableView == TheTransferTableView_;
  }

  std::shared_ptr<ui::SegmentedControl> segmentd_;
  std::shared_ptr<ui::TableView> financialtableView_;
  std::shared_ptr<ui::TableView> TheTransferTableView_;
  // Both lists are null until viewDidLoad has run, and the appearance methods use products_
  // without a test.
  std::shared_ptr<PagedList> products_;
  std::shared_ptr<PagedList> transfers_;
  std::vector<FinancialCellModel> arrayData_;
  std::vector<TheTransferModel> theArrayData_;
  // Tells a return from the first appearance, which must not ask for page 1 a second time.
  bool hasAppeared_ = false;
  // Set at the first choice of the claims; from then on a choice refreshes instead of attaching.
  bool transfersAttached_ = false;
};
