#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/IntegralDetail.h"
#include "core/widgets/PagedList.h"
#include "platform/ui/controllers/TableViewController.h"
#include "platform/ui/views/Label.h"

// The audit items of the credit points, page by page ("2007"), under a header with the user's credit
// total. The rows are the items of the answers, shown as they arrive.
class CheckBiodataVCtr : public ui::TableViewController {
 public:
  static constexpr const char* kOpt = "2007";
  static constexpr const char* kHeaderCaption = "我的信用积分";
  static constexpr double kRowHeight = 60;
  static constexpr double kHeaderHeight = 60;

  static std::shared_ptr<CheckBiodataVCtr> create();

  void setTitleName(const std::string& titleName) { titleName_ = titleName; }
  const std::string& titleName() const { return titleName_; }
  // A request code the list keeps for the kind of points it details; the items come with "2007".
  void setOPT(const std::string& opt) { OPT_ = opt; }
  const std::string& OPT() const { return OPT_; }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void headerRereshing();
  void footerRereshing();
  void butClick();

  const std::vector<IntegralDetail>& dataArrays() const { return dataArrays_; }
  long currPage() const { return requestClient_ ? requestClient_->currPage() : 0; }
  const std::shared_ptr<PagedList>& requestClient() const { return requestClient_; }
  const std::shared_ptr<ui::Label>& totalLabel() const { return totalLabel_; }

  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  double tableViewHeightForHeaderInSection(const std::shared_ptr<ui::TableView>& tableView,
                                           int section) override;

 private:
  void initHeader();
  bool takePage(const Json& answer, long page);

  std::string titleName_;
  std::string OPT_;
  std::shared_ptr<PagedList> requestClient_;
  std::vector<IntegralDetail> dataArrays_;
  std::shared_ptr<ui::Label> totalLabel_;
};
