/*
 * Runs the help centre's list from request to tap. Each appearance starts the refresh header,
 * whose action asks the server through initData; the delegate methods then stop the header, and a
 * successful answer replaces data_ and reloads the table. A category's index in data_ is also its
 * table section and, through the cell, the source of its button tag, which buttonAction turns back
 * into an index. All three therefore have to keep the same order.
 */
#include "content/HelpAndFeedbackCtr.h"

#include <nlohmann/json.hpp>

#include "content/AllHelpDetailsVCtr.h"
#include "content/ContentLook.h"
#include "content/HelpAndFeedbackCell.h"
#include "content/IdeaFeedbackVCtr.h"
#include "core/api/ServerAddress.h"
#include "core/api/ServerReply.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/views/RefreshHeader.h"

namespace {

// The status and navigation bars (64) and the feedback button (45) under the list.
constexpr double kBottomReserve = 109;
// Also counted in kBottomReserve (64 + 45 = 109), so a new height has to be entered in both.
constexpr double kButtonHeight = 45;
constexpr double kTileGap = 10;

}  // namespace

std::shared_ptr<HelpAndFeedbackCtr> HelpAndFeedbackCtr::create() {
  return ui::ViewController::make<HelpAndFeedbackCtr>();
}

void HelpAndFeedbackCtr::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  std::weak_ptr<HelpAndFeedbackCtr> weak = sharedFromThisAs<HelpAndFeedbackCtr>();
  // The bar button is held by this screen, so its handler takes a weak pointer to avoid a cycle of
  // ownership.
  ContentLook::applyBar(*this, kTitle, [weak] {
    if (auto self = weak.lock()) self->butClick();
  });
  view()->setBackgroundColor(ContentLook::sandColor());
  initContentView();
}

void HelpAndFeedbackCtr::initContentView() {
  auto self = sharedFromThisAs<HelpAndFeedbackCtr>();
  const double width = view()->bounds().width();
  const double height = view()->bounds().height();

  // In a view 568 high the list fills 0 to 459 and this button 459 to 504, which leaves 64 points
  // for the bars.
  auto feedback = ui::Button::create(ui::Rect(0, height - kBottomReserve, width, kButtonHeight));
  feedback->setBackgroundColor(ContentLook::brandRed());
  feedback->setTitleForState(kFeedbackTitle, ui::ControlState::normal);
  feedback->setTitleColorForState(ui::Color::whiteColor(), ui::ControlState::normal);
  feedback->setImageForState(ui::Image::named("yijianfakui"), ui::ControlState::normal);
  feedback->setImageEdgeInsets(ui::EdgeInsets{0, 0, 0, 10});
  feedback->addTarget(self, &HelpAndFeedbackCtr::cancelLogin1, ui::ControlEvents::touchUpInside);
  view()->addSubview(feedback);

  tableView_ = ui::TableView::create(ui::Rect(0, 0, width, height - kBottomReserve));
  tableView_->setBackgroundColor(ContentLook::sandColor());
  tableView_->setRowHeight(HelpAndFeedbackCell::kHeight);
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  auto footer = ui::View::create();
  footer->setClipsToBounds(true);
  tableView_->setTableFooterView(footer);
  tableView_->setBounces(false);
  ui::RefreshHeader::addToScrollViewWithTargetAction(tableView_, self, &HelpAndFeedbackCtr::headerRereshing);
  view()->addSubview(tableView_);
}

void HelpAndFeedbackCtr::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // The table exists by now, because viewDidLoad has run before the first appearance. Starting the
  // header, not the request, shows the user that the list is loading.
  if (auto header = ui::RefreshHeader::headerOf(tableView_)) header->beginRefreshing();
}

void HelpAndFeedbackCtr::headerRereshing() {
  initData();
}

void HelpAndFeedbackCtr::initData() {
  // One client is made at the first request and reused by later refreshes.
  if (!requestClient_) {
    requestClient_ = NetWorkClient::create();
    requestClient_->setDelegate(sharedFromThisAs<HelpAndFeedbackCtr>());
  }
  requestClient_->requestGetWithParameters(ContentLook::kServicesPath, {{"OPT", kOpt}});
}

void HelpAndFeedbackCtr::hiddenRefreshView() {
  auto header = ui::RefreshHeader::headerOf(tableView_);
  if (header && !header->isHidden()) header->endRefreshing();
}

void HelpAndFeedbackCtr::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const Json& object) {
  // Comes before the success check, so that a refused answer ends the refresh as well.
  hiddenRefreshView();
  // A refused refresh keeps the tiles shown and says why.
  if (!ServerReply::isSuccess(object)) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(object));
    return;
  }
  // The old tiles go only once a successful answer is in hand. The table takes its section count
  // from data_, so the reload has to follow the refill.
  data_.clear();
  for (const auto& item : base::listOf(object, "dataList"))
    data_.push_back(HelpAndFeedbackModel::fromItem(item));
  tableView_->reloadData();
}

void HelpAndFeedbackCtr::httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>&,
                                                                     const std::shared_ptr<net::Task>&,
                                                                     const net::HttpError&) {
  // Ends the refresh without a message; the tiles of the last good answer stay, as data_ is not
  // touched.
  hiddenRefreshView();
}

void HelpAndFeedbackCtr::networkError() {
  hiddenRefreshView();
  ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
}

void HelpAndFeedbackCtr::buttonAction(ui::Button& sender) {
  // The sign of the tag tells the two kinds of button apart: zero and above is a topic's id, below
  // zero a category.
  const int tag = sender.tag();
  if (tag < 0) {
    // Only the first five tiles open their category; later ones, stale tags and topics without a page
    // do nothing.
    if (tag < kLastCategoryTag) return;
    // Undoes the cell's -(section + 1): tag -2 gives index 1, the second category. The check above
    // has already turned away kNoTopicTag, the smallest int, whose negation would overflow.
    const int index = -tag - 1;
    // The list may have become shorter since the button got its tag.
    if (index >= static_cast<int>(data_.size())) return;
    auto topics = AllHelpDetailsVCtr::create();
    topics->setType(data_[index].type);
    presentViewControllerAnimatedCompletion(ui::NavigationController::initWithRootViewController(topics),
                                            true);
    return;
  }
  // The id is appended to the path as it is, so tag 42 asks for a path ending in "id=42". If the
  // join gives an empty address, presentPage opens nothing.
  ContentLook::presentPage(*this, kTopicTitle,
                           absoluteServerAddress(std::string(kTopicPath) + std::to_string(tag)));
}

void HelpAndFeedbackCtr::cancelLogin1() {
  // The form is pushed onto this screen's own navigation controller, unlike the pages buttonAction
  // presents, because it returns here by popping.
  if (auto navigation = navigationController())
    navigation->pushViewControllerAnimated(IdeaFeedbackVCtr::create(), true);
}

void HelpAndFeedbackCtr::butClick() {
  // Holds the screen until the method ends, since dismissing it may release the last other
  // reference.
  auto protector = shared_from_this();
  dismissViewControllerAnimatedCompletion(true);
}

// Each category is a section with a single row, which lets the section header serve as the gap
// above its tile.
int HelpAndFeedbackCtr::numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>&) {
  return static_cast<int>(data_.size());
}

int HelpAndFeedbackCtr::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) {
  return 1;
}

std::shared_ptr<ui::TableViewCell> HelpAndFeedbackCtr::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<HelpAndFeedbackCell>(
      tableView->dequeueReusableCellWithIdentifier(HelpAndFeedbackCell::kReuseIdentifier));
  // Targets are added only when a cell is created. A reused cell keeps them, and setCategory
  // changes just the tags that buttonAction reads.
  if (!cell) {
    cell = std::make_shared<HelpAndFeedbackCell>(ui::TableViewCellStyle::defaultStyle,
                                                 HelpAndFeedbackCell::kReuseIdentifier);
    auto self = sharedFromThisAs<HelpAndFeedbackCtr>();
    cell->mainBtn()->addTarget(self, &HelpAndFeedbackCtr::buttonAction, ui::ControlEvents::touchUpInside);
    for (const auto& topic : cell->topicButtons())
      topic->addTarget(self, &HelpAndFeedbackCtr::buttonAction, ui::ControlEvents::touchUpInside);
  }
  // A section outside data_ gets the cell without new contents rather than reading past the end.
  if (indexPath.section >= 0 && indexPath.section < static_cast<int>(data_.size()))
    cell->setCategory(data_[indexPath.section], indexPath.section);
  return cell;
}

double HelpAndFeedbackCtr::tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                            const ui::IndexPath&) {
  return HelpAndFeedbackCell::kHeight;
}

double HelpAndFeedbackCtr::tableViewHeightForHeaderInSection(const std::shared_ptr<ui::TableView>&, int) {
  return kTileGap;
}

std::shared_ptr<ui::View> HelpAndFeedbackCtr::tableViewViewForHeaderInSection(
    const std::shared_ptr<ui::TableView>& tableView, int) {
  // Uses the same kTileGap as the header height above, so the sand-coloured strip fills the gap
  // exactly.
  auto gap = ui::View::create(ui::Rect(0, 0, tableView->bounds().width(), kTileGap));
  gap->setBackgroundColor(ContentLook::sandColor());
  return gap;
}
