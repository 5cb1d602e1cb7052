/*
 * Turns pages of server records into rows of a table, one kind of record at a time. kindIndex_
 * decides everything that depends on the kind: the code sent, the wording of the rows and what a
 * tap opens. Each load first passes requestData, which fills in the parameters or refuses, and its
 * answer arrives in takePage, which fills rows_ for the table to read. A menu choice changes
 * kindIndex_, empties rows_ and starts over, so rows and kind stay in step. A load refused for
 * want of a login is made up for in viewWillAppear.
 */
#include "invest/LookAllRecordVCtr.h"

#include <iterator>

#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "core/widgets/NoDataView.h"
#include "invest/LookAllRecordCell.h"
#include "invest/RecordMenuScreen.h"
#include "platform/base/RunLoop.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "shell/ScreenFactory.h"

namespace {

// The bound for both index_ and the menu's row, which keeps currentKind() from reading past the
// end of kByKind.
constexpr int kKindCount = static_cast<int>(std::size(RecordKinds::kByKind));

}  // namespace

void LookAllRecordVCtr::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // The code in opt_ decides first. Only when it matches no kind does index_ count, and only
  // within the table: an unknown code with index_ 2 shows kind 2, with index_ -1 it shows kind 0.
  kindIndex_ = RecordKinds::byKindIndexOf(opt_);
  if (kindIndex_ < 0) kindIndex_ = index_ >= 0 && index_ < kKindCount ? static_cast<int>(index_) : 0;
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  view()->setBackgroundColor(ui::Color::whiteColor());
  createTableView();
  createMenu();

  std::weak_ptr<LookAllRecordVCtr> weak = sharedFromThisAs<LookAllRecordVCtr>();
  // The screen owns the list, so the list's callbacks hold the screen weakly; a strong hold would
  // keep both alive for ever. The parameters start empty because requestData sets them before a
  // load.
  pagedList_ = PagedList::create({}, [weak](const Json& answer, long page) {
    auto self = weak.lock();
    return self && self->takePage(answer, page);
  });
  pagedList_->setLoadGate([weak] {
    auto self = weak.lock();
    return self && self->requestData();
  });
  // Attached last, so that the table, the page handler and the gate are all in place before the
  // list can load.
  pagedList_->attachToScrollView(tableView_);
}

void LookAllRecordVCtr::createTableView() {
  tableView_ = RecordMenuScreen::addTable(*view(), LookAllRecordCell::kRowHeight);
  auto self = sharedFromThisAs<LookAllRecordVCtr>();
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
}

void LookAllRecordVCtr::createMenu() {
  std::vector<std::string> titles(std::begin(RecordKinds::kByKindTitles),
                                  std::end(RecordKinds::kByKindTitles));
  auto bar = RecordMenuScreen::addMenuBar(*view(), titles, static_cast<int>(index_));
  menu_ = bar.menu;
  auto self = sharedFromThisAs<LookAllRecordVCtr>();
  menu_->setDelegate(self);
  bar.backButton->addTarget(self, &LookAllRecordVCtr::back, ui::ControlEvents::touchUpInside);
}

void LookAllRecordVCtr::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Back from the login offered for want of a user: the records of the user now logged in.
  if (awaitingLogin_ && !ZHttpService::isNotLogin()) {
    // Cleared before loading, so that requestData can offer the login again if the user is logged
    // out once more.
    awaitingLogin_ = false;
    startLoading();
  }
}

void LookAllRecordVCtr::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // The list is made in viewDidLoad and may not exist yet, hence the test.
  if (pagedList_) pagedList_->cancel();
}

void LookAllRecordVCtr::back() {
  dismissViewControllerAnimatedCompletion(true, {});
}

bool LookAllRecordVCtr::requestData() {
  if (ZHttpService::isNotLogin()) {
    ui::MessageHUD::showErrorWithStatus(kPleaseLogIn);
    // One login screen per wait: refreshing again without a user repeats the message but presents
    // no second login.
    if (!awaitingLogin_) {
      awaitingLogin_ = true;
      // Offered once the current step (the screen's own opening, maybe) is over.
      std::weak_ptr<LookAllRecordVCtr> weak = sharedFromThisAs<LookAllRecordVCtr>();
      // The screen may be closed before the posted step runs, so it is held weakly here too.
      base::RunLoop::main().post([weak] {
        if (auto self = weak.lock())
          self->presentInNavigation(ScreenFactory::make(ScreenFactory::Screen::login));
      });
    }
    return false;
  }
  // Set anew at each load, so a request carries the kind chosen and the user logged in at that
  // moment, even after a menu choice or another login.
  pagedList_->setParameters({{"OPT", currentKind().opt}, {"id", UserInfoHolder::userInfo()->userId()}});
  return true;
}

void LookAllRecordVCtr::startLoading() {
  // A load of the previous kind may still be running: it is dropped, and its answer with it.
  pagedList_->startOver();
}

bool LookAllRecordVCtr::takePage(const Json& answer, long page) {
  // Page 1 replaces the rows and later pages append: 10 items and then 4 make 14 rows, and a
  // refresh that brings 3 leaves 3. Items are worded for the current kind on arrival, which is why
  // a change of kind has to drop the load before it.
  if (page == 1) rows_.clear();
  for (const auto& item : base::listOf(answer, "list"))
    rows_.push_back(recordRowFromItem(currentKind(), item));
  // The header doubles as the notice for an empty list; a blank view takes its place as soon as
  // there are rows. The cast gives both branches the same pointer type.
  tableView_->setTableHeaderView(rows_.empty() ? std::static_pointer_cast<ui::View>(NoDataView::defaultView())
                                               : ui::View::create());
  tableView_->reloadData();
  return true;
}

void LookAllRecordVCtr::PullDownMenuDidSelectRowAtColumnRow(const std::shared_ptr<PDQPullDownMenu>&, int,
                                                            int row) {
  // kindIndex_ is used as an array index without further checks, so a row outside the table is
  // refused here.
  if (row < 0 || row >= kKindCount) return;
  kindIndex_ = row;
  // Emptied at once, not when the answer comes: until then the old rows would be drawn and opened
  // by the rules of the new kind.
  rows_.clear();
  tableView_->reloadData();
  startLoading();
}

int LookAllRecordVCtr::numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>&) {
  return 1;
}

int LookAllRecordVCtr::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) {
  return static_cast<int>(rows_.size());
}

std::shared_ptr<ui::TableViewCell> LookAllRecordVCtr::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  const RecordKind& kind = currentKind();
  auto cell = LookAllRecordCell::cellWithTableView(tableView, kind.reuseIdentifier);
  // An index beyond rows_ gets a cell with nothing written into it instead of a read past the end.
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(rows_.size()))
    fillRecordCell(kind, rows_[indexPath.row], *cell);
  return cell;
}

// A claim opens its transfer, and a record of another shape than repaying opens its product. A
// repaying one goes by status: 0 with a transfer on offer asks which of the two, 0 without one, 1
// and -1 open the product, and another value, such as 2, opens nothing.
void LookAllRecordVCtr::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                         const ui::IndexPath& indexPath) {
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(rows_.size())) return;
  const RecordRow& row = rows_[indexPath.row];
  const RecordKind& kind = currentKind();
  if (kind.isClaim()) {
    const long id = row.rowIdValue();
    if (id != 0)
      presentInNavigation(ScreenFactory::make(ScreenFactory::Screen::olderTransferDetail, Json{{"id", id}}));
    return;
  }
  if (kind.shape != RecordKind::Shape::repaying) {
    openFinancialDetail(row.rowIdValue());
    return;
  }
  const long status = row.model.status;
  if (status == 0 && row.offersTransfer()) {
    // The sheet answers later, when a load may have replaced rows_, so the ids of the tapped row
    // are kept rather than its index.
    sheetBidId_ = row.rowIdValue();
    sheetInvestId_ = row.investIdValue();
    auto sheet = ui::ActionSheet::create("", sharedFromThisAs<LookAllRecordVCtr>());
    sheet->setActionSheetStyle(ui::ActionSheetStyle::blackTranslucent);
    // The order of these calls gives the button indexes that actionSheetClickedButtonAtIndex
    // tests: 0 for the transfer, 1 for the product.
    sheet->addButtonWithTitle("债权转让");
    sheet->addButtonWithTitle("标详情");
    sheet->setDestructiveButtonIndex(sheet->addButtonWithTitle("取消"));
    sheet->showInView(view());
  } else if (status == 0 || status == 1 || status == -1) {
    openFinancialDetail(row.rowIdValue());
  }
}

// The cancel button comes third, matches neither branch and so does nothing.
void LookAllRecordVCtr::actionSheetClickedButtonAtIndex(ui::ActionSheet&, int buttonIndex) {
  if (buttonIndex == 0) {
    // A row without its investment id cannot be offered: no form opens for a made-up one.
    if (sheetInvestId_ != 0)
      presentInNavigation(
          ScreenFactory::make(ScreenFactory::Screen::claimTransferForm, Json{{"id", sheetInvestId_}}));
  } else if (buttonIndex == 1) {
    openFinancialDetail(sheetBidId_);
  }
}

void LookAllRecordVCtr::openFinancialDetail(long bidId) {
  // An id of 0 stands for no id, and nothing opens.
  if (bidId == 0) return;
  presentInNavigation(ScreenFactory::make(ScreenFactory::Screen::pushedFinancialDetail, Json{{"id", bidId}}));
}

void LookAllRecordVCtr::presentInNavigation(const std::shared_ptr<ui::ViewController>& screen) {
  if (!screen) return;
  presentViewControllerAnimatedCompletion(ui::NavigationController::initWithRootViewController(screen), true);
}
