#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"

class BorrowIDModel;

// A row of the investment records: the investor's name and the time on the left, the amount on the
// right, each exactly as the server wrote it, over a line of its own.
class CReditorTableViewCell : public ui::TableViewCell {
 public:
  CReditorTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
  void layoutSubviews() override;
  // The bidder, the amount in 元 (drawn without a unit), then when.
  std::string defaultAccessibilityLabel() const override;
  void setModel(const BorrowIDModel& model);
  const std::shared_ptr<ui::Label>& nameLable() const { return nameLable_; }
  const std::shared_ptr<ui::Label>& timeLable() const { return timeLable_; }
  const std::shared_ptr<ui::Label>& investLable() const { return investLable_; }
  const std::shared_ptr<ui::Label>& lowLable() const { return lowLable_; }

 private:
  std::shared_ptr<ui::Label> nameLable_;
  std::shared_ptr<ui::Label> timeLable_;
  std::shared_ptr<ui::Label> investLable_;
  std::shared_ptr<ui::Label> lowLable_;
};

// The investment-records tab: the one unpaged list of its host's records answer.
class FinancialThreeViewController : public ui::ViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "cell";
  static constexpr double kRowHeight = 64;

  void viewDidLoad() override;
  void setArray(const Json& array);

  const std::vector<std::shared_ptr<BorrowIDModel>>& dataArray() const { return dataArray_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  double tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                          const ui::IndexPath& indexPath) override;

 private:
  void creatTableView();

  std::vector<std::shared_ptr<BorrowIDModel>> dataArray_;
  std::shared_ptr<ui::TableView> tableView_;
};
