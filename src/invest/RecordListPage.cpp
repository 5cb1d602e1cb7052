/*
 * Shows one kind of record as a table that grows page by page. viewDidLoad calls initView, which
 * builds a PagedList whose answers reach takePage; that turns the items into rows_ and reloads the
 * table, and the data source methods read rows_ back. A tap goes through didSelectRow, which a
 * subclass may replace, and by default ends in pushScreen.
 */
#include "invest/RecordListPage.h"

#include "core/session/UserInfo.h"
#include "invest/LookAllRecordCell.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/TableView.h"
#include "shell/ScreenFactory.h"

void RecordListPage::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  // No separators below the last row.
  tableView()->setTableFooterView(ui::View::create());
  initView();
  tableView()->setRowHeight(LookAllRecordCell::kRowHeight);
}

void RecordListPage::initView() {
  // The page owns the paged list and the list holds this callback, so a strong pointer here would
  // keep both alive for good. Once the page is gone the callback answers false.
  std::weak_ptr<RecordListPage> weak = sharedFromThisAs<RecordListPage>();
  // Every page asks for the records of the user of the one session record.
  pagedList_ = PagedList::create({{"OPT", kind_.opt}, {"id", UserInfoHolder::userInfo()->userId()}},
                                 [weak](const Json& answer, long page) {
                                   auto self = weak.lock();
                                   return self && self->takePage(answer, page);
                                 });
  pagedList_->attachToScrollView(tableView());
}

void RecordListPage::headerRereshing() {
  // The list does not exist until initView has run, so an earlier call does nothing.
  if (pagedList_) pagedList_->headerRereshing();
}

void RecordListPage::footerRereshing() {
  if (pagedList_) pagedList_->footerRereshing();
}

void RecordListPage::viewWillDisappear(bool animated) {
  ui::TableViewController::viewWillDisappear(animated);
  if (pagedList_) pagedList_->cancel();
}

bool RecordListPage::takePage(const Json& answer, long page) {
  // A null list brings nothing: the rows stay as they are and the page is not taken.
  if (answer.contains("list") && answer["list"].is_null()) return false;
  // Page 1 replaces the rows and later pages are appended: 20 rows and then 20 more give 40. The
  // null test above must stay ahead of this line, or a refresh without a list would empty the
  // table.
  if (page == 1) rows_.clear();
  for (const auto& item : base::listOf(answer, "list")) rows_.push_back(recordRowFromItem(kind_, item));
  tableView()->reloadData();
  return true;
}

int RecordListPage::numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>&) {
  return 1;
}

int RecordListPage::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) {
  return static_cast<int>(rows_.size());
}

std::shared_ptr<ui::TableViewCell> RecordListPage::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  auto cell = LookAllRecordCell::cellWithTableView(tableView, kind_.reuseIdentifier);
  // An index outside rows_ still gets a cell, left unfilled.
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(rows_.size()))
    fillRecordCell(kind_, rows_[indexPath.row], *cell);
  return cell;
}

void RecordListPage::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                      const ui::IndexPath& indexPath) {
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(rows_.size())) return;
  // Keeps the page alive until didSelectRow returns, even if an override closes it. The row is
  // passed as a reference into rows_, so an override must copy it before anything that changes
  // rows_.
  auto protector = shared_from_this();
  didSelectRow(rows_[indexPath.row]);
}

void RecordListPage::didSelectRow(const RecordRow& row) {
  pushFinancialDetail(row.rowIdValue());
}

void RecordListPage::pushFinancialDetail(long bidId) {
  if (bidId == 0) return;
  pushScreen(ScreenFactory::make(ScreenFactory::Screen::financialDetail, Json{{"id", bidId}}));
}

// A null screen, or a page outside a navigation controller, makes this a no-op.
void RecordListPage::pushScreen(const std::shared_ptr<ui::ViewController>& screen) {
  if (!screen) return;
  if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(screen, true);
}
