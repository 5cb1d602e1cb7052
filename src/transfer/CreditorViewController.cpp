/*
 * Runs the detail screen of one claim, from the request to the purchase. viewDidLoad creates the
 * model, sends the request and builds the panel and table; a successful answer fills the model,
 * then the panel, title and rows, and schedules the purchase bar. The button's enabled state
 * decides whether a purchase may go on, and updatePurchaseState sets it when the bar is built and
 * when the panel's countdown ends. A tap passes the login gate to withdrawBtn, either at once or
 * through viewDidAppear after the login.
 */
#include "transfer/CreditorViewController.h"

#include "core/api/ServerReply.h"
#include "core/widgets/HudShortcuts.h"
#include "invest/DetailScreenParts.h"
#include "invest/InvestCommon.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/NavigationItem.h"
#include "shell/NavigationLook.h"
#include "shell/PushWebViewController.h"
#include "transfer/AssignmentModel.h"
#include "transfer/CreditorTopView.h"

namespace {

const ui::Color kRed = ui::Color::rgb255(191, 46, 46);

ui::Size screenSize() {
  return ui::Screen::main().bounds().size;
}

}  // namespace

std::shared_ptr<CreditorViewController> CreditorViewController::create() {
  return ui::ViewController::make<CreditorViewController>();
}

// The client is still empty when the view was never loaded and nothing was requested.
CreditorViewController::~CreditorViewController() {
  if (requestClient_) requestClient_->cancel();
}

// The model comes first because the answer is written into it. The success handler also uses
// topView_ and tableView_ without a check, so an answer must not be delivered before createUI has
// run.
void CreditorViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  model_ = std::make_shared<AssignmentModel>();
  getData();
  initNVC();
  createUI();
}

void CreditorViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  // Back from the login screen: a purchase that waited for it goes on to the auction page.
  if (purchase_.takeUpAfterLogin()) withdrawBtn();
}

void CreditorViewController::initNVC() {
  if (auto navigation = navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::fontWithNameSize("Arial-BoldMT", 18), true);
  }
  // Replaces the white set in viewDidLoad; the panel gets its own white background in createUI.
  view()->setBackgroundColor(ui::Color::rgb255(245, 240, 236));
  auto self = sharedFromThisAs<CreditorViewController>();
  auto backItem = backArrowItem(ui::BarButtonItem::targetAction(self, &CreditorViewController::back),
                                ui::BarButtonItem::Style::done);
  navigationItem()->setLeftBarButtonItem(backItem);
}

void CreditorViewController::back() {
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void CreditorViewController::createUI() {
  topView_ = CreditorTopView::initWithFrame();
  topView_->setFrame(ui::Rect(0, 0, screenSize().width, kPanelHeight));
  topView_->setBackgroundColor(ui::Color::whiteColor());
  // The controller owns the panel and the panel owns this callback, so a strong reference here
  // would keep both alive for good.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  topView_->setOnEnded([weak] {
    if (auto self = std::static_pointer_cast<CreditorViewController>(weak.lock()))
      self->updatePurchaseState();
  });
  view()->addSubview(topView_);
  // Needs the panel's frame, from which the table's frame is derived.
  createTableView();
}

void CreditorViewController::createTableView() {
  tableView_ = DetailScreenParts::tabsTable(topView_->frame(), kCellIdentifier);
  auto self = sharedFromThisAs<CreditorViewController>();
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  view()->addSubview(tableView_);
}

void CreditorViewController::getData() {
  InvestCommon::send(requestClient_, sharedFromThisAs<CreditorViewController>(),
                     Params{{"OPT", "5002"}, {"id", std::to_string(id_)}});
}

void CreditorViewController::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const Json& object) {
  HudShortcuts::hideHUDForView(view());
  // A request that went through can still carry a refusal. In that case the model, loaded_ and the
  // bar stay as they were, so after a failed first load the rows open nothing and no purchase is
  // offered.
  if (!ServerReply::isSuccess(object)) {
    InvestCommon::showFailure(object);
    return;
  }
  model_->setValuesForKeysWithDictionary(object);
  loaded_ = true;
  topView_->setModel(*model_);
  navigationItem()->setTitle(model_->title());
  tableView_->reloadData();
  // Follows the filling of model and panel, since the state of the button is read from both.
  createInvestmentView();
}

void CreditorViewController::httpResponseFailureDataTaskDidFailWithError(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const net::HttpError& error) {
  InvestCommon::endWithFailure(view(), error);
}

void CreditorViewController::networkError() {
  InvestCommon::endWithoutNetwork(view());
}

// Runs once after kBarDelay. The weak reference lets a screen closed within those 0.3 seconds go
// away without the bar being built.
void CreditorViewController::createInvestmentView() {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  barTimer_ = base::RunLoop::main().schedule(kBarDelay, false, [weak] {
    if (auto self = std::static_pointer_cast<CreditorViewController>(weak.lock())) {
      self->createInvestmentViewInternal();
    }
  });
}

void CreditorViewController::createInvestmentViewInternal() {
  const double width = screenSize().width;
  // Each successful load builds a new bar, so the one from an earlier load is taken off first;
  // otherwise they would pile up.
  if (investmentBar_) investmentBar_->removeFromSuperview();
  investmentBar_ = DetailScreenParts::purchaseBar(*view());
  investmentButton_ = ui::Button::create(ui::Rect(0, 0, width, 49));
  investmentButton_->setTintColor(kRed);
  investmentButton_->addTarget(sharedFromThisAs<CreditorViewController>(),
                               &CreditorViewController::ImmediateInvestment,
                               ui::ControlEvents::touchUpInside);
  investmentBar_->addSubview(investmentButton_);
  view()->addSubview(investmentBar_);
  // Has to come after the button exists. It also catches a countdown that ended during the delay,
  // when the panel's callback found no button to update.
  updatePurchaseState();
}

void CreditorViewController::updatePurchaseState() {
  // The countdown can end before the bar is built; createInvestmentViewInternal then sets the
  // state itself.
  if (!investmentButton_) return;
  // A claim that is sold, closed or whose time has run out can no longer be bought, so the page is not
  // offered for it.
  const bool open = model_->isOnSale() && !topView_->hasEnded();
  DetailScreenParts::showPurchaseState(*investmentButton_, open, kBuy);
}

void CreditorViewController::ImmediateInvestment() {
  if (!investmentButton_ || !investmentButton_->isEnabled()) return;
  // On false the purchase is held in purchase_, and viewDidAppear takes it up once the login has
  // succeeded.
  if (!purchase_.passLoginGate(*this)) return;
  withdrawBtn();
}

void CreditorViewController::withdrawBtn() {
  // Checked again because viewDidAppear comes here without passing ImmediateInvestment, and the
  // claim may have run out while the login screen was open.
  if (!investmentButton_ || !investmentButton_->isEnabled()) return;
  AuctionPurchase::openAuctionPage(*this, id_, PushWebViewController::kTypeInvestFrame, std::string());
}

int CreditorViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) {
  // Goes together with the row limit of 0 to 2 in tableViewDidSelectRowAtIndexPath; a further row
  // needs both changed.
  return 3;
}

double CreditorViewController::tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                                const ui::IndexPath&) {
  return DetailScreenParts::tabRowHeight();
}

std::shared_ptr<ui::TableViewCell> CreditorViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  // The identifier must be the one given to tabsTable in createTableView.
  return DetailScreenParts::tabRow(tableView, kCellIdentifier, indexPath);
}

void CreditorViewController::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                                              const ui::IndexPath& indexPath) {
  // Done before the checks, so that a row which opens nothing does not stay highlighted.
  tableView->deselectRowAtIndexPathAnimated(indexPath, true);
  // Before the claim has come there is no loan to show: the tabs are not opened with a made-up one.
  if (!loaded_ || model_->loanId() == 0 || indexPath.row < 0 || indexPath.row > 2) return;
  DetailScreenParts::openTabs(*this, indexPath.row, model_->loanId(), model_->title());
}
