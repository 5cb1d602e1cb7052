/*
 * Shows a table of audit items fed by a PagedList. viewDidLoad builds the bar, the header and the
 * list, then attaches the list to the table, which starts the first load. Answers come back to
 * takePage, which fills dataArrays_, and the table's data source methods read from there.
 * titleName_ is read while the view loads, so it must be set before that.
 */
#include "account/CheckBiodataVCtr.h"

#include <nlohmann/json.hpp>

#include "account/CheckBiodataCell.h"
#include "account/MemberLook.h"
#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/views/TableView.h"

namespace {

constexpr double kSectionHeaderHeight = 10;

}  // namespace

std::shared_ptr<CheckBiodataVCtr> CheckBiodataVCtr::create() {
  return ui::ViewController::make<CheckBiodataVCtr>();
}

void CheckBiodataVCtr::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  std::weak_ptr<CheckBiodataVCtr> weak = sharedFromThisAs<CheckBiodataVCtr>();
  MemberLook::applyBar(*this, titleName_, [weak] {
    if (auto self = weak.lock()) self->butClick();
  });
  view()->setBackgroundColor(MemberLook::sandColor());
  auto table = tableView();
  table->setBackgroundColor(MemberLook::sandColor());
  table->setRowHeight(kRowHeight);
  table->setShowsVerticalScrollIndicator(false);
  table->setTableFooterView(ui::View::create());
  initHeader();

  // The page owns the list, so the answer handler holds the page weakly; a strong capture would
  // make a cycle. Once the page has gone the handler returns false, as it does for an answer that
  // is not taken.
  requestClient_ = PagedList::create({{"OPT", kOpt}, {"id", MemberLook::currentUserId()}},
                                     [weak](const Json& answer, long page) {
                                       auto self = weak.lock();
                                       return self && self->takePage(answer, page);
                                     });
  // The gate must be in place before the list is attached, or the first load would start without
  // the login check. When nobody is logged in it shows a message and refuses the load.
  requestClient_->setLoadGate([] {
    if (!ZHttpService::isNotLogin()) return true;
    ui::MessageHUD::showErrorWithStatus(MemberLook::kLoginFirst);
    return false;
  });
  // The header starts refreshing at once, which asks for page 1.
  requestClient_->attachToScrollView(table);
}

void CheckBiodataVCtr::initHeader() {
  const double width = view()->bounds().width();
  auto header = ui::View::create(ui::Rect(0, 0, width, kHeaderHeight));
  header->setBackgroundColor(ui::Color::whiteColor());
  auto caption = ui::Label::create(ui::Rect(15, (kHeaderHeight - 17) / 2, 150, 17));
  caption->setText(kHeaderCaption);
  caption->setTextColor(MemberLook::textColor());
  header->addSubview(caption);
  // The total is the user's credit score as the user record holds it.
  totalLabel_ = ui::Label::create(ui::Rect(width - 15 - 150, (kHeaderHeight - 14) / 2, 150, 14));
  totalLabel_->setTextAlignment(ui::TextAlignment::right);
  totalLabel_->setTextColor(MemberLook::brandRed());
  // Set once here; refreshing the list leaves the total as it is.
  totalLabel_->setText(UserInfoHolder::userInfo()->creditScore());
  header->addSubview(totalLabel_);
  tableView()->setTableHeaderView(header);
}

void CheckBiodataVCtr::viewWillDisappear(bool animated) {
  ui::TableViewController::viewWillDisappear(animated);
  // The check covers a call that comes before viewDidLoad has made the list, as do those in the
  // two refresh methods below.
  if (requestClient_) requestClient_->cancel();
}

void CheckBiodataVCtr::headerRereshing() {
  if (requestClient_) requestClient_->headerRereshing();
}

void CheckBiodataVCtr::footerRereshing() {
  if (requestClient_) requestClient_->footerRereshing();
}

void CheckBiodataVCtr::butClick() {
  auto protector = shared_from_this();
  dismissViewControllerAnimatedCompletion(true);
}

// Page 1 replaces the rows and later pages are appended: 10 items from page 1 and 5 from page 2
// make 15 rows, and a refresh goes back to those of page 1 alone. The answer's shape is checked
// before anything is cleared, so a malformed reply to a refresh does not empty the table.
bool CheckBiodataVCtr::takePage(const Json& answer, long page) {
  const Json& list = base::objectOf(answer, "list");
  // An answer without its page of items brings nothing, and the page is not taken.
  if (!list.contains("page") || !list["page"].is_array()) return false;
  if (page == 1) dataArrays_.clear();
  for (const auto& item : base::listOf(list, "page")) dataArrays_.push_back(IntegralDetail::fromItem(item));
  tableView()->reloadData();
  return true;
}

int CheckBiodataVCtr::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) {
  return static_cast<int>(dataArrays_.size());
}

std::shared_ptr<ui::TableViewCell> CheckBiodataVCtr::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<CheckBiodataCell>(
      tableView->dequeueReusableCellWithIdentifier(CheckBiodataCell::kReuseIdentifier));
  if (!cell)
    cell = std::make_shared<CheckBiodataCell>(ui::TableViewCellStyle::defaultStyle,
                                              CheckBiodataCell::kReuseIdentifier);
  // A row outside the list gets a cell without new details, and the vector is not read past its
  // end.
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(dataArrays_.size()))
    cell->setDetail(dataArrays_[indexPath.row]);
  return cell;
}

double CheckBiodataVCtr::tableViewHeightForHeaderInSection(const std::shared_ptr<ui::TableView>&, int) {
  return kSectionHeaderHeight;
}
