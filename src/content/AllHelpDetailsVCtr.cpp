/*
 * Loads the topics of one help category when the view loads and shows them as table rows. The
 * request goes out once from viewDidLoad; the client reports back through the delegate methods,
 * which either show a message or refill the data and reload the table. Row count, cell text and
 * taps all read that same data, so it has to be complete before the reload. A tap joins the shared
 * path with the topic's id and presents the page.
 */
#include "content/AllHelpDetailsVCtr.h"

#include <nlohmann/json.hpp>

#include "content/ContentLook.h"
#include "content/ItemId.h"
#include "core/api/ServerAddress.h"
#include "core/api/ServerReply.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/TableView.h"

std::shared_ptr<AllHelpDetailsVCtr> AllHelpDetailsVCtr::create() {
  return ui::ViewController::make<AllHelpDetailsVCtr>();
}

void AllHelpDetailsVCtr::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  initData();
  // The bar's callback holds the controller weakly, so a button kept by the controller's own views
  // can't keep it alive.
  std::weak_ptr<AllHelpDetailsVCtr> weak = sharedFromThisAs<AllHelpDetailsVCtr>();
  ContentLook::applyBar(*this, kTitle, [weak] {
    if (auto self = weak.lock()) self->butClick();
  });
  view()->setBackgroundColor(ContentLook::sandColor());
  auto table = tableView();
  table->setBounces(false);
  table->setRowHeight(kRowHeight);
  // An empty footer stops the table from drawing separators for blank rows below the last topic.
  table->setTableFooterView(ui::View::create());
  table->setSeparatorInset(ui::EdgeInsets{});
}

// Reads the category key while the view loads, so setType has to be called before that; a later
// change sends no new request.
void AllHelpDetailsVCtr::initData() {
  if (!requestClient_) {
    requestClient_ = NetWorkClient::create();
    requestClient_->setDelegate(sharedFromThisAs<AllHelpDetailsVCtr>());
  }
  requestClient_->requestGetWithParameters(ContentLook::kServicesPath,
                                           {{"OPT", kOpt}, {"id", type_}, {"currPage", "1"}});
}

void AllHelpDetailsVCtr::butClick() {
  // Holds a reference until the method returns, as dismissing may release the last one held
  // elsewhere.
  auto protector = shared_from_this();
  dismissViewControllerAnimatedCompletion(true);
}

void AllHelpDetailsVCtr::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const Json& object) {
  // A refused answer leaves the present rows as they were.
  if (!ServerReply::isSuccess(object)) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(object));
    return;
  }
  data_.clear();
  const std::string url = base::textOf(object, "url");
  for (const auto& item : base::listOf(object, "list")) {
    const auto id = itemIdOf(item);
    // The flag tells a topic whose id really is 0 from one that has none, since both store 0. The
    // path is copied into each topic because the answer gives it once for the whole list.
    data_.push_back({id.value_or(0), id.has_value(), base::textOf(item, "title"), url});
  }
  tableView()->reloadData();
}

void AllHelpDetailsVCtr::networkError() {
  ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
}

int AllHelpDetailsVCtr::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) {
  return static_cast<int>(data_.size());
}

std::shared_ptr<ui::TableViewCell> AllHelpDetailsVCtr::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  auto cell = tableView->dequeueReusableCellWithIdentifier(kReuseIdentifier);
  if (!cell)
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::defaultStyle, kReuseIdentifier);
  cell->setAccessoryType(ui::TableViewCellAccessoryType::disclosureIndicator);
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(data_.size()))
    cell->textLabel()->setText(data_[indexPath.row].title);
  return cell;
}

void AllHelpDetailsVCtr::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                          const ui::IndexPath& indexPath) {
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(data_.size())) return;
  const AllHelpDetailsModel& topic = data_[indexPath.row];
  if (!topic.hasID) return;
  // The id goes straight behind the path: a path ending in "id=" and id 12 give "id=12", which is
  // then made absolute.
  ContentLook::presentPage(*this, kTopicTitle, absoluteServerAddress(topic.url + std::to_string(topic.ID)));
}
