/*
 * Declares the data, the row and the screen for the bids placed on one listing. The controller is
 * both data source and delegate of its table, so rows, cells, heights and the footer are all asked
 * of it. The bids sit in one vector of TheBidRecordsModel, while the current page number is read
 * from a PagedList held beside it. A cell takes one model through setModel and keeps its own copy.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/widgets/PagedList.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"

// One bid of a listing as the records answer ("4003") gives it; the texts are kept exactly as sent.
class TheBidRecordsModel {
 public:
  std::string name;
  // The amount is text, not a number, so comparing or adding amounts needs parsing first: as
  // strings, "900" sorts after "10000".
  std::string investAmount;
  std::string time;
};

// A row of the bid records: the bidder and the time on the left, the amount in red on the right.
class TheBidRecordsCell : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "the";
  static std::shared_ptr<TheBidRecordsCell> cellWithTableView(
      const std::shared_ptr<ui::TableView>& tableView);
  TheBidRecordsCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

  void setModel(const TheBidRecordsModel& model);
  const TheBidRecordsModel& model() const { return model_; }
  const std::shared_ptr<ui::Label>& name() const { return name_; }
  const std::shared_ptr<ui::Label>& time() const { return time_; }
  const std::shared_ptr<ui::Label>& investAmount() const { return investAmount_; }
  // The bidder, the amount in 元 (drawn without a unit), then when.
  std::string defaultAccessibilityLabel() const override;

 private:
  std::shared_ptr<ui::Label> name_;
  std::shared_ptr<ui::Label> time_;
  std::shared_ptr<ui::Label> investAmount_;
  // Held by value, so the reference from model() lasts as long as the cell and does not follow
  // later changes to the controller's vector.
  TheBidRecordsModel model_;
};

// The bid records of one listing, "投标记录", page by page.
class TheBidRecordsViewController : public ui::ViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
 public:
  static constexpr const char* kEmptyList = "暂无投标记录";
  // Differs from kEmptyList in one word, 投资 (investment) against 投标 (bid), so the two do not match
  // where a shown text is compared.
  static constexpr const char* kNullList = "暂无投资记录";
  static constexpr const char* kSystemBusy = "系统繁忙,请稍后再试";

  static std::shared_ptr<TheBidRecordsViewController> create();

  // Only stores the number: calling it starts no request and leaves the rows already held as they
  // are.
  void setID(long id) { id_ = id; }
  long ID() const { return id_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void back();

  // Gives 0 while there is no paged list, so the page can be asked for at any time; pagedList()
  // itself hands out the null pointer.
  long currPage() const { return pagedList_ ? pagedList_->currPage() : 0; }
  // A view of the live vector, not a copy: references to its elements must not be kept across a
  // change that adds or replaces rows.
  const std::vector<TheBidRecordsModel>& modelData() const { return modelData_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ui::Label>& stateLabel() const { return stateLabel_; }
  const std::shared_ptr<PagedList>& pagedList() const { return pagedList_; }
  int network() const { return network_; }

  int numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>& tableView) override;
  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  double tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                          const ui::IndexPath& indexPath) override;
  double tableViewHeightForFooterInSection(const std::shared_ptr<ui::TableView>& tableView,
                                           int section) override;
  std::shared_ptr<ui::View> tableViewViewForFooterInSection(const std::shared_ptr<ui::TableView>& tableView,
                                                            int section) override;

 private:
  bool takePage(const Json& answer, long page);

  // Stays 0 until setID is called, so 0 cannot be told apart from an id that was never set.
  long id_ = 0;
  std::vector<TheBidRecordsModel> modelData_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::Label> stateLabel_;
  std::shared_ptr<PagedList> pagedList_;
  int network_ = 0;
  bool appearedBefore_ = false;
};
