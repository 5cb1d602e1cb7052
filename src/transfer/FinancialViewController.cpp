/*
 * Runs a two-sided market screen in which a segmented switch shows one of two tables, each fed by
 * its own paged list. A list hands its answers to a take method, which updates the row vector and
 * reloads the table; the table then asks this controller for counts and cells, and isTransferTable
 * picks the vector. Products load at the start and again on a return to the screen, claims when
 * their side is chosen.
 */
#include "transfer/FinancialViewController.h"

#include "invest/FinancialCell.h"
#include "invest/InvestCommon.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/NavigationItem.h"
#include "platform/ui/views/TabBarItem.h"
#include "shell/NavigationLook.h"
#include "shell/ScreenFactory.h"
#include "transfer/TheTransferCell.h"

namespace {

const ui::Color kBackground = ui::Color::rgb255(241, 236, 234);
const ui::Color kTableBackground = ui::Color::rgb255(245, 240, 236);
const ui::Color kSwitchRed = ui::Color::rgb255(175, 34, 34);

ui::Size screenSize() {
  return ui::Screen::main().bounds().size;
}

// Takes one answer's list: page 1 replaces the rows, a later page appends. A null list brings nothing.
template <class Model, class Make>
bool takePage(std::vector<Model>& rows, const Json& answer, long page, Make make) {
  // This comes before the clear, so a null list leaves the old rows in place even for page 1. A
  // missing list key gets past it, and then page 1 does clear them.
  if (answer.contains("list") && answer["list"].is_null()) return false;
  if (page == 1) rows.clear();
  for (const auto& item : base::listOf(answer, "list")) rows.push_back(make(item));
  return true;
}

}  // namespace

std::shared_ptr<FinancialViewController> FinancialViewController::create() {
  return ui::ViewController::make<FinancialViewController>();
}

void FinancialViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(kBackground);
  // The order matters: initView attaches the product list to a table made by createTableView.
  createTableView();
  initView();
  createSegmentd();
  tabBarItem()->setTitle("投资");
}

void FinancialViewController::createTableView() {
  const ui::Size screen = screenSize();
  auto self = sharedFromThisAs<FinancialViewController>();
  financialtableView_ =
      ui::TableView::create(ui::Rect(0, 0, screen.width, screen.height - 64), ui::TableViewStyle::plain);
  TheTransferTableView_ =
      ui::TableView::create(ui::Rect(0, 0, screen.width, screen.height - 114), ui::TableViewStyle::plain);
  // Both members are set before the tables get their data source, since isTransferTable tells the
  // tables apart by comparing with one of them.
  for (const auto& table : {financialtableView_, TheTransferTableView_}) {
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
    table->setBackgroundColor(kTableBackground);
    table->setDataSource(self);
    table->setDelegate(self);
    view()->addSubview(table);
  }
  TheTransferTableView_->setSeparatorColor(kBackground);
  // Matches the switch, which starts on segment 0, the products.
  TheTransferTableView_->setHidden(true);
}

void FinancialViewController::initView() {
  // The lists are members of this controller and hold these handlers, so a strong capture would
  // make a cycle that keeps both alive. Once the controller is gone, the handlers report false.
  std::weak_ptr<FinancialViewController> weak = sharedFromThisAs<FinancialViewController>();
  products_ = PagedList::create({{"OPT", "4001"}}, [weak](const Json& answer, long page) {
    auto self = weak.lock();
    return self && self->takeProducts(answer, page);
  });
  transfers_ = PagedList::create({{"OPT", "5001"}}, [weak](const Json& answer, long page) {
    auto self = weak.lock();
    return self && self->takeTransfers(answer, page);
  });
  for (const auto& list : {products_, transfers_}) {
    // Timeouts raise an alert; other failures pass without a message from here.
    list->setFailureHandler([](const net::HttpError& error) {
      if (InvestCommon::isTimeout(error)) InvestCommon::showTimeoutAlert();
    });
  }
  // The product list loads its first page at once; the claims wait until their side is chosen.
  products_->attachToScrollView(financialtableView_);
}

bool FinancialViewController::takeProducts(const Json& answer, long page) {
  const bool taken = takePage(arrayData_, answer, page, [&](const Json& item) {
    FinancialCellModel model;
    model.applyItemMapping(item, answer, false);
    return model;
  });
  // The reload follows the change of the vector, so that the table's row count and cells agree
  // with it; after a null list it redraws the same rows.
  financialtableView_->reloadData();
  return taken;
}

bool FinancialViewController::takeTransfers(const Json& answer, long page) {
  const bool taken = takePage(theArrayData_, answer, page, [&](const Json& item) {
    TheTransferModel model = TheTransferModel::fromItem(item);
    // The time is read from the answer, beside the list, and copied into each row; without it the
    // row gets a null value.
    model.currentTime = answer.contains("currentTime") ? answer["currentTime"] : Json();
    // borrowId ends up null whatever fromItem put there.
    model.borrowId = Json();
    return model;
  });
  TheTransferTableView_->reloadData();
  return taken;
}

void FinancialViewController::createSegmentd() {
  segmentd_ = ui::SegmentedControl::create({kProducts, kTransfers});
  segmentd_->setFrame(ui::Rect(0, 0, 198, 29));
  segmentd_->setBackgroundColor(kSwitchRed);
  segmentd_->setTintColor(ui::Color::whiteColor());
  // The chosen segment is filled with the tint, so its title takes the bar's red.
  segmentd_->setTitleTextAttributesForState(ui::TextAttributes{std::nullopt, kSwitchRed, {}},
                                            ui::ControlState::selected);
  // The index is set before the target is added, so this first choice does not reach
  // indexDidChangeSegmentd.
  segmentd_->setSelectedSegmentIndex(0);
  segmentd_->setMultipleTouchEnabled(false);
  segmentd_->layer().setCornerRadius(4.5);
  segmentd_->layer().setBorderWidth(1);
  segmentd_->layer().setBorderColor(kSwitchRed);
  segmentd_->addTarget(sharedFromThisAs<FinancialViewController>(),
                       &FinancialViewController::indexDidChangeSegmentd, ui::ControlEvents::valueChanged);
  navigationItem()->setTitleView(segmentd_);
}

void FinancialViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) applyNavigationLook(*navigation->navigationBar(), {});
  // Coming back reloads the products from page 1, which replaces the rows: appending the current page
  // again would show it twice. The first appearance finds the first page already asked for.
  if (hasAppeared_ && !products_->isLoading()) products_->headerRereshing();
  hasAppeared_ = true;
}

void FinancialViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // The next viewWillAppear asks for page 1 again if the list is idle, which makes up for a load
  // cut off here.
  products_->cancel();
}

void FinancialViewController::indexDidChangeSegmentd() {
  if (segmentd_->selectedSegmentIndex() == 1) {
    financialtableView_->setHidden(true);
    TheTransferTableView_->setHidden(false);
    // Each choice of the claims shows them afresh from page 1; the first one gives the list its strips.
    if (transfersAttached_) {
      transfers_->headerRereshing();
    } else {
      // The flag is not taken back, so the list is attached once and later choices refresh it.
      transfersAttached_ = true;
      transfers_->attachToScrollView(TheTransferTableView_);
    }
  } else {
    // Going back to the products shows the rows already held, without a new request.
    financialtableView_->setHidden(false);
    TheTransferTableView_->setHidden(true);
  }
}

int FinancialViewController::numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>&) {
  return 1;
}

int FinancialViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView,
                                                            int) {
  return static_cast<int>(isTransferTable(tableView) ? theArrayData_.size() : arrayData_.size());
}

std::shared_ptr<ui::TableViewCell> FinancialViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  const auto row = static_cast<std::size_t>(indexPath.row);
  std::shared_ptr<ui::TableViewCell> cell;
  if (isTransferTable(tableView)) {
    auto transferCell = TheTransferCell::cellWithTableView(tableView);
    // The sign is tested on the original value, as the cast turns -1 into a huge index. A row out
    // of range still yields a cell, but without new model data.
    if (indexPath.row >= 0 && row < theArrayData_.size()) {
      // setModel fills the texts and stopModel the countdown strip, so a row needs both.
      transferCell->setModel(theArrayData_[row]);
      transferCell->stopModel(theArrayData_[row]);
    }
    cell = transferCell;
  } else {
    auto productCell = FinancialCell::cellWithTableView(tableView);
    if (indexPath.row >= 0 && row < arrayData_.size()) {
      productCell->setModel(arrayData_[row]);
      productCell->stopModel(arrayData_[row]);
    }
    cell = productCell;
  }
  cell->setBackgroundColor(kBackground);
  return cell;
}

double FinancialViewController::tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                                 const ui::IndexPath&) {
  const double height = screenSize().height;
  // Screens up to 480 high keep 95; taller ones scale against 568, so 568 gives 95 again and 667
  // gives about 111.6.
  return height > 480 ? kRowHeight * height / 568 : kRowHeight;
}

double FinancialViewController::tableViewHeightForHeaderInSection(const std::shared_ptr<ui::TableView>&,
                                                                  int) {
  // The band made for the header has the same height of 5, so the two must change together.
  return 5;
}

std::shared_ptr<ui::View> FinancialViewController::tableViewViewForHeaderInSection(
    const std::shared_ptr<ui::TableView>&, int) {
  auto band = ui::View::create(ui::Rect(0, 0, screenSize().width, 5));
  band->setBackgroundColor(kBackground);
  return band;
}

void FinancialViewController::tableViewDidSelectRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  // Deselecting comes first so that a row without a detail does not stay highlighted after the
  // early returns.
  tableView->deselectRowAtIndexPathAnimated(indexPath, true);
  const auto row = static_cast<std::size_t>(indexPath.row);
  std::shared_ptr<ui::ViewController> detail;
  if (segmentd_->selectedSegmentIndex() == 1) {
    // An ID of 0 opens nothing; the bounds are tested first because the ID is read from the row.
    if (indexPath.row < 0 || row >= theArrayData_.size() || theArrayData_[row].ID == 0) return;
    detail =
        ScreenFactory::make(ScreenFactory::Screen::olderTransferDetail, Json{{"id", theArrayData_[row].ID}});
  } else {
    if (indexPath.row < 0 || row >= arrayData_.size() || arrayData_[row].ID == 0) return;
    detail =
        ScreenFactory::make(ScreenFactory::Screen::pushedFinancialDetail, Json{{"id", arrayData_[row].ID}});
  }
  presentViewController(ui::NavigationController::initWithRootViewController(detail), true);
}
