/*
 * Fills one table from a paged request and leaves the other permanently empty. In the first, the
 * pager's header and footer ask for pages, its callback passes each answer to takePage, and the
 * rows are then drawn from dataArray_ through reused cells. The array, the empty label and the
 * table must change together, which is why takePage updates all three in one pass.
 */
#include "account/QuendalRecordLists.h"

#include <nlohmann/json.hpp>

#include "account/MemberLook.h"
#include "account/QuendalMoneyOneCell.h"
#include "core/widgets/NoDataView.h"
#include "platform/base/value.h"
#include "platform/ui/views/TableView.h"

std::shared_ptr<OneTableVCtr> OneTableVCtr::create() {
  return ui::ViewController::make<OneTableVCtr>();
}

OneTableVCtr::~OneTableVCtr() {
  if (requestClient_) requestClient_->cancel();
}

void OneTableVCtr::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  auto table = tableView();
  table->setRowHeight(QuendalMoneyOneCell::kHeight);
  table->setTableFooterView(ui::View::create());
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  // The controller owns the pager and the pager keeps the callback, so a strong pointer here would
  // make a cycle and the destructor would never run.
  std::weak_ptr<OneTableVCtr> weak = sharedFromThisAs<OneTableVCtr>();
  requestClient_ =
      PagedList::create({{"OPT", kOpt}, {"userId", MemberLook::currentUserId()}, {"operation", "0"}},
                        [weak](const Json& answer, long page) {
                          auto self = weak.lock();
                          return self && self->takePage(answer, page);
                        });
  // Attaching starts the header, which asks for page 1 at once.
  requestClient_->attachToScrollView(table);
}

void OneTableVCtr::headerRereshing() {
  // There is no pager until viewDidLoad has run.
  if (requestClient_) requestClient_->headerRereshing();
}

void OneTableVCtr::footerRereshing() {
  if (requestClient_) requestClient_->footerRereshing();
}

bool OneTableVCtr::takePage(const Json& answer, long page) {
  // Page 1 replaces the list, as on a refresh; later pages are appended, so page 2 with 10 records
  // after 10 gives 20.
  if (page == 1) dataArray_.clear();
  for (const auto& item : base::listOf(answer, "list"))
    dataArray_.push_back(QuendalModel::QuendalModelWithDictionary(item));
  auto table = tableView();
  // The label is added once, however many empty answers come, and is removed as soon as a record
  // arrives.
  if (dataArray_.empty() && !emptyLabel_) {
    emptyLabel_ = ui::Label::create(ui::Rect(0, 20, table->bounds().width(), 40));
    emptyLabel_->setText(kEmptyText);
    emptyLabel_->setTextAlignment(ui::TextAlignment::center);
    emptyLabel_->setTextColor(ui::Color::rgb255(0xAA, 0xA9, 0xA9));
    table->addSubview(emptyLabel_);
  } else if (!dataArray_.empty() && emptyLabel_) {
    emptyLabel_->removeFromSuperview();
    emptyLabel_.reset();
  }
  table->reloadData();
  return true;
}

int OneTableVCtr::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) {
  return static_cast<int>(dataArray_.size());
}

std::shared_ptr<ui::TableViewCell> OneTableVCtr::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  // An empty reuse queue or a cell of another type both give null here, and a new cell is then
  // made.
  auto cell = std::dynamic_pointer_cast<QuendalMoneyOneCell>(
      tableView->dequeueReusableCellWithIdentifier(QuendalMoneyOneCell::kReuseIdentifier));
  if (!cell)
    cell = std::make_shared<QuendalMoneyOneCell>(ui::TableViewCellStyle::defaultStyle,
                                                 QuendalMoneyOneCell::kReuseIdentifier);
  // A row outside the array still gets a cell, just not filled from a record.
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(dataArray_.size()))
    cell->buildModel(*dataArray_[indexPath.row]);
  return cell;
}

std::shared_ptr<TwoTableVCtr> TwoTableVCtr::create() {
  return ui::ViewController::make<TwoTableVCtr>();
}

void TwoTableVCtr::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  // With zero rows, the header is what carries the notice.
  tableView()->setTableHeaderView(NoDataView::defaultView());
  tableView()->setTableFooterView(ui::View::create());
}

int TwoTableVCtr::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) {
  return 0;
}
