/*
 * Declares a table screen that is also the delegate of its own request, so the answer arrives in
 * the same object that serves the rows. The public getters expose the model and both arrays for
 * reading; only the screen's own methods change them.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/CreditLevel.h"
#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/ui/controllers/TableViewController.h"

// The credit points "信用积分" ("112"): the score, the four kinds of points earned and the points
// deducted for overdue bills, in three sections that appear with the answer.
class CreditGradeVCtr : public ui::TableViewController, public HTTPClientDelegate {
 public:
  static constexpr const char* kTitle = "信用积分";
  static constexpr const char* kOpt = "112";
  static constexpr const char* kLoadingText = "加载中...";

  // The screen must be owned by a shared pointer, since its methods take shared and weak pointers
  // to it.
  static std::shared_ptr<CreditGradeVCtr> create();

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  // Without a login it shows a message and sends nothing; otherwise the outcome arrives later in
  // the delegate methods below.
  void requestData();
  void butClick();

  // Null until the first successful answer; each further one replaces the object.
  const std::shared_ptr<CreditLevel>& creditLevelModel() const { return creditLevelModel_; }
  const std::vector<std::vector<std::string>>& dataArray() const { return dataArray_; }
  const std::vector<std::vector<std::string>>& textArray() const { return textArray_; }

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

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

 private:
  // Also fills textArray_, so it has to run before an answer's rows are drawn.
  void initNavigationBar();

  // Kept in the screen and handed to InvestCommon::send with each request.
  std::shared_ptr<NetWorkClient> requestClient_;
  std::shared_ptr<CreditLevel> creditLevelModel_;
  // Values by section and row, empty until a successful answer; the table's counts come from here.
  std::vector<std::vector<std::string>> dataArray_;
  // Captions at the same section and row as their values, set once when the view loads.
  std::vector<std::vector<std::string>> textArray_;
};
