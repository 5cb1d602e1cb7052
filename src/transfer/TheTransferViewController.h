/*
 * Declares a screen that is its own request delegate, table data source and table delegate, so
 * answers, rows and taps all meet in one object. The caller creates it, gives it the claim's id
 * and then shows it; loading the view sends the request. The model, table, headers and bar stay
 * empty until a good answer arrives, and each later one replaces them.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/TableView.h"
#include "transfer/AuctionPurchase.h"
#include "transfer/TheTransferDetailModel.h"

// Forward declarations are enough here because the headers are held only through shared pointers;
// the source file includes the full types.
class TheTransfer;
class TheTransferView;

// The older detail of a claim offered for transfer ("5002"), presented in a stack of its own: the
// picture and detail headers with the auction countdown, the rows "标详情" and "投标记录" of the loan,
// and the purchase bar. The auction page closes the whole stack after its result.
class TheTransferViewController : public ui::ViewController,
                                  public HTTPClientDelegate,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "cellID";
  static constexpr const char* kBuy = "立即抢拍";
  static constexpr const char* kLoading = "加载中...";

  // The screen must be owned by a shared pointer, since it passes shared references to itself to
  // the request, the table and the buttons.
  static std::shared_ptr<TheTransferViewController> create();
  ~TheTransferViewController() override;

  // Does not reload anything: a new id takes effect with the next initData().
  void setID(long id) { id_ = id; }
  long ID() const { return id_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void back();
  void initData();
  void headerRereshing();
  // The tap on the purchase bar; does nothing while the button is missing or disabled.
  void ImmediateInvestment();

  const std::optional<TheTransferDetailModel>& model() const { return model_; }
  const std::vector<std::string>& data() const { return data_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<TheTransfer>& header() const { return header_; }
  const std::shared_ptr<TheTransferView>& headerDetail() const { return headerDetail_; }
  const std::shared_ptr<ui::Button>& investmentButton() const { return investmentButton_; }
  // The number of time-outs since the screen last began to appear.
  int network() const { return network_; }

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
  void createTableViewHeader();
  void createTableView();
  void createInvestmentView();
  // Needs the button and the model, and returns quietly while either is missing.
  void updatePurchaseState();
  // Opens the auction page without asking for a login, so callers must have settled that first.
  void withdrawBtn();

  long id_ = 0;
  // Filled when a request is sent; the destructor and viewWillDisappear() cancel through it.
  std::shared_ptr<NetWorkClient> requestClient_;
  // Empty until the first successful answer; a failed refresh keeps the previous claim.
  std::optional<TheTransferDetailModel> model_;
  // The row titles, whose positions decide which screen a tap opens.
  std::vector<std::string> data_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::View> view1_;
  std::shared_ptr<TheTransfer> header_;
  // Also asked for hasEnded() when the state of the purchase button is worked out, so it must
  // belong to the same answer as model_.
  std::shared_ptr<TheTransferView> headerDetail_;
  std::shared_ptr<ui::View> investmentView_;
  std::shared_ptr<ui::Button> investmentButton_;
  int network_ = 0;
  // Remembers across the login screen that a purchase is waiting, so it has to live as long as the
  // screen.
  AuctionPurchase purchase_;
};
