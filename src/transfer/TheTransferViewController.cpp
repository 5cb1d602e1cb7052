/*
 * Loads one claim by its id and rebuilds the page from each successful answer. Loading and
 * pull-to-refresh both send the request through initData(), and its outcome arrives in one of
 * three handlers, which take down the loading sign and the refresh header. On success the model is
 * stored first, then the table with its headers is built, then the purchase bar, because each step
 * reads what the one before it made. A tap on the bar passes the login gate before the auction
 * page opens, either at once or when this screen appears again.
 */
#include "transfer/TheTransferViewController.h"

#include <nlohmann/json.hpp>

#include "core/api/ServerReply.h"
#include "core/widgets/HudShortcuts.h"
#include "invest/DetailScreenParts.h"
#include "invest/InvestCommon.h"
#include "invest/TheBidRecordsViewController.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/NavigationItem.h"
#include "platform/ui/views/RefreshHeader.h"
#include "shell/NavigationLook.h"
#include "shell/ScreenFactory.h"
#include "transfer/TheTransfer.h"
#include "transfer/TheTransferView.h"

using InvestCommon::scaledRect;

namespace {

ui::Size screenSize() {
  return ui::Screen::main().bounds().size;
}

}  // namespace

std::shared_ptr<TheTransferViewController> TheTransferViewController::create() {
  return ui::ViewController::make<TheTransferViewController>();
}

TheTransferViewController::~TheTransferViewController() {
  // requestClient_ is still empty if the view was never loaded, hence the test.
  if (requestClient_) requestClient_->cancel();
}

void TheTransferViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  initNVC();
  // The sign goes up before the request is sent, so whichever handler ends the request finds it
  // there to take down.
  HudShortcuts::showMessageToView(kLoading, view());
  initData();
  data_ = {"标详情", "投标记录"};
}

void TheTransferViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Starts the count of time-outs over, so the first one after each return to the screen alerts
  // again.
  network_ = 0;
}

void TheTransferViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  // Back from the login screen: a purchase that waited for it goes on to the auction page.
  if (purchase_.takeUpAfterLogin()) withdrawBtn();
}

void TheTransferViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  HudShortcuts::hideHUDForView(view());
  // Cancelling here means an answer is not awaited behind another screen; the pages already built
  // stay, and a later pull sends a new request.
  if (requestClient_) requestClient_->cancel();
  // A pull that was cancelled with its request must not spin on.
  hiddenRefreshView();
}

void TheTransferViewController::initNVC() {
  if (auto navigation = navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::systemFontOfSize(15));
  }
  auto self = sharedFromThisAs<TheTransferViewController>();
  auto backItem = backArrowItem(ui::BarButtonItem::targetAction(self, &TheTransferViewController::back),
                                ui::BarButtonItem::Style::done);
  navigationItem()->setLeftBarButtonItem(backItem);
}

void TheTransferViewController::back() {
  DetailScreenParts::goBack(*this);
}

// Takes the id as it stands at the time of the call, so setID() has to come before the view loads.
void TheTransferViewController::initData() {
  InvestCommon::send(requestClient_, sharedFromThisAs<TheTransferViewController>(),
                     Params{{"OPT", "5002"}, {"id", std::to_string(id_)}});
}

void TheTransferViewController::headerRereshing() {
  initData();
}

void TheTransferViewController::hiddenRefreshView() {
  // There is no table until the first successful answer, yet the handlers and viewWillDisappear()
  // call this earlier too.
  if (!tableView_) return;
  if (auto header = ui::RefreshHeader::headerOf(tableView_)) header->endRefreshing();
}

void TheTransferViewController::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const Json& object) {
  // Both signs are ended before the answer is judged, so a refused request does not leave them
  // spinning. After a refusal the method returns early, and the model, table and bar of the last
  // good answer stay in place.
  HudShortcuts::hideHUDForView(view());
  hiddenRefreshView();
  if (!ServerReply::isSuccess(object)) {
    InvestCommon::showFailure(object);
    return;
  }
  setTitle(base::textOf(object, "title"));
  // Has to precede the two calls below: createTableViewHeader() dereferences model_ without a
  // test, and the bar takes its state from the model and the new header together.
  model_ = TheTransferDetailModel::fromAnswer(object);
  createTableViewHeader();
  createInvestmentView();
}

void TheTransferViewController::httpResponseFailureDataTaskDidFailWithError(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const net::HttpError& error) {
  HudShortcuts::hideHUDForView(view());
  // The order of the two tests matters: other errors stop at the first and are not counted. After
  // two time-outs network_ is 2, and only the step from 0 to 1 showed the alert.
  hiddenRefreshView();
  // One alert per appearance, however many time-outs follow it.
  if (InvestCommon::isTimeout(error) && ++network_ == 1) InvestCommon::showTimeoutAlert();
}

void TheTransferViewController::networkError() {
  InvestCommon::endWithoutNetwork(view());
  hiddenRefreshView();
}

void TheTransferViewController::createTableViewHeader() {
  // A refresh replaces the headers; the old countdown goes with them.
  createTableView();
  view1_ = ui::View::create(scaledRect(0, 0, 320, 410));
  header_ = TheTransfer::create();
  header_->setFrame(scaledRect(0, 0, 320, 240));
  headerDetail_ = TheTransferView::create();
  headerDetail_->setFrame(scaledRect(0, 240, 320, 175));
  header_->setModel(*model_);
  headerDetail_->setModel(*model_);
  // Runs before the handler is set, so a claim already out of time ends without a callback;
  // createInvestmentView() then reads that through updatePurchaseState().
  headerDetail_->stopModel(*model_);
  // The controller owns the header and the header keeps this handler, so a strong capture would be
  // a cycle that keeps both alive.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  headerDetail_->setOnEnded([weak] {
    if (auto self = std::static_pointer_cast<TheTransferViewController>(weak.lock()))
      self->updatePurchaseState();
  });
  view1_->addSubview(header_);
  view1_->addSubview(headerDetail_);
  tableView_->setTableHeaderView(view1_);
  tableView_->reloadData();
}

// Each answer gets a new table, and the old one is taken out of the view first so that they do not
// pile up. The refresh header belongs to a table, so it is added anew as well.
void TheTransferViewController::createTableView() {
  const ui::Size screen = screenSize();
  if (tableView_) tableView_->removeFromSuperview();
  tableView_ =
      ui::TableView::create(ui::Rect(0, 0, screen.width, screen.height - 114), ui::TableViewStyle::plain);
  auto self = sharedFromThisAs<TheTransferViewController>();
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  view()->addSubview(tableView_);
  ui::RefreshHeader::addToScrollViewWithTargetAction(tableView_, self,
                                                     &TheTransferViewController::headerRereshing);
}

void TheTransferViewController::createInvestmentView() {
  const double width = screenSize().width;
  // The bar is replaced along with the table. Being added after it, the new bar lies over the
  // table and receives the taps.
  if (investmentView_) investmentView_->removeFromSuperview();
  investmentView_ = ui::View::create(ui::Rect(0, view()->bounds().height() - 49, width, 49));
  investmentButton_ = ui::Button::create(ui::Rect(0, 0, width, 50));
  investmentButton_->addTarget(sharedFromThisAs<TheTransferViewController>(),
                               &TheTransferViewController::ImmediateInvestment,
                               ui::ControlEvents::touchUpInside);
  investmentView_->addSubview(investmentButton_);
  view()->addSubview(investmentView_);
  updatePurchaseState();
}

// Runs when the bar is built and again when the countdown ends. With status 1 and time left the
// purchase is open; once hasEnded() turns true it closes, although the status in the model is
// still 1.
void TheTransferViewController::updatePurchaseState() {
  if (!investmentButton_ || !model_) return;
  // Sold, closed or out of time: the auction page is no longer offered.
  const bool open = !model_->isClosed() && !(headerDetail_ && headerDetail_->hasEnded());
  DetailScreenParts::showPurchaseState(*investmentButton_, open, kBuy);
}

void TheTransferViewController::ImmediateInvestment() {
  if (!investmentButton_ || !investmentButton_->isEnabled()) return;
  // A false result ends the tap here; viewDidAppear() picks the purchase up after the login and
  // calls withdrawBtn() itself.
  if (!purchase_.passLoginGate(*this)) return;
  withdrawBtn();
}

void TheTransferViewController::withdrawBtn() {
  // Tested again because viewDidAppear() comes here without passing ImmediateInvestment(), and the
  // claim may have closed while the login screen was up.
  if (!investmentButton_ || !investmentButton_->isEnabled()) return;
  // Without a closing mode the page dismisses itself after its result, and this stack with it.
  AuctionPurchase::openAuctionPage(*this, id_, std::nullopt, title());
}

int TheTransferViewController::numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>&) {
  return 1;
}

int TheTransferViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) {
  return static_cast<int>(data_.size());
}

std::shared_ptr<ui::TableViewCell> TheTransferViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  return DetailScreenParts::disclosureRow(tableView, kCellIdentifier, data_, indexPath);
}

double TheTransferViewController::tableViewHeightForHeaderInSection(const std::shared_ptr<ui::TableView>&,
                                                                    int) {
  return 10;
}

std::shared_ptr<ui::View> TheTransferViewController::tableViewViewForHeaderInSection(
    const std::shared_ptr<ui::TableView>&, int) {
  return DetailScreenParts::sectionBand();
}

void TheTransferViewController::tableViewDidSelectRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  // Deselects before any return, so the row does not stay highlighted when nothing opens.
  tableView->deselectRowAtIndexPathAnimated(indexPath, true);
  // A borrowId of 0 means there is no loan to show, so neither row opens a screen.
  if (!model_ || model_->borrowId == 0) return;
  std::shared_ptr<ui::ViewController> next;
  // The row numbers follow the order of the titles set in viewDidLoad(); reordering data_ means
  // changing these branches too. Another row leaves next empty and nothing is pushed.
  if (indexPath.row == 0) {
    next = ScreenFactory::make(ScreenFactory::Screen::loanInformation, Json{{"id", model_->borrowId}});
  } else if (indexPath.row == 1) {
    auto records = TheBidRecordsViewController::create();
    records->setID(static_cast<long>(model_->borrowId));
    next = records;
  }
  if (!next) return;
  if (auto navigation = navigationController()) navigation->pushViewController(next, true);
}
