#pragma once

#include <memory>
#include <vector>

#include "core/widgets/PagedList.h"
#include "invest/RecordKind.h"
#include "platform/ui/controllers/TableViewController.h"

// A page of the investment records screen: the logged-in user's records of one kind in record rows, 60
// points high, loaded page by page when the page's view is first made; pull down for page 1 again, pull
// up for the next. A tap opens the product of the row's bid unless the page says otherwise.
class RecordListPage : public ui::TableViewController {
 public:
  explicit RecordListPage(const RecordKind& kind) : kind_(kind) {}

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void initView();
  void headerRereshing();
  void footerRereshing();

  const RecordKind& kind() const { return kind_; }
  const std::vector<RecordRow>& rows() const { return rows_; }
  const std::shared_ptr<PagedList>& pagedList() const { return pagedList_; }
  long currPage() const { return pagedList_ ? pagedList_->currPage() : 0; }

  int numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>& tableView) override;
  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                        const ui::IndexPath& indexPath) override;

 protected:
  // What a tap on a row does; by default the product of the row's bid.
  virtual void didSelectRow(const RecordRow& row);
  // Pushes the product detail of a bid; a row without a bid id opens nothing.
  void pushFinancialDetail(long bidId);
  void pushScreen(const std::shared_ptr<ui::ViewController>& screen);

 private:
  bool takePage(const Json& answer, long page);

  RecordKind kind_;
  std::vector<RecordRow> rows_;
  std::shared_ptr<PagedList> pagedList_;
};
