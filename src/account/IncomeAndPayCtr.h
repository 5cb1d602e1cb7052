#pragma once

#include <memory>
#include <vector>

#include "account/FundRecords.h"
#include "core/widgets/PDQPullDownMenu.h"
#include "core/widgets/PagedList.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/TableView.h"

// The income and expense records: the user's fund records of one kind at a time, chosen in a pull-down
// menu over a red bar (all, recharges, withdrawals, bill repayments, bill income), paged, amounts as
// received. Without a logged-in user it asks for a login at every load and sends nothing.
class IncomeAndPayCtr : public ui::ViewController,
                        public ui::TableViewDataSource,
                        public ui::TableViewDelegate,
                        public PDQPullDownMenuDelegate {
 public:
  static constexpr const char* kPleaseLogIn = "请登录!";
  // The "purpose" of each menu row; no row asks for the frozen records.
  static constexpr long kTypes[] = {0, 1, 2, 4, 5};
  static constexpr const char* kTitles[] = {"全部", "充值", "取现", "账单还款", "账单收入"};

  static std::shared_ptr<IncomeAndPayCtr> create() { return make<IncomeAndPayCtr>(); }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void butClick();

  long searchType() const { return searchType_; }
  const std::vector<std::shared_ptr<IncomeAndPayModel>>& dataArrays() const { return dataArrays_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<PDQPullDownMenu>& menu() const { return menu_; }
  const std::shared_ptr<PagedList>& pagedList() const { return pagedList_; }

  void PullDownMenuDidSelectRowAtColumnRow(const std::shared_ptr<PDQPullDownMenu>& menu, int column,
                                           int row) override;

  int numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>& tableView) override;
  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;

 private:
  void createTableView();
  void initNavigationBar();
  bool requestData();

  long searchType_ = 0;
  long index_ = 0;
  std::vector<std::shared_ptr<IncomeAndPayModel>> dataArrays_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<PDQPullDownMenu> menu_;
  std::shared_ptr<PagedList> pagedList_;
};
