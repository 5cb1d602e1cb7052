/*
 * Feeds a table with the user's fund records of one purpose. PagedList sends the requests and
 * hands each answer to the handler set up in viewDidLoad(), where FundRecords::takePage works on
 * dataArrays_ and the table view together. The data-source methods then read the rows back from
 * dataArrays_, so that vector is the one state shared between loading and display.
 */
#include "account/MoneyGoListPage.h"

#include "core/session/UserInfo.h"
#include "platform/ui/views/TableView.h"

void MoneyGoListPage::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  // The page owns pagedList_, so a strong pointer captured in its handler could keep the page
  // alive through its own member.
  std::weak_ptr<MoneyGoListPage> weak = sharedFromThisAs<MoneyGoListPage>();
  pagedList_ = PagedList::create(
      {{"OPT", FundRecords::kOpt}, {"purpose", purpose_}, {"id", UserInfoHolder::userInfo()->userId()}},
      [weak](const Json& answer, long page) {
        auto self = weak.lock();
        if (!self) return false;
        FundRecords::takePage(self->dataArrays_, answer, page, *self->tableView());
        return true;
      });
  pagedList_->attachToScrollView(tableView());
  tableView()->setRowHeight(IncomeAndPayCell::kRowHeight);
  // No separators below the last row.
  tableView()->setTableFooterView(ui::View::create());
}

void MoneyGoListPage::viewWillDisappear(bool animated) {
  ui::TableViewController::viewWillDisappear(animated);
  if (pagedList_) pagedList_->cancel();
}

void MoneyGoListPage::headerRereshing() {
  if (pagedList_) pagedList_->headerRereshing();
}

void MoneyGoListPage::footerRereshing() {
  if (pagedList_) pagedList_->footerRereshing();
}

int MoneyGoListPage::numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>&) {
  return 1;
}

int MoneyGoListPage::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) {
  return static_cast<int>(dataArrays_.size());
}

std::shared_ptr<ui::TableViewCell> MoneyGoListPage::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  auto cell = IncomeAndPayCell::cellWithTableView(tableView);
  // An index outside dataArrays_ still gets a cell, just not filled here.
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(dataArrays_.size()))
    FundRecords::fillCell(*cell, *dataArrays_[indexPath.row], sign_);
  return cell;
}
