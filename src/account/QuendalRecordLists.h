#pragma once

#include <memory>
#include <vector>

#include "account/QuendalModel.h"
#include "core/widgets/PagedList.h"
#include "platform/ui/controllers/TableViewController.h"
#include "platform/ui/views/Label.h"

// The coin's income records ("2008", "operation" "0"), page by page; "暂无记录" while there are none.
class OneTableVCtr : public ui::TableViewController {
 public:
  static constexpr const char* kOpt = "2008";
  static constexpr const char* kEmptyText = "暂无记录";

  static std::shared_ptr<OneTableVCtr> create();
  ~OneTableVCtr() override;

  void viewDidLoad() override;
  void headerRereshing();
  void footerRereshing();

  const std::vector<std::shared_ptr<QuendalModel>>& dataArray() const { return dataArray_; }
  long currPage() const { return requestClient_ ? requestClient_->currPage() : 0; }
  // The "暂无记录" label, while the list is empty after an answer.
  const std::shared_ptr<ui::Label>& emptyLabel() const { return emptyLabel_; }

  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;

 private:
  bool takePage(const Json& answer, long page);

  std::shared_ptr<PagedList> requestClient_;
  std::vector<std::shared_ptr<QuendalModel>> dataArray_;
  std::shared_ptr<ui::Label> emptyLabel_;
};

// The coin's consumption records: there are none to ask for, so the list always shows "暂无记录".
class TwoTableVCtr : public ui::TableViewController {
 public:
  static std::shared_ptr<TwoTableVCtr> create();

  void viewDidLoad() override;
  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
};
