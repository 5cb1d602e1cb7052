/*
 * Lists the bids of one loan, loaded page by page. viewDidLoad builds the table, the empty-list
 * label and a PagedList whose answers go to takePage, which fills modelData_ and reloads the
 * table. Each record is a section of its own with one row, so the section footer can draw the line
 * under it. viewWillAppear restarts the list on a return, and viewWillDisappear cancels it.
 */
#include "invest/TheBidRecordsViewController.h"

#include <nlohmann/json.hpp>

#include "core/api/ServerReply.h"
#include "invest/InvestCommon.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/NavigationItem.h"
#include "shell/NavigationLook.h"

std::shared_ptr<TheBidRecordsCell> TheBidRecordsCell::cellWithTableView(
    const std::shared_ptr<ui::TableView>& tableView) {
  // The cast also turns down an empty result from the queue, and a new cell is made instead.
  if (auto cell = std::dynamic_pointer_cast<TheBidRecordsCell>(
          tableView->dequeueReusableCellWithIdentifier(kIdentifier))) {
    return cell;
  }
  return std::make_shared<TheBidRecordsCell>(ui::TableViewCellStyle::defaultStyle, kIdentifier);
}

// Fonts and colours are set once here and survive reuse; the frames and texts are set again in
// setModel.
TheBidRecordsCell::TheBidRecordsCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  name_ = ui::Label::create();
  name_->setFont(ui::Font::systemFontOfSize(17));
  time_ = ui::Label::create();
  time_->setFont(ui::Font::systemFontOfSize(12));
  time_->setTextColor(ui::Color::rgb255(0xC8, 0xC8, 0xC8));
  investAmount_ = ui::Label::create();
  investAmount_->setFont(ui::Font::systemFontOfSize(16));
  investAmount_->setTextColor(ui::Color::redColor());
  investAmount_->setTextAlignment(ui::TextAlignment::right);
  for (const auto& label : {name_, time_, investAmount_}) contentView()->addSubview(label);
}

// The spoken label puts the amount before the time and adds its unit, which the visible label does
// not get from this cell.
std::string TheBidRecordsCell::defaultAccessibilityLabel() const {
  return ui::spokenPairs(
      {{"", name_->text(), ""}, {"", investAmount_->text(), "元"}, {"", time_->text(), ""}});
}

void TheBidRecordsCell::setModel(const TheBidRecordsModel& model) {
  model_ = model;
  // The frames are given in design points and scaled by InvestCommon. Name and time are stacked on
  // the left, and the amount is right-aligned beside them.
  name_->setFrame(InvestCommon::scaledRect(15, 15, 120, 15));
  time_->setFrame(InvestCommon::scaledRect(15, 32, 120, 15));
  investAmount_->setFrame(InvestCommon::scaledRect(160, 13, 145, 30));
  name_->setText(model.name);
  time_->setText(model.time);
  investAmount_->setText(model.investAmount);
}

std::shared_ptr<TheBidRecordsViewController> TheBidRecordsViewController::create() {
  return ui::ViewController::make<TheBidRecordsViewController>();
}

void TheBidRecordsViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  const ui::Size screen = ui::Screen::main().bounds().size;
  auto self = sharedFromThisAs<TheBidRecordsViewController>();

  // The table is 64 points shorter than the screen: 504 on a screen 568 high.
  tableView_ = ui::TableView::create(ui::Rect(0, 0, screen.width, screen.height - 64));
  tableView_->setDelegate(self);
  tableView_->setDataSource(self);
  tableView_->setSeparatorColor(ui::Color::clearColor());
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  view()->addSubview(tableView_);
  // The label sits inside the table, so it scrolls with it. It stays hidden until takePage knows
  // whether there are records.
  stateLabel_ = ui::Label::create(ui::Rect(0, 0, screen.width, 40));
  stateLabel_->setText(kEmptyList);
  stateLabel_->setTextAlignment(ui::TextAlignment::center);
  stateLabel_->setHidden(true);
  tableView_->addSubview(stateLabel_);

  setTitle("投标记录");
  navigationItem()->setLeftBarButtonItem(
      backArrowItem(ui::BarButtonItem::targetAction(self, &TheBidRecordsViewController::back)));
  // The shared look of the screens built in code; an opaque bar puts the table wholly below it.
  setEdgesForExtendedLayout(ui::RectEdge::none);
  if (auto navigation = navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::systemFontOfSize(19));
  }

  // The controller owns the paged list and the list keeps these callbacks, so they hold the screen
  // weakly.
  std::weak_ptr<TheBidRecordsViewController> weak = self;
  // id_ is read once, when the view loads, so it has to be set before that.
  pagedList_ = PagedList::create({{"OPT", "4003"}, {"borrowId", std::to_string(id_)}},
                                 [weak](const Json& answer, long page) {
                                   auto screen = weak.lock();
                                   return screen && screen->takePage(answer, page);
                                 });
  pagedList_->setServerErrorHandler([](const Json& answer) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(answer, kSystemBusy));
  });
  pagedList_->setFailureHandler([weak](const net::HttpError& error) {
    auto screen = weak.lock();
    if (!screen || !InvestCommon::isTimeout(error)) return;
    // Counts the timeouts since the screen last appeared, and the first one alone shows the alert.
    // viewWillAppear sets the count back to 0, so a later visit can warn again.
    if (++screen->network_ == 1) InvestCommon::showTimeoutAlert();
  });
  // Attached last, when the page callback and both handlers are in place.
  pagedList_->attachToScrollView(tableView_);
}

void TheBidRecordsViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  network_ = 0;
  // The first appearance loads through the pull-down header; on a return the list starts afresh from
  // page 1, so a page already shown is never appended a second time.
  if (appearedBefore_) pagedList_->headerRereshing();
  // Set after the test above, so the first appearance does not ask for a refresh here.
  appearedBefore_ = true;
}

void TheBidRecordsViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // Relies on viewDidLoad having created the list, as does viewWillAppear on a return.
  pagedList_->cancel();
}

void TheBidRecordsViewController::back() {
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// Stores one page and tells the paged list whether to count it. The result is false just for a
// null list on a page after the first.
bool TheBidRecordsViewController::takePage(const Json& answer, long page) {
  // Only a list that is present and null counts here; an answer without the key takes the other
  // branch.
  const bool nullList = answer.contains("list") && answer["list"].is_null();
  // Page 1 is cleared before the list is looked at, so a null first page empties the table as well
  // as showing the message. The empty-list label is then left as it was.
  if (page == 1) modelData_.clear();
  if (nullList) {
    ui::MessageHUD::showErrorWithStatus(kNullList);
  } else {
    for (const auto& item : base::listOf(answer, "list")) {
      // The values fill the model by position, so their order must match its fields: name, amount,
      // time.
      modelData_.push_back(
          {base::textOf(item, "name"), base::textOf(item, "invest_amount"), base::textOf(item, "time")});
    }
    stateLabel_->setHidden(!modelData_.empty());
  }
  tableView_->reloadData();
  // A later page without a list is no page: the next pull-up asks for it again.
  return page == 1 || !nullList;
}

// Three records make three sections of one row. With rows of 60 and footers of 1 that is 183
// points in all.
int TheBidRecordsViewController::numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>&) {
  return static_cast<int>(modelData_.size());
}

int TheBidRecordsViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) {
  return 1;
}

std::shared_ptr<ui::TableViewCell> TheBidRecordsViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  auto cell = TheBidRecordsCell::cellWithTableView(tableView);
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  // The record is found by section, since the row is 0 in each of them.
  if (indexPath.section >= 0 && indexPath.section < static_cast<int>(modelData_.size())) {
    cell->setModel(modelData_[indexPath.section]);
  }
  return cell;
}

double TheBidRecordsViewController::tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                                     const ui::IndexPath&) {
  return 60;
}

// This height must match the line view made below, which is also 1 point high.
double TheBidRecordsViewController::tableViewHeightForFooterInSection(const std::shared_ptr<ui::TableView>&,
                                                                      int) {
  return 1;
}

std::shared_ptr<ui::View> TheBidRecordsViewController::tableViewViewForFooterInSection(
    const std::shared_ptr<ui::TableView>& tableView, int) {
  // Takes the table's current width, so the line spans the whole row. It stands in for the
  // separators turned off in viewDidLoad.
  auto line = ui::View::create(ui::Rect(0, 0, tableView->frame().width(), 1));
  line->setBackgroundColor(ui::Color::rgb255(0xD2, 0xD2, 0xD2));
  return line;
}
