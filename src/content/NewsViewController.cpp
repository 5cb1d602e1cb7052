/*
 * Shows a paged list of news and opens the chosen item's page. A PagedList sends the requests and
 * hands each answer to takePage, which updates dataArray_ and reloads the table; the table methods
 * read their rows from that array alone. The loading text goes up before the first request and is
 * taken down by whichever handler ends the load. The handlers hold the page weakly, so an answer
 * that comes after it is gone does nothing.
 */
#include "content/NewsViewController.h"

#include <nlohmann/json.hpp>

#include "content/ActiveCell.h"
#include "content/ContentLook.h"
#include "core/api/ServerReply.h"
#include "core/widgets/HudShortcuts.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/TableView.h"

std::shared_ptr<NewsViewController> NewsViewController::create() {
  return ui::ViewController::make<NewsViewController>();
}

void NewsViewController::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  auto table = tableView();
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  // An empty header view leaves 15 points of space above the first row.
  table->setTableHeaderView(ui::View::create(ui::Rect(0, 0, table->bounds().width(), 15)));
  table->setBackgroundColor(ContentLook::sandColor());
  std::weak_ptr<NewsViewController> weak = sharedFromThisAs<NewsViewController>();
  ContentLook::applyBar(*this, kTitle, [weak] {
    if (auto self = weak.lock()) self->butClick();
  });
  // Must come before initData1, which uses the request client made here without a null check.
  initView();
  initData1();
}

void NewsViewController::initView() {
  std::weak_ptr<NewsViewController> weak = sharedFromThisAs<NewsViewController>();
  // The closure's result tells the list whether the page was taken. It is false when this
  // controller no longer exists.
  requestClient_ =
      PagedList::create({{"OPT", kOpt}, {"id", kNewsCategory}}, [weak](const Json& answer, long page) {
        auto self = weak.lock();
        return self && self->takePage(answer, page);
      });
  // A refused load keeps the rows shown: only the message appears.
  requestClient_->setServerErrorHandler([weak](const Json& answer) {
    auto self = weak.lock();
    if (!self) return;
    self->hideOverlay();
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(answer));
  });
  // An HTTP failure takes the loading text away and leaves the rows as they are.
  requestClient_->setFailureHandler([weak](const net::HttpError&) {
    if (auto self = weak.lock()) self->hideOverlay();
  });
  requestClient_->setNetworkErrorHandler([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->hideOverlay();
    ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
  });
}

void NewsViewController::initData1() {
  // Shown before the strips are attached, because attaching starts the request whose end hides it
  // again.
  HudShortcuts::showMessageToView(kLoadingText, view());
  // Attaching the strips starts the header, which asks for page 1.
  requestClient_->attachToScrollView(tableView());
}

void NewsViewController::headerRereshing() {
  // The client exists only after initView, so an earlier call is ignored.
  if (requestClient_) requestClient_->headerRereshing();
}

void NewsViewController::footRereshing() {
  if (requestClient_) requestClient_->footerRereshing();
}

void NewsViewController::hideOverlay() {
  HudShortcuts::hideHUDForView(view());
}

bool NewsViewController::takePage(const Json& answer, long page) {
  hideOverlay();
  // Page 1 is a fresh start and replaces the rows, while later pages add to them: 10 rows from
  // page 1 and 10 from page 2 make 20. The array changes before reloadData in each branch, since
  // the table takes its row count from it.
  if (page == 1) dataArray_.clear();
  // A null list brings no rows; a later page that brought none is not counted as taken.
  if (answer.contains("list") && answer["list"].is_null()) {
    tableView()->reloadData();
    return page == 1;
  }
  // Each row is built from its item together with the whole answer. A list with no items adds
  // nothing here, yet the page still counts as taken, unlike a null list on a later page.
  for (const auto& item : base::listOf(answer, "list"))
    dataArray_.push_back(DiscoverModel::fromItem(item, answer));
  tableView()->reloadData();
  return true;
}

void NewsViewController::butClick() {
  // Keeps the controller alive to the end of the method, as dismissing may release its last owner.
  auto protector = shared_from_this();
  dismissViewControllerAnimatedCompletion(true);
}

int NewsViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) {
  return static_cast<int>(dataArray_.size());
}

std::shared_ptr<ui::TableViewCell> NewsViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  // The cast gives null both when there is no cell to reuse and when the cell is of another type;
  // a new one is made in either case.
  auto cell = std::dynamic_pointer_cast<ActiveCell>(
      tableView->dequeueReusableCellWithIdentifier(ActiveCell::kReuseIdentifier));
  if (!cell)
    cell = std::make_shared<ActiveCell>(ui::TableViewCellStyle::defaultStyle, ActiveCell::kReuseIdentifier);
  // A row outside the array leaves the cell without a new model instead of reading past the end.
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(dataArray_.size()))
    cell->setModel(dataArray_[indexPath.row]);
  return cell;
}

double NewsViewController::tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                            const ui::IndexPath&) {
  return ActiveCell::kHeight;
}

void NewsViewController::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                          const ui::IndexPath& indexPath) {
  // Guards the index below against a row that dataArray_ does not hold, such as a tap arriving
  // after the list was cleared.
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(dataArray_.size())) return;
  ContentLook::presentPage(*this, kTitle, dataArray_[indexPath.row].pageAddress());
}
