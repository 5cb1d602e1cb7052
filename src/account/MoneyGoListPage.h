#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/FundRecords.h"
#include "core/widgets/PagedList.h"
#include "platform/ui/controllers/TableViewController.h"

// One tab of the fund flow: the logged-in user's fund records of one "purpose", loaded page by page
// when the tab's view is first made; pull down for page 1 again, pull up for the next. A refused or
// failed load keeps the rows shown.
class MoneyGoListPage : public ui::TableViewController {
 public:
  MoneyGoListPage(const char* purpose, FundRecords::Sign sign) : purpose_(purpose), sign_(sign) {}

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void headerRereshing();
  void footerRereshing();

  const std::string& purpose() const { return purpose_; }
  const std::vector<std::shared_ptr<IncomeAndPayModel>>& dataArrays() const { return dataArrays_; }
  const std::shared_ptr<PagedList>& pagedList() const { return pagedList_; }
  long currPage() const { return pagedList_ ? pagedList_->currPage() : 0; }

  int numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>& tableView) override;
  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;

 private:
  std::string purpose_;
  FundRecords::Sign sign_;
  std::vector<std::shared_ptr<IncomeAndPayModel>> dataArrays_;
  std::shared_ptr<PagedList> pagedList_;
};

// The five tabs, in tab order.
class AllMoneyGoVCtr : public MoneyGoListPage {
 public:
  AllMoneyGoVCtr() : MoneyGoListPage("0", FundRecords::Sign::byType) {}
};
class RechargeGoVCtr : public MoneyGoListPage {
 public:
  RechargeGoVCtr() : MoneyGoListPage("1", FundRecords::Sign::plus) {}
};
class WithdrawGoVCtr : public MoneyGoListPage {
 public:
  WithdrawGoVCtr() : MoneyGoListPage("2", FundRecords::Sign::minus) {}
};
class BillGoVCtr : public MoneyGoListPage {
 public:
  BillGoVCtr() : MoneyGoListPage("3", FundRecords::Sign::none) {}
};
class IncomeGoVCtr : public MoneyGoListPage {
 public:
  IncomeGoVCtr() : MoneyGoListPage("4", FundRecords::Sign::none) {}
};
