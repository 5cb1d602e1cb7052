#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/TableView.h"
#include "transfer/AuctionPurchase.h"

class AssignmentModel;
class CreditorTopView;

// The detail of one claim offered for transfer ("5002"): the top panel with the countdown to the end of
// the transfer, three rows that open the loan's information tabs, and, once the claim has loaded, the
// purchase bar whose "立即抢拍" leads, behind the login, to the server's auction page.
class CreditorViewController : public ui::ViewController,
                               public HTTPClientDelegate,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "Cell";
  static constexpr const char* kBuy = "立即抢拍";
  static constexpr double kBarDelay = 0.3;
  static constexpr double kPanelHeight = 305;

  static std::shared_ptr<CreditorViewController> create();
  // A screen gone for good leaves no request running.
  ~CreditorViewController() override;

  void setID(long id) { id_ = id; }
  long ID() const { return id_; }
  // The loan as the opener knows it; the rows take the loan from the answer instead.
  void setBorrowID(const Json& borrowID) { borrowID_ = borrowID; }
  const Json& borrowID() const { return borrowID_; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  void back();
  void getData();
  void ImmediateInvestment();

  const std::shared_ptr<AssignmentModel>& model() const { return model_; }
  const std::shared_ptr<CreditorTopView>& topView() const { return topView_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ui::Button>& investmentButton() const { return investmentButton_; }
  bool isLoaded() const { return loaded_; }

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  double tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                          const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                        const ui::IndexPath& indexPath) override;

 private:
  void initNVC();
  void createUI();
  void createTableView();
  void createInvestmentView();
  void createInvestmentViewInternal();
  void updatePurchaseState();
  void withdrawBtn();

  long id_ = 0;
  Json borrowID_;
  bool loaded_ = false;
  std::shared_ptr<NetWorkClient> requestClient_;
  std::shared_ptr<AssignmentModel> model_;
  std::shared_ptr<CreditorTopView> topView_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::View> investmentBar_;
  std::shared_ptr<ui::Button> investmentButton_;
  base::Timer barTimer_;
  AuctionPurchase purchase_;
};
