/*
 * Loads one loan's details and shows them in a single table that serves two tabs. viewDidLoad
 * builds the table, its refresh header and the tab buttons, and each appearance or pull sends a
 * request through initData. A successful answer replaces model_, modelData_ and riskData_, after
 * which the table header is rebuilt and the rows reloaded. count_ holds the current tab, and the
 * row callbacks read it to choose between the two lists, so it has to be changed before
 * reloadData. Disappearing cancels the request and ends the loading signs.
 */
#include "invest/markDetailViewController.h"

#include "core/api/ServerReply.h"
#include "core/widgets/HudShortcuts.h"
#include "invest/InvestCommon.h"
#include "invest/markDetailCell.h"
#include "invest/markDetailHerderView.h"
#include "invest/markDetailModel.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/NavigationItem.h"
#include "platform/ui/views/RefreshHeader.h"
#include "shell/NavigationLook.h"

using InvestCommon::scaledRect;

namespace {

// Values of count_, and also the tags of the matching buttons. initButton and clike write the tags
// as plain 0 and 1, so the numbers must stay in step.
constexpr long kLoan = 0;
constexpr long kRisk = 1;
constexpr double kTabBarHeight = 45;
// The row height of a picture entry on either tab.
constexpr double kPictureRow = 230;

ui::Size screenSize() {
  return ui::Screen::main().bounds().size;
}

// The entries of a list of the answer; anything but a list holds none.
const Json& entriesOf(const Json& answer, const char* key) {
  // Static because the function returns a reference: a local array would be gone by the time the
  // caller loops over it. In the other case the result points into the answer, which must
  // therefore outlive it.
  static const Json kNone = Json::array();
  auto it = answer.find(key);
  return it != answer.end() && it->is_array() ? *it : kNone;
}

}  // namespace

std::shared_ptr<markDetailViewController> markDetailViewController::create() {
  return ui::ViewController::make<markDetailViewController>();
}

markDetailViewController::~markDetailViewController() {
  // The client is null when no request was ever made.
  if (requestClient_) requestClient_->cancel();
}

void markDetailViewController::viewDidLoad() {
  setEdgesForExtendedLayout(ui::RectEdge::none);
  ui::ViewController::viewDidLoad();
  // Set before the table exists, since its data source callbacks depend on it.
  count_ = kLoan;
  initNVC();
  HudShortcuts::showMessageToView(kLoading, view());
  // The table must come before initView, which attaches the refresh header to it. The buttons must
  // be ready before the table asks for its section header, which holds them.
  createTableView();
  initView();
  initButton();
}

void markDetailViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Runs on each appearance, so coming back to this screen loads the loan again.
  initData();
  // Restarts the count of time-outs, which lets the next one raise an alert again.
  network_ = 0;
}

void markDetailViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  HudShortcuts::hideHUDForView(view());
  if (requestClient_) requestClient_->cancel();
  // A pull cancelled with its request must not spin on.
  hiddenRefreshView();
}

void markDetailViewController::initNVC() {
  auto self = sharedFromThisAs<markDetailViewController>();
  auto backItem = backArrowItem(ui::BarButtonItem::targetAction(self, &markDetailViewController::back),
                                ui::BarButtonItem::Style::done);
  navigationItem()->setLeftBarButtonItem(backItem);
  // The controller may be shown without a navigation controller; then there is no bar to style.
  if (auto navigation = navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::systemFontOfSize(19));
  }
}

void markDetailViewController::back() {
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void markDetailViewController::initData() {
  // The loan is chosen by id_, so setID has to be called before the view first appears; otherwise
  // the request carries borrowId 0.
  InvestCommon::send(requestClient_, sharedFromThisAs<markDetailViewController>(),
                     Params{{"OPT", "4002"}, {"borrowId", std::to_string(id_)}});
}

void markDetailViewController::headerRereshing() {
  initData();
}

void markDetailViewController::initView() {
  auto self = sharedFromThisAs<markDetailViewController>();
  // Starts the first refresh in code, so the header already shows as loading when the screen
  // opens. It is ended by hiddenRefreshView, which the success, failure, no-network and
  // disappearing paths each call.
  ui::RefreshHeader::addToScrollViewWithTargetAction(tableView_, self,
                                                     &markDetailViewController::headerRereshing)
      ->beginRefreshing();
}

void markDetailViewController::hiddenRefreshView() {
  // The table is made in viewDidLoad, so there is nothing to end before that.
  if (!tableView_) return;
  if (auto header = ui::RefreshHeader::headerOf(tableView_); header && !header->isHidden())
    header->endRefreshing();
}

void markDetailViewController::initButton() {
  const double width = screenSize().width;
  auto self = sharedFromThisAs<markDetailViewController>();
  struct Tab {
    // A reference to the member, so that the loop below stores each new button in button_ or
    // button1_ and not in a copy.
    std::shared_ptr<ui::Button>& button;
    ui::Rect frame;
    int tag;
    const char* selectedImage;
    const char* normalImage;
  };
  // The first tab is one point wider than half and overlaps the second: at a width of 320 it
  // covers 0 to 161 while the second starts at 160.
  const Tab tabs[] = {{button_, ui::Rect(0, 0, width / 2 + 1, kTabBarHeight), 0, "借款", "借款黑"},
                      {button1_, ui::Rect(width / 2, 0, width / 2, kTabBarHeight), 1, "风控", "风控黑"}};
  for (const auto& tab : tabs) {
    tab.button = ui::Button::buttonWithType(ui::ButtonType::custom);
    tab.button->setFrame(tab.frame);
    tab.button->setTag(tab.tag);
    tab.button->setIsChoice(true);
    tab.button->setAdjustsImageWhenHighlighted(false);
    tab.button->setImageForState(ui::Image::named(tab.selectedImage), ui::ControlState::selected);
    tab.button->setImageForState(ui::Image::named(tab.normalImage), ui::ControlState::normal);
    tab.button->setAccessibilityIdentifier(tab.tag == 0 ? kLoanTab : kRiskTab);
    tab.button->setAccessibilityLabel(tab.tag == 0 ? kLoanTab : kRiskTab);
    tab.button->addTarget(self, &markDetailViewController::clike, ui::ControlEvents::touchUpInside);
  }
  // Matches count_, which viewDidLoad set to the loan tab.
  button_->setSelected(true);
}

void markDetailViewController::createTableView() {
  const ui::Size screen = screenSize();
  auto self = sharedFromThisAs<markDetailViewController>();
  // The controller owns the recognizers, and they own these handlers. A strong pointer in the
  // handler would close a cycle and the controller would never be freed.
  std::weak_ptr<markDetailViewController> weak = self;
  auto swipe = [weak](unsigned direction) {
    return ui::SwipeGestureRecognizer::create(direction, [weak, direction](ui::GestureRecognizer&) {
      // The lock fails once the controller is gone, and the swipe is then ignored.
      if (auto screen = weak.lock()) screen->handleSwipes(direction);
    });
  };
  GestureRecognizerL_ = swipe(ui::SwipeDirection::left);
  GestureRecognizerR_ = swipe(ui::SwipeDirection::right);
  tableView_ =
      ui::TableView::create(ui::Rect(0, 0, screen.width, screen.height - 64), ui::TableViewStyle::plain);
  tableView_->setDelegate(self);
  tableView_->setDataSource(self);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  tableView_->addGestureRecognizer(GestureRecognizerL_);
  tableView_->addGestureRecognizer(GestureRecognizerR_);
  view()->addSubview(tableView_);
}

// Builds a fresh header for each successful answer. It dereferences model_, so that must be set
// first.
void markDetailViewController::createTableViewHeader() {
  // A strip along the header's lower edge: it runs from 115 to 125, where the header of height 125
  // ends.
  view1_ = ui::View::create(scaledRect(0, 115, 320, 10));
  view1_->setBackgroundColor(ui::Color::rgb255(241, 236, 234));
  herder_ = markDetailHerderView::create();
  herder_->setFrame(scaledRect(0, 0, 320, 125));
  herder_->setModel(*model_);
  herder_->addSubview(view1_);
  tableView_->setTableHeaderView(herder_);
}

void markDetailViewController::showTab(long tab) {
  // The reload below asks for row counts, cells and heights, which all follow count_, so the new
  // tab has to be stored first.
  count_ = tab;
  button_->setSelected(tab == kLoan);
  button1_->setSelected(tab == kRisk);
  tableView_->reloadData();
}

void markDetailViewController::clike(ui::Button& sender) {
  if (sender.tag() == 0) {
    showTab(kLoan);
  } else if (sender.tag() == 1) {
    showTab(kRisk);
  }
}

void markDetailViewController::handleSwipes(unsigned direction) {
  // A left swipe leads from the risk tab to the loan tab and a right swipe leads back. A swipe
  // that matches neither case changes nothing and causes no reload.
  if (direction == ui::SwipeDirection::left && count_ == kRisk) {
    showTab(kLoan);
  } else if (direction == ui::SwipeDirection::right && count_ == kLoan) {
    showTab(kRisk);
  }
}

void markDetailViewController::scrollViewDidScroll(const std::shared_ptr<ui::ScrollView>& scrollView) {
  // Only the loan tab reacts to being pulled past its end.
  if (scrollView != tableView_ || count_ != kLoan) return;
  // The offset at which the content's end meets the table's lower edge, plus 100. Content of 900
  // in a table 500 high gives 900 - 500 + 100 = 500.
  const double beyond = scrollView->contentSize().height - tableView_->frame().height() + 100;
  const double y = scrollView->contentOffset().y;
  if (y > beyond && y < beyond + 0.1) {
    // Changed before the animated scroll, so that scroll events raised on the way back to the top
    // are turned away by the check above.
    count_ = kRisk;
    button_->setSelected(false);
    button1_->setSelected(true);
    tableView_->setContentOffsetAnimated(ui::Point{0, 0}, true);
    tableView_->reloadData();
  }
}

void markDetailViewController::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const Json& object) {
  // The loading signs are ended before the answer is judged, so a refusal by the server does not
  // leave them running.
  HudShortcuts::hideHUDForView(view());
  hiddenRefreshView();
  if (!ServerReply::isSuccess(object)) {
    InvestCommon::showFailure(object);
    // Returns before any member is touched: the title, header and rows of an earlier answer stay
    // on screen.
    return;
  }
  setTitle(base::textOf(object, "borrowTitle"));
  model_ = std::make_shared<markDetailModel>();
  for (const char* key :
       {"car", "sex", "purpose", "education", "city", "hose", "age", "marital", "realName", "describeStr"}) {
    // A null shows as empty text, never as "<null>".
    model_->setValueForKey(Json(base::textOf(object, key)), key);
  }
  // The lists are emptied first, so a refresh replaces the entries and does not add them a second
  // time.
  modelData_.clear();
  auto describeList = object.find("describeList");
  // An explicit null gives one plain entry made from describeStr. A missing key, or a value that
  // is no list, goes to the other branch, where entriesOf yields nothing and the tab has no rows.
  if (describeList != object.end() && describeList->is_null()) {
    auto plain = std::make_shared<markDetailModel>();
    plain->setType(markDetailModel::kPlainDescription);
    plain->setDescribeStr1(base::textOf(object, "describeStr"));
    modelData_.push_back(plain);
  } else {
    for (const auto& item : entriesOf(object, "describeList")) {
      auto entry = std::make_shared<markDetailModel>();
      entry->setType(static_cast<long>(base::integerValue(item, "content_type")));
      entry->setContent(base::textOf(item, "content"));
      modelData_.push_back(entry);
    }
  }
  riskData_.clear();
  for (const auto& item : entriesOf(object, "riskList")) {
    riskData_.push_back(
        {static_cast<long>(base::integerValue(item, "content_type")), base::textOf(item, "content"), ""});
  }
  // Comes after model_ is filled, because the header copies its texts at this moment and does not
  // follow later changes.
  createTableViewHeader();
  tableView_->reloadData();
}

void markDetailViewController::httpResponseFailureDataTaskDidFailWithError(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const net::HttpError& error) {
  HudShortcuts::hideHUDForView(view());
  hiddenRefreshView();
  // One alert per appearance, however many time-outs follow it.
  if (InvestCommon::isTimeout(error) && ++network_ == 1) InvestCommon::showTimeoutAlert();
}

void markDetailViewController::networkError() {
  // No answer will come in this case, so the pull has to be ended here as well.
  InvestCommon::endWithoutNetwork(view());
  hiddenRefreshView();
}

int markDetailViewController::numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>&) {
  return 1;
}

int markDetailViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) {
  if (count_ == kLoan) return static_cast<int>(modelData_.size());
  if (count_ == kRisk) return static_cast<int>(riskData_.size());
  return 0;
}

std::shared_ptr<ui::TableViewCell> markDetailViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  const auto row = static_cast<std::size_t>(indexPath.row);
  std::shared_ptr<ui::TableViewCell> cell;
  // The row is checked against the current list before it is used as an index. A row outside it
  // gets the blank cell below, so the table always receives a cell.
  if (count_ == kLoan && indexPath.row >= 0 && row < modelData_.size()) {
    auto loanCell = markDetailCell::cellWithTableView(tableView);
    loanCell->setModel(modelData_[row]);
    cell = loanCell;
  } else if (count_ == kRisk && indexPath.row >= 0 && row < riskData_.size()) {
    auto riskCell = RiskControlCell::cellWithTableView(tableView);
    riskCell->setModel(riskData_[row]);
    cell = riskCell;
  } else {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::defaultStyle, "");
  }
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  return cell;
}

double markDetailViewController::tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                                  const ui::IndexPath& indexPath) {
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (indexPath.row < 0) return 0;
  if (count_ == kLoan && row < modelData_.size()) {
    const auto& entry = *modelData_[row];
    if (entry.type() == markDetailModel::kPicture) return kPictureRow;
    // The paragraph is built here only to be measured. Its height plus 20 is the row's height, so
    // a paragraph 60 high gives a row of 80.
    if (entry.type() == markDetailModel::kText) {
      return RiskControlCell::paragraph(entry.content(), 10)->frame().height() + 20;
    }
    // Other types, the plain description among them, get a fixed height.
    return 45;
  }
  if (count_ == kRisk && row < riskData_.size()) {
    const auto& entry = riskData_[row];
    if (entry.type == 1) return kPictureRow;
    if (entry.type == 0) return RiskControlCell::paragraph(entry.string, 100)->frame().height() + 20;
  }
  // Reached by rows outside the list and by risk entries of other types, which thereby take no
  // space.
  return 0;
}

double markDetailViewController::tableViewHeightForHeaderInSection(const std::shared_ptr<ui::TableView>&,
                                                                   int) {
  return kTabBarHeight;
}

std::shared_ptr<ui::View> markDetailViewController::tableViewViewForHeaderInSection(
    const std::shared_ptr<ui::TableView>&, int) {
  const double width = screenSize().width;
  // The container is new on each call, while the two buttons are the same objects each time and so
  // keep their selected state and targets.
  SectionHeader_ = ui::View::create(ui::Rect(0, 0, width, kTabBarHeight));
  SectionHeader_->setUserInteractionEnabled(true);
  // Only switches a button on; the other one is switched off where count_ changes.
  if (count_ == kLoan) button_->setSelected(true);
  if (count_ == kRisk) button1_->setSelected(true);
  // Centred in the bar's height: 15 above, 15 of line and 15 below make up the 45.
  auto divider = ui::ImageView::create(ui::Rect(width / 2, 15, 1, 15));
  divider->setImage(ui::Image::named("线"));
  SectionHeader_->addSubview(button_);
  SectionHeader_->addSubview(button1_);
  SectionHeader_->addSubview(divider);
  return SectionHeader_;
}

void markDetailViewController::tableViewDidSelectRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  // Rows lead nowhere, so the selection is taken back at once.
  tableView->deselectRowAtIndexPathAnimated(indexPath, true);
}
