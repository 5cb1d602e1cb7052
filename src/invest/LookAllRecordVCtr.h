#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/widgets/PDQPullDownMenu.h"
#include "core/widgets/PagedList.h"
#include "invest/RecordKind.h"
#include "invest/RecordMenuScreen.h"
#include "platform/ui/controllers/ActionSheet.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/TableView.h"

// The logged-in user's records of one kind at a time, chosen in a pull-down menu over a red bar: all
// investments, awaiting loan, repaying, repaid, claims offered and claims bought. Rows open the product,
// the transfer or, for a repaying claim that may be offered, a choice of the two, each shown modally in
// a navigation controller of its own. Opened modally with the kind code and its menu row.
class LookAllRecordVCtr : public ui::ViewController,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate,
                          public PDQPullDownMenuDelegate,
                          public ui::ActionSheetDelegate {
 public:
  static constexpr const char* kPleaseLogIn = "请登录!";
  static constexpr double kBarHeight = RecordMenuScreen::kBarHeight;

  static std::shared_ptr<LookAllRecordVCtr> create() { return make<LookAllRecordVCtr>(); }

  void setOPT(std::string opt) { opt_ = std::move(opt); }
  const std::string& OPT() const { return opt_; }
  void setIndex(long index) { index_ = index; }
  long index() const { return index_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void back();

  // The kind shown now, and its menu row.
  const RecordKind& currentKind() const { return RecordKinds::kByKind[kindIndex_]; }
  int kindIndex() const { return kindIndex_; }
  const std::vector<RecordRow>& rows() const { return rows_; }
  long currPage() const { return pagedList_ ? pagedList_->currPage() : 0; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<PDQPullDownMenu>& menu() const { return menu_; }
  const std::shared_ptr<PagedList>& pagedList() const { return pagedList_; }

  void PullDownMenuDidSelectRowAtColumnRow(const std::shared_ptr<PDQPullDownMenu>& menu, int column,
                                           int row) override;
  void actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;

  int numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>& tableView) override;
  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                        const ui::IndexPath& indexPath) override;

 private:
  void createTableView();
  void createMenu();
  // Asked before every load: without a logged-in user nothing is sent and the login screen is offered.
  bool requestData();
  bool takePage(const Json& answer, long page);
  void startLoading();
  void presentInNavigation(const std::shared_ptr<ui::ViewController>& screen);
  void openFinancialDetail(long bidId);

  std::string opt_;
  long index_ = 0;
  int kindIndex_ = 0;
  std::vector<RecordRow> rows_;
  long sheetBidId_ = 0;
  long sheetInvestId_ = 0;
  bool awaitingLogin_ = false;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<PDQPullDownMenu> menu_;
  std::shared_ptr<PagedList> pagedList_;
};
