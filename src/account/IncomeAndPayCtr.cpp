/*
 * Shows the fund records of one kind, page by page, with a menu to change the kind. The menu row
 * sets searchType_, the paged list asks requestData before loading, and that puts the kind into
 * the parameters. The answer then goes through FundRecords::takePage into dataArrays_, from which
 * the table draws its rows. The table is created before the paged list, which is attached to it
 * and writes to it.
 */
#include "account/IncomeAndPayCtr.h"

#include <iterator>
#include <string>

#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "invest/RecordMenuScreen.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"

namespace {

// Counted from kTypes, so the range check on menu rows follows that table; kTitles must keep the
// same length and order.
constexpr int kRowCount = static_cast<int>(std::size(IncomeAndPayCtr::kTypes));

}  // namespace

void IncomeAndPayCtr::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  view()->setBackgroundColor(ui::Color::whiteColor());
  createTableView();

  std::weak_ptr<IncomeAndPayCtr> weak = sharedFromThisAs<IncomeAndPayCtr>();
  // Created without parameters, since the gate below supplies them. The functions hold the screen
  // weakly because the screen owns the list, and a strong pointer would keep both alive forever.
  pagedList_ = PagedList::create({}, [weak](const Json& answer, long page) {
    auto self = weak.lock();
    // With the screen gone there are no rows to add to, so the answer is not taken.
    if (!self) return false;
    FundRecords::takePage(self->dataArrays_, answer, page, *self->tableView_);
    return true;
  });
  pagedList_->setLoadGate([weak] {
    auto self = weak.lock();
    return self && self->requestData();
  });
  pagedList_->attachToScrollView(tableView_);
  initNavigationBar();
}

void IncomeAndPayCtr::createTableView() {
  tableView_ = RecordMenuScreen::addTable(*view(), IncomeAndPayCell::kRowHeight);
  auto self = sharedFromThisAs<IncomeAndPayCtr>();
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
}

void IncomeAndPayCtr::initNavigationBar() {
  const std::vector<std::string> titles(std::begin(kTitles), std::end(kTitles));
  auto bar = RecordMenuScreen::addMenuBar(*view(), titles, static_cast<int>(index_));
  menu_ = bar.menu;
  auto self = sharedFromThisAs<IncomeAndPayCtr>();
  menu_->setDelegate(self);
  bar.backButton->addTarget(self, &IncomeAndPayCtr::butClick, ui::ControlEvents::touchUpInside);
}

void IncomeAndPayCtr::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // The list does not exist before the view has loaded.
  if (pagedList_) pagedList_->cancel();
}

void IncomeAndPayCtr::butClick() {
  dismissViewControllerAnimatedCompletion(true);
}

bool IncomeAndPayCtr::requestData() {
  // Checked first, as the parameters below need the logged-in user's id; returning false tells the
  // gate that this load may not go ahead.
  if (ZHttpService::isNotLogin()) {
    ui::MessageHUD::showErrorWithStatus(kPleaseLogIn);
    return false;
  }
  // Set anew for each load, so the kind chosen last applies: menu row 3 stores 4 in searchType_
  // and sends "4" as the purpose.
  pagedList_->setParameters({{"OPT", FundRecords::kOpt},
                             {"purpose", std::to_string(searchType_)},
                             {"id", UserInfoHolder::userInfo()->userId()}});
  return true;
}

void IncomeAndPayCtr::PullDownMenuDidSelectRowAtColumnRow(const std::shared_ptr<PDQPullDownMenu>&, int,
                                                          int row) {
  if (row < 0 || row >= kRowCount) return;
  searchType_ = kTypes[row];
  // The old kind's rows and the notice for an empty list go at once, so neither stands under the
  // new choice while its first page is loading.
  dataArrays_.clear();
  tableView_->setTableHeaderView(nullptr);
  tableView_->reloadData();
  // One load of the new kind from its first page, whatever became of the previous kind's pages; a load
  // of the previous kind still running is dropped with its answer.
  pagedList_->startOver();
}

int IncomeAndPayCtr::numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>&) {
  return 1;
}

int IncomeAndPayCtr::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) {
  return static_cast<int>(dataArrays_.size());
}

std::shared_ptr<ui::TableViewCell> IncomeAndPayCtr::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  auto cell = IncomeAndPayCell::cellWithTableView(tableView);
  // The position is checked against the rows held now, as changing the kind empties them.
  // Sign::none writes the amount as received, in black whatever the record's type.
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(dataArrays_.size()))
    FundRecords::fillCell(*cell, *dataArrays_[indexPath.row], FundRecords::Sign::none);
  return cell;
}
