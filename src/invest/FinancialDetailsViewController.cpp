/*
 * Runs the detail screen of one product from its request to the invest button. Loading the view
 * makes an unfilled model, sends the request with id_, then builds the top panel and the table, so
 * the screen stands before the product is known. A successful answer fills the model, which then
 * supplies the title, the top panel and, after a short delay, the state of the bottom bar. The
 * buttons and rows hand over to DetailScreenParts. The calculator sits in one overlay window
 * shared by the whole process, so it has to be closed when the screen disappears.
 */
#include "invest/FinancialDetailsViewController.h"

#include "core/api/ServerReply.h"
#include "core/widgets/ComputationTime.h"
#include "core/widgets/HudShortcuts.h"
#include "core/widgets/PictureButtonLabels.h"
#include "invest/DetailScreenParts.h"
#include "invest/FinancialModel.h"
#include "invest/FinancialTopView.h"
#include "invest/InvestCommon.h"
#include "invest/calculateView.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/NavigationItem.h"
#include "shell/NavigationLook.h"

namespace {

const ui::Color kBackground = ui::Color::rgb255(241, 236, 234);

// Hands out the pointer itself by reference, so each use in this file works on the one shared
// slot. It is null until something puts a window in it.
std::shared_ptr<ui::Window>& sharedOverlay() {
  static std::shared_ptr<ui::Window> window;
  return window;
}

ui::Size screenSize() {
  return ui::Screen::main().bounds().size;
}

}  // namespace

FinancialDetailsViewController::~FinancialDetailsViewController() {
  // The client is still null if getData never ran, for instance when the view was never loaded.
  if (requestClient_) requestClient_->cancel();
}

std::shared_ptr<FinancialDetailsViewController> FinancialDetailsViewController::create() {
  return ui::ViewController::make<FinancialDetailsViewController>();
}

std::shared_ptr<ui::Window> FinancialDetailsViewController::overlayWindow() {
  return sharedOverlay();
}

// getData takes id_ as it stands now, so setID has to come before the view loads. The answer
// handler uses the model, the top panel and the table without null checks, so it must not run
// until this method has made them.
void FinancialDetailsViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  model_ = std::make_shared<FinancialModel>();
  view()->setBackgroundColor(kBackground);
  getData();
  createUI();
  initNVC();
}

void FinancialDetailsViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Null when the screen is not inside a navigation stack; then there is no bar to show.
  if (auto navigation = navigationController()) {
    navigation->setNavigationBarHidden(false);
    navigation->setAutomaticallyAdjustsScrollViewInsets(true);
  }
}

void FinancialDetailsViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // The overlay is a window of its own, outside this screen's view, so it would not leave together
  // with the screen.
  DetailScreenParts::closeCalculatorOf(sharedOverlay(), calculate_);
}

void FinancialDetailsViewController::initNVC() {
  if (auto navigation = navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::systemFontOfSize(19));
  }
  auto self = sharedFromThisAs<FinancialDetailsViewController>();
  navigationItem()->setLeftBarButtonItem(
      backArrowItem(ui::BarButtonItem::targetAction(self, &FinancialDetailsViewController::back),
                    ui::BarButtonItem::Style::done));
}

void FinancialDetailsViewController::back() {
  auto navigation = navigationController();
  if (!navigation) return;
  // Opened from a push message the detail is the root of a stack presented for it alone, which a pop
  // cannot leave: the whole stack goes.
  if (navigation->viewControllers().size() <= 1 && navigation->presentingViewController()) {
    navigation->dismissViewController(true);
    return;
  }
  // Reached with two or more screens in the stack, or with a root that nothing presented.
  navigation->popViewControllerAnimated(true);
}

void FinancialDetailsViewController::createUI() {
  topView_ = FinancialTopView::initWithFrame(ui::Rect(0, 0, screenSize().width, 250));
  topView_->setBackgroundColor(ui::Color::whiteColor());
  view()->addSubview(topView_);
  // Comes after the top panel because the table is placed from topView_'s frame.
  createTableView();
}

void FinancialDetailsViewController::createTableView() {
  tableView_ = DetailScreenParts::tabsTable(topView_->frame(), kCellIdentifier);
  auto self = sharedFromThisAs<FinancialDetailsViewController>();
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  view()->addSubview(tableView_);
}

void FinancialDetailsViewController::getData() {
  // The id travels as text: 57 goes out as "57", and a screen whose setID was never called asks
  // for "0".
  Params parameters{{"OPT", "4004"}, {"borrowId", std::to_string(id_)}};
  InvestCommon::send(requestClient_, sharedFromThisAs<FinancialDetailsViewController>(), parameters);
}

// The progress display is hidden first so that both outcomes clear it. A refused reply ends with
// its message: the model, title and panel stay as they were and no bar is scheduled.
void FinancialDetailsViewController::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const Json& object) {
  HudShortcuts::hideHUDForView(view());
  if (!ServerReply::isSuccess(object)) {
    InvestCommon::showFailure(object);
    return;
  }
  // The title, the panel and the later bar all read the model, so it is filled before any of them.
  model_->setValuesForKeysWithDictionary(object);
  navigationItem()->setTitle(model_->title());
  topView_->setFinancialModel(*model_);
  createInvestmentView();
  tableView_->reloadData();
}

void FinancialDetailsViewController::httpResponseFailureDataTaskDidFailWithError(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const net::HttpError& error) {
  InvestCommon::endWithFailure(view(), error);
}

void FinancialDetailsViewController::networkError() {
  InvestCommon::endWithoutNetwork(view());
}

// The timer's callback holds only a weak pointer, so it does not keep a closed screen alive and
// does nothing once the screen is gone. The weak pointer has the base type, hence the cast back to
// this class.
void FinancialDetailsViewController::createInvestmentView() {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  barTimer_ = base::RunLoop::main().schedule(kBarDelay, false, [weak] {
    if (auto self = std::static_pointer_cast<FinancialDetailsViewController>(weak.lock())) {
      self->createInvestmentViewInternal();
    }
  });
}

// A second successful answer comes through here again, so the earlier bar is removed before a new
// one is built; otherwise the bars would pile up.
void FinancialDetailsViewController::createInvestmentViewInternal() {
  const double width = screenSize().width;
  if (investmentBar_) investmentBar_->removeFromSuperview();
  investmentBar_ = DetailScreenParts::purchaseBar(*view());

  auto self = sharedFromThisAs<FinancialDetailsViewController>();
  auto calculator = ui::Button::create(ui::Rect(10, 4.5, 40, 40));
  calculator->setImageForState(ui::Image::named("jisuanqi"), ui::ControlState::normal);
  calculator->setAccessibilityIdentifier("jisuanqi");
  calculator->setAccessibilityLabel(PictureButtonLabels::kCalculator);
  calculator->addTarget(self, &FinancialDetailsViewController::Calculator, ui::ControlEvents::touchUpInside);

  // The button starts 8 points after the calculator and leaves 10 at the right edge. On a screen
  // 320 wide the calculator ends at 50, the button begins at 58 and is 320 - 40 - 20 - 8 = 252
  // wide, so it ends at 310.
  investmentButton_ = ui::Button::create(
      ui::Rect(calculator->frame().maxX() + 8, 4.5, width - calculator->frame().width() - 20 - 8, 40));
  investmentButton_->addTarget(self, &FinancialDetailsViewController::ImmediateInvestment,
                               ui::ControlEvents::touchUpInside);
  investmentButton_->layer().setCornerRadius(5);
  // Decided once: the button does not follow the panel's countdown.
  const long timeLeft = ComputationTime::ComputationTimeWithStopString(model_->investExpireTimeStr());
  const int amountLeft = base::intValue(Json(model_->investmentAmountStr()));
  // Both values must reach 1 for the state to be true: an amount of 0 gives false however much
  // time is left, and so does a time of 0 with any amount.
  DetailScreenParts::showPurchaseState(*investmentButton_, timeLeft >= 1 && amountLeft >= 1, "立即投资");
  investmentBar_->addSubview(calculator);
  investmentBar_->addSubview(investmentButton_);
  view()->addSubview(investmentBar_);
}

void FinancialDetailsViewController::ImmediateInvestment() {
  DetailScreenParts::investOrLogin(*this, id_);
}

// Each opening makes a new recognizer. The recognizer and the panel's own callback both end in
// tap(), so closing has a single path. The callback holds the screen weakly because the screen
// keeps calculate_, and a strong pointer stored in there would keep both alive.
void FinancialDetailsViewController::Calculator() {
  auto self = sharedFromThisAs<FinancialDetailsViewController>();
  GestureRecognizerT_ = ui::TapGestureRecognizer::create();
  GestureRecognizerT_->addTarget(self, &FinancialDetailsViewController::tap);
  calculate_ = DetailScreenParts::openCalculator(sharedOverlay(), GestureRecognizerT_, model_,
                                                 [weak = std::weak_ptr(self)] {
                                                   if (auto screen = weak.lock()) screen->tap();
                                                 });
}

void FinancialDetailsViewController::tap() {
  DetailScreenParts::closeCalculator(sharedOverlay(), calculate_);
}

int FinancialDetailsViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&,
                                                                   int) {
  // Fixed whatever the answer brings, so the rows are there before the product has loaded.
  return 3;
}

double FinancialDetailsViewController::tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                                        const ui::IndexPath&) {
  return DetailScreenParts::tabRowHeight();
}

std::shared_ptr<ui::TableViewCell> FinancialDetailsViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  // The identifier must be the one given to tabsTable when the table was made.
  return DetailScreenParts::tabRow(tableView, kCellIdentifier, indexPath);
}

void FinancialDetailsViewController::tableViewDidSelectRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  // Takes the highlight off, so the row is not still marked when the user comes back.
  tableView->deselectRowAtIndexPathAnimated(indexPath, true);
  // Before a successful answer the title passed on is that of the unfilled model.
  DetailScreenParts::openTabs(*this, indexPath.row, id_, model_->title());
}
