/*
 * Declares a screen that is its own network delegate, table data source and table delegate, so
 * answers, rows and taps all meet in one object. A caller creates it, gives it an id with setID
 * and shows it; the appearance starts the request, and the success callback fills the model and
 * builds the views. Until then the accessors for the model, the table, the panels and the invest
 * button return null. The calculator overlay is the one piece of state held per class and not per
 * screen.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "invest/ShareOffer.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/GestureRecognizer.h"
#include "platform/ui/views/NavigationItem.h"
#include "platform/ui/views/TableView.h"

// Names are enough here because the members are shared_ptr, which accept an incomplete type. Code
// that uses the objects must include their headers, as the .cpp does.
class FinancialDetailModel;
class FinancialDetailView;
class FinancialHeaderView;
class calculateView;

// The product detail that push messages and the older lists open in a stack of their own ("4004"): the
// rate and term over the amount open and the bidding countdown, the rows "标详情" and "投标记录", the bar
// with the calculator and the invest button, and the share action.
class FinancialDetailViewController : public ui::ViewController,
                                      public HTTPClientDelegate,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
 public:
  // Reuse identifier for both rows, which differ only in their title.
  static constexpr const char* kCellIdentifier = "cellID";
  static constexpr const char* kLoading = "加载中...";
  static constexpr const char* kInvest = "立即投资";
  static constexpr const char* kShareTitle = "青岚贷理财";
  // Ends in "bidId=" because the product id is appended directly to it.
  static constexpr const char* kSharePath = "/front/invest/invest?bidId=";
  // These two repeat the ShareOffer texts, so they stay equal to what the share step itself uses.
  static constexpr const char* kNoShareTitle = ShareOffer::kNoShareTitle;
  static constexpr const char* kNoShareMessage = ShareOffer::kNoShareMessage;

  // Use this and not a bare constructor: the screen passes shared pointers to itself as delegate
  // and target, so a shared_ptr must own it.
  static std::shared_ptr<FinancialDetailViewController> create();
  // A screen gone for good leaves no request running.
  ~FinancialDetailViewController() override;

  // Only stores the id. Setting it on a visible screen changes nothing until the next initData,
  // though the row screens, the share address and the invest action use the new id at once.
  void setID(long id) { id_ = id; }
  long ID() const { return id_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void back();
  void initData();
  // Target of the pull to refresh; sends the same request as an appearance does.
  void headerRereshing();
  void Calculator();
  // Closes the calculator, whether the call comes from the tap recognizer or from the calculator's
  // own callback.
  void tap();
  void ImmediateInvestment();
  // Does nothing before the product has loaded, although the share item is in the bar from the
  // first appearance.
  void fengXiang();

  // The text offered with the product.
  static std::string shareText(const std::string& aprStr);

  // Replaced as a whole by each successful answer, so a pointer taken earlier keeps the old
  // values. The table, both panels and the invest button are likewise new objects after each
  // answer.
  const std::shared_ptr<FinancialDetailModel>& model() const { return model_; }
  const std::vector<std::string>& data() const { return data_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<FinancialHeaderView>& header() const { return header_; }
  const std::shared_ptr<FinancialDetailView>& headerDetail() const { return headerDetail_; }
  const std::shared_ptr<calculateView>& calculate() const { return calculate_; }
  const std::shared_ptr<ui::Button>& investmentButton() const { return investmentButton_; }
  const std::shared_ptr<ui::BarButtonItem>& shareItem() const { return shareItem_; }
  // Time-outs since the last appearance, not requests or failures in general.
  int network() const { return network_; }
  // The calculator's overlay window while it is open, shared by every screen of this kind.
  static std::shared_ptr<ui::Window> overlayWindow();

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
  double tableViewHeightForHeaderInSection(const std::shared_ptr<ui::TableView>& tableView,
                                           int section) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(const std::shared_ptr<ui::TableView>& tableView,
                                                            int section) override;
  void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                        const ui::IndexPath& indexPath) override;

 private:
  void initNVC();
  void hiddenRefreshView();
  void createTableView();
  // Calls createTableView itself and needs model_ set; so does createInvestmentView, which has to
  // run again for each answer.
  void createTableViewHeader();
  void createInvestmentView();

  long id_ = 0;
  std::shared_ptr<FinancialDetailModel> model_;
  // Passed to each send and kept so that leaving or destroying the screen can cancel what is
  // running.
  std::shared_ptr<NetWorkClient> requestClient_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::View> view1_;
  std::shared_ptr<FinancialHeaderView> header_;
  std::shared_ptr<FinancialDetailView> headerDetail_;
  // Row titles, filled in viewDidLoad and thus before any table exists to ask for them.
  std::vector<std::string> data_;
  // This screen's own calculator. It is handed over together with the shared overlay when closing,
  // since that window may belong to another screen.
  std::shared_ptr<calculateView> calculate_;
  std::shared_ptr<ui::TapGestureRecognizer> GestureRecognizerT_;
  std::shared_ptr<ui::View> investmentView_;
  std::shared_ptr<ui::Button> investmentButton_;
  std::shared_ptr<ui::BarButtonItem> shareItem_;
  int network_ = 0;
};
