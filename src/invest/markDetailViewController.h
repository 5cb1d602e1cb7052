/*
 * Declares a screen controller that is at once the network client's delegate and the table's data
 * source and delegate. The owner sets the loan's id before showing it. The answers arrive through
 * the HTTP callbacks and are stored in the model members, from which the table callbacks then
 * read. The accessors show this state without letting a caller replace it, and the tab changes
 * only through the button, swipe and scroll handlers.
 */
#pragma once

#include <memory>
#include <vector>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "invest/RiskControlCell.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/GestureRecognizer.h"
#include "platform/ui/views/TableView.h"

// Declared only, which is enough for a shared_ptr member; the source file includes both types in
// full.
class markDetailHerderView;
class markDetailModel;

// What the platform tells about the loan behind a product ("4002"): the borrower in the table's
// header, and two tabs, "借款" (the loan description) and "风控" (the risk-control measures), switched by
// their buttons, by a sideways swipe, or by pulling the description up beyond its end.
class markDetailViewController : public ui::ViewController,
                                 public HTTPClientDelegate,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
 public:
  static constexpr const char* kLoading = "加载中...";
  // Used as both the accessibility identifier and the accessibility label of the tab's button, so
  // a change of text also changes how the button is looked up.
  static constexpr const char* kLoanTab = "借款";
  static constexpr const char* kRiskTab = "风控";

  static std::shared_ptr<markDetailViewController> create();
  ~markDetailViewController() override;

  // Only stores the number; a request already sent is not repeated, and the next initData uses the
  // new value.
  void setID(long id) { id_ = id; }
  long ID() const { return id_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void back();
  void initData();
  void headerRereshing();
  void clike(ui::Button& sender);
  void handleSwipes(unsigned direction);

  // The current tab: 0 for the loan description, 1 for the risk measures.
  long count() const { return count_; }
  // Time-outs since the last appearance; other errors are not counted.
  int network() const { return network_; }
  const std::shared_ptr<ui::Button>& button() const { return button_; }
  const std::shared_ptr<ui::Button>& button1() const { return button1_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  // Null until the first successful answer, and a different object after each later one.
  const std::shared_ptr<markDetailHerderView>& herder() const { return herder_; }
  const std::vector<std::shared_ptr<markDetailModel>>& modelData() const { return modelData_; }
  const std::vector<RiskControlModel>& riskData() const { return riskData_; }

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

  int numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>& tableView) override;
  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  double tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                          const ui::IndexPath& indexPath) override;
  double tableViewHeightForHeaderInSection(const std::shared_ptr<ui::TableView>& tableView,
                                           int section) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(const std::shared_ptr<ui::TableView>& tableView,
                                                            int section) override;
  void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                        const ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(const std::shared_ptr<ui::ScrollView>& scrollView) override;

 private:
  void initNVC();
  void initView();
  void initButton();
  void createTableView();
  void createTableViewHeader();
  void hiddenRefreshView();
  // Used by the buttons and the swipes. It keeps count_, the selected state of the buttons and the
  // rows in step, and needs both the table and the buttons to exist.
  void showTab(long tab);

  long id_ = 0;
  long count_ = 0;
  int network_ = 0;
  // Handed to InvestCommon::send with each request, and kept so that disappearing or destruction
  // can cancel it.
  std::shared_ptr<NetWorkClient> requestClient_;
  std::shared_ptr<ui::Button> button_;
  std::shared_ptr<ui::Button> button1_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::SwipeGestureRecognizer> GestureRecognizerL_;
  std::shared_ptr<ui::SwipeGestureRecognizer> GestureRecognizerR_;
  // The container most recently returned as the section header.
  std::shared_ptr<ui::View> SectionHeader_;
  std::shared_ptr<markDetailHerderView> herder_;
  std::shared_ptr<ui::View> view1_;
  // The borrower's fields from the last successful answer. The entries of modelData_ are of the
  // same class but use only their type and one text.
  std::shared_ptr<markDetailModel> model_;
  std::vector<std::shared_ptr<markDetailModel>> modelData_;
  // Held by value, unlike modelData_, and replaced along with it on each successful answer.
  std::vector<RiskControlModel> riskData_;
};
