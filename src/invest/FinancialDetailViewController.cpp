/*
 * Loads one product by its id and builds the screen from the answer. Each appearance and each pull
 * to refresh sends the request through initData; a successful answer replaces model_, then the
 * table with its header panels, then the bottom bar, all of which read model_. A failed answer
 * leaves what is already shown in place. Leaving the screen cancels the request and closes the
 * calculator, whose overlay window is shared by all screens of this kind.
 */
#include "invest/FinancialDetailViewController.h"

#include <cstdio>

#include "core/api/ServerReply.h"
#include "core/widgets/ComputationTime.h"
#include "core/widgets/HudShortcuts.h"
#include "core/widgets/PictureButtonLabels.h"
#include "invest/DetailScreenParts.h"
#include "invest/FinancialDetailModel.h"
#include "invest/FinancialDetailView.h"
#include "invest/FinancialHeaderView.h"
#include "invest/FinancialModel.h"
#include "invest/InvestCommon.h"
#include "invest/TheBidRecordsViewController.h"
#include "invest/calculateView.h"
#include "invest/markDetailViewController.h"
#include "platform/base/BuildSettings.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/RefreshHeader.h"
#include "shell/NavigationLook.h"

using InvestCommon::scaledRect;

namespace {

// Returned by reference, so the calculator helpers work on the one shared window itself and not on
// a copy of the pointer. Being static, it can outlive the screen that opened it.
std::shared_ptr<ui::Window>& sharedOverlay() {
  static std::shared_ptr<ui::Window> window;
  return window;
}

ui::Size screenSize() {
  return ui::Screen::main().bounds().size;
}

}  // namespace

std::shared_ptr<FinancialDetailViewController> FinancialDetailViewController::create() {
  return ui::ViewController::make<FinancialDetailViewController>();
}

FinancialDetailViewController::~FinancialDetailViewController() {
  // The client is null until the first request has been sent.
  if (requestClient_) requestClient_->cancel();
}

std::shared_ptr<ui::Window> FinancialDetailViewController::overlayWindow() {
  return sharedOverlay();
}

void FinancialDetailViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  // Shown once per screen, not per appearance: coming back from a pushed screen loads again
  // without it. The answer, either failure path or leaving the screen takes it down.
  HudShortcuts::showMessageToView(kLoading, view());
  // The order is tied to tableViewDidSelectRowAtIndexPath, which chooses the next screen by row
  // number: 0 is the details, 1 the bid records.
  data_ = {"标详情", "投标记录"};
}

// Also runs on the way back from a pushed screen, so the product is fetched anew and the bar items
// are rebuilt each time. Setting network_ to 0 lets the time-out alert show again in this
// appearance.
void FinancialDetailViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  initNVC();
  initData();
  network_ = 0;
}

void FinancialDetailViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  HudShortcuts::hideHUDForView(view());
  // Cancelling here loses nothing for a screen that comes back, since viewWillAppear sends the
  // request again.
  if (requestClient_) requestClient_->cancel();
  // A pull cancelled with its request must not spin on.
  hiddenRefreshView();
  DetailScreenParts::closeCalculatorOf(sharedOverlay(), calculate_);
}

void FinancialDetailViewController::initNVC() {
  auto self = sharedFromThisAs<FinancialDetailViewController>();
  auto backItem = backArrowItem(ui::BarButtonItem::targetAction(self, &FinancialDetailViewController::back),
                                ui::BarButtonItem::Style::done);
  navigationItem()->setLeftBarButtonItem(backItem);
  // The share action needs a place to be reached from: the bar's right side.
  shareItem_ = ui::BarButtonItem::initWithImageStyleTargetAction(
      ui::Image::named("fenxiang"), ui::BarButtonItem::Style::plain,
      ui::BarButtonItem::targetAction(self, &FinancialDetailViewController::fengXiang));
  shareItem_->setTintColor(ui::Color::whiteColor());
  shareItem_->setAccessibilityLabel(PictureButtonLabels::kShare);
  navigationItem()->setRightBarButtonItem(shareItem_);
  // Without a navigation controller the items are still set, but there is no bar to style.
  if (auto navigation = navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::systemFontOfSize(19));
  }
}

void FinancialDetailViewController::back() {
  DetailScreenParts::goBack(*this);
}

// The request carries id_ as it is now, so setID must be called before the screen appears;
// otherwise borrowId goes out as 0. The outcome arrives through the HTTPClientDelegate methods
// below.
void FinancialDetailViewController::initData() {
  InvestCommon::send(requestClient_, sharedFromThisAs<FinancialDetailViewController>(),
                     Params{{"OPT", "4004"}, {"borrowId", std::to_string(id_)}});
}

void FinancialDetailViewController::headerRereshing() {
  initData();
}

void FinancialDetailViewController::hiddenRefreshView() {
  // There is no table before the first successful answer, yet the failure paths and
  // viewWillDisappear call this regardless.
  if (!tableView_) return;
  if (auto header = ui::RefreshHeader::headerOf(tableView_); header && !header->isHidden())
    header->endRefreshing();
}

void FinancialDetailViewController::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const Json& object) {
  // Must precede createTableViewHeader, which replaces tableView_; after that the header still
  // spinning would belong to the discarded table.
  hiddenRefreshView();
  HudShortcuts::hideHUDForView(view());
  if (!ServerReply::isSuccess(object)) {
    InvestCommon::showFailure(object);
    return;
  }
  setTitle(base::textOf(object, "title"));
  // Set before the two create calls, because both dereference model_ without a check. A refused
  // answer returned above, so an earlier model and its table stay usable.
  model_ = FinancialDetailModel::fromAnswer(object);
  createTableViewHeader();
  createInvestmentView();
  tableView_->reloadData();
}

// Only time-outs are counted: the first raises network_ to 1 and shows the alert, the second
// raises it to 2 and stays silent. Other errors just end the loading signs and leave the counter
// unchanged.
void FinancialDetailViewController::httpResponseFailureDataTaskDidFailWithError(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const net::HttpError& error) {
  HudShortcuts::hideHUDForView(view());
  hiddenRefreshView();
  // One alert per appearance, however many time-outs follow it.
  if (InvestCommon::isTimeout(error) && ++network_ == 1) InvestCommon::showTimeoutAlert();
}

void FinancialDetailViewController::networkError() {
  InvestCommon::endWithoutNetwork(view());
  hiddenRefreshView();
}

void FinancialDetailViewController::createTableView() {
  const ui::Size screen = screenSize();
  // Each answer builds the table afresh; the old one, its countdown with it, goes.
  if (tableView_) tableView_->removeFromSuperview();
  // The 50 taken off leaves room for the bar from createInvestmentView: a screen 568 high gives a
  // table 454 high.
  tableView_ =
      ui::TableView::create(ui::Rect(0, 0, screen.width, screen.height - 64 - 50), ui::TableViewStyle::plain);
  auto self = sharedFromThisAs<FinancialDetailViewController>();
  tableView_->setDelegate(self);
  tableView_->setDataSource(self);
  view()->addSubview(tableView_);
  // The refresh header belongs to one table, so each new table needs its own.
  ui::RefreshHeader::addToScrollViewWithTargetAction(tableView_, self,
                                                     &FinancialDetailViewController::headerRereshing);
}

void FinancialDetailViewController::createTableViewHeader() {
  // Comes first because the finished header view is handed to tableView_ at the end.
  createTableView();
  view()->setBackgroundColor(ui::Color::whiteColor());
  // The height is the sum of the two panels, 240 + 170 = 410. Changing one panel means changing
  // this and, for the upper one, the offset of the lower.
  view1_ = ui::View::create(scaledRect(0, 0, 320, 410));
  header_ = FinancialHeaderView::create(scaledRect(0, 0, 320, 240));
  header_->setModel(*model_);
  headerDetail_ = FinancialDetailView::create();
  headerDetail_->setFrame(scaledRect(0, 240, 320, 170));
  headerDetail_->setModel(*model_);
  // The panel is in no window yet, so the countdown is told it is off screen. It learns otherwise
  // through didMoveToWindow once setTableHeaderView has put the panel into the table.
  headerDetail_->stopModel(*model_);
  view1_->addSubview(header_);
  view1_->addSubview(headerDetail_);
  tableView_->setTableHeaderView(view1_);
}

void FinancialDetailViewController::createInvestmentView() {
  const double width = screenSize().width;
  // Runs for each answer; without this, bars would pile up over one another after every refresh.
  if (investmentView_) investmentView_->removeFromSuperview();
  investmentView_ = ui::View::create(ui::Rect(0, view()->bounds().height() - 49, width, 49));
  auto self = sharedFromThisAs<FinancialDetailViewController>();
  auto calculator = ui::Button::create(ui::Rect(0, 0, 50, 50));
  calculator->setImageForState(ui::Image::named("counter"), ui::ControlState::normal);
  calculator->setAccessibilityIdentifier("counter");
  calculator->setAccessibilityLabel(PictureButtonLabels::kCalculator);
  calculator->addTarget(self, &FinancialDetailViewController::Calculator, ui::ControlEvents::touchUpInside);

  investmentButton_ = ui::Button::create(ui::Rect(50, 0, width - 50, 50));
  investmentButton_->addTarget(self, &FinancialDetailViewController::ImmediateInvestment,
                               ui::ControlEvents::touchUpInside);
  // Decided once per answer: the button does not follow the panel's countdown.
  const long timeLeft = ComputationTime::ComputationTimeWithStopString(model_->investExpireTimeStr());
  const int amountLeft = base::intValue(Json(model_->investmentAmountStr()));
  // Matches the test in FinancialDetailView::stopModel, so at the moment of the answer button and
  // panel agree: 3600 seconds left with an amount of 0 counts as closed in both.
  const bool open = timeLeft >= 1 && amountLeft >= 1;
  DetailScreenParts::showPurchaseState(*investmentButton_, open, kInvest);
  investmentView_->addSubview(calculator);
  investmentView_->addSubview(investmentButton_);
  view()->addSubview(investmentView_);
}

void FinancialDetailViewController::ImmediateInvestment() {
  DetailScreenParts::investOrLogin(*this, id_);
}

void FinancialDetailViewController::Calculator() {
  // The bar appears only after an answer, but the method is public and can be called earlier.
  if (!model_) return;
  auto self = sharedFromThisAs<FinancialDetailViewController>();
  // A new recognizer is made for each opening; a tap on it and the callback passed below both end
  // in tap().
  GestureRecognizerT_ = ui::TapGestureRecognizer::create();
  GestureRecognizerT_->addTarget(self, &FinancialDetailViewController::tap);
  // The calculator reads the rate and the term only.
  auto product = std::make_shared<FinancialModel>();
  // The rate is wrapped from its text form, while term and unit are passed on in the form the
  // server sent.
  product->setValueForKey(Json(model_->aprStr()), "aprStr");
  product->setValueForKey(model_->valueForKey("period"), "period");
  product->setValueForKey(model_->periodUnit(), "period_unit");
  // The callback holds the screen weakly: it neither keeps the screen alive nor touches it once it
  // is gone, which matters because the overlay window is static.
  calculate_ = DetailScreenParts::openCalculator(sharedOverlay(), GestureRecognizerT_, product,
                                                 [weak = std::weak_ptr(self)] {
                                                   if (auto screen = weak.lock()) screen->tap();
                                                 });
}

void FinancialDetailViewController::tap() {
  DetailScreenParts::closeCalculator(sharedOverlay(), calculate_);
}

// The rate is inserted as given and no unit is added, so "8.5%" yields "年化8.5%的高收益…" and a bare
// "8.5" would appear without a percent sign.
std::string FinancialDetailViewController::shareText(const std::string& aprStr) {
  return "年化" + aprStr +
         "的高收益的理财标，速速来抢！青岚贷理财，本金保障、政府招标担保金、高收益类活期理财的青岚贷，"
         "您理财的好助手。";
}

void FinancialDetailViewController::fengXiang() {
  // Until the product has loaded there is no rate to offer.
  if (!model_) return;
  const auto& settings = base::BuildSettings::current();
  services::ShareContent content;
  content.text = shareText(model_->aprStr());
  content.images = {"fenxianglogo.png"};
  // The three pieces are joined as they are: id 42 ends the address in
  // "/front/invest/invest?bidId=42". The slash comes from kSharePath.
  content.url = settings.apiBaseAddress + kSharePath + std::to_string(id_);
  content.title = kShareTitle;
  ShareOffer::share(content);
}

int FinancialDetailViewController::numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>&) {
  return 1;
}

int FinancialDetailViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&,
                                                                  int) {
  // Must equal the number of titles in data_, from which the rows are filled.
  return 2;
}

std::shared_ptr<ui::TableViewCell> FinancialDetailViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  return DetailScreenParts::disclosureRow(tableView, kCellIdentifier, data_, indexPath);
}

double FinancialDetailViewController::tableViewHeightForHeaderInSection(const std::shared_ptr<ui::TableView>&,
                                                                        int) {
  return 10;
}

std::shared_ptr<ui::View> FinancialDetailViewController::tableViewViewForHeaderInSection(
    const std::shared_ptr<ui::TableView>&, int) {
  return DetailScreenParts::sectionBand();
}

void FinancialDetailViewController::tableViewDidSelectRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  // Deselected first so that the row is not still highlighted when the user comes back.
  tableView->deselectRowAtIndexPathAnimated(indexPath, true);
  std::shared_ptr<ui::ViewController> next;
  if (indexPath.row == 0) {
    auto information = markDetailViewController::create();
    // The id is handed over before the push, so the next screen has it by the time it loads.
    information->setID(id_);
    next = information;
  } else if (indexPath.row == 1) {
    auto records = TheBidRecordsViewController::create();
    records->setID(id_);
    next = records;
  }
  // A row with no branch above opens nothing; a new row needs a title, a higher row count and a
  // branch here.
  if (!next) return;
  if (auto navigation = navigationController()) navigation->pushViewController(next, true);
}
