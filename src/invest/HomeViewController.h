/*
 * Declares a page that acts as its own table source, banner and strip delegate, request delegate
 * and reader delegate, so the callbacks all meet in one object and share its members. The request
 * callbacks write the lists; the table and banner callbacks read them. Since the page hands itself
 * out as a shared pointer, it has to be owned by one before its view loads.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "core/widgets/JLAdPageView.h"
#include "core/widgets/KLVInfiniteScrollView.h"
#include "invest/FinancialCellModel.h"
#include "platform/base/NotificationCenter.h"
#include "platform/services/QRCodeReaderViewController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/TableView.h"

// The home tab: banners, the totals strip and the featured products in one table, all from one home
// data answer ("6002"). Reloads on pull-down and on "tokenUpdate". A banner opens its page, a product
// its detail; the scan entry opens the QR reader.
class HomeViewController : public ui::ViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public JLAdPageViewDelegate,
                           public HTTPClientDelegate,
                           public KLVInfiniteScrollViewDelegate,
                           public services::QRCodeReaderDelegate {
 public:
  // The wait between laying the cover over the page and pushing the product's detail.
  static constexpr double kDetailDelay = 0.3;

  HomeViewController() = default;
  ~HomeViewController() override;
  // The way to make a page: self() needs an object already held by a shared pointer, which a plain
  // local instance would not be.
  static std::shared_ptr<HomeViewController> create() { return make<HomeViewController>(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void initNav();
  // Builds the header and registers the cell class, and has to run before initView, whose refresh
  // starts the first load.
  void setView();
  void initView();
  void initData();
  // Entry for the token notification; headerRereshing is the one for the pull-down. Both send the
  // same request through the same client.
  void loadData() { initData(); }
  void headerRereshing() { initData(); }
  void hiddenRefreshView();
  void initDollarScrollViewWithTitleArray(const std::vector<std::string>& titles);
  // The scan entry; no control of the page is wired to it.
  void clikeRedEnvelope();

  // Creates the table on the first call and adds it to the view, so it is more than a getter.
  std::shared_ptr<ui::TableView> tableView();
  const std::shared_ptr<NetWorkClient>& requestClient() const { return requestClient_; }
  const std::shared_ptr<JLAdPageView>& adScrollView() const { return adScrollView_; }
  const std::shared_ptr<KLVInfiniteScrollView>& dollarScrollView() const { return dollarScrollView_; }
  const std::vector<FinancialCellModel>& arrayData() const { return arrayData_; }
  const std::vector<std::string>& imageArray() const { return imageArray_; }
  const std::vector<std::string>& urlArray() const { return urlArray_; }
  const Json& data() const { return data_; }
  int network() const { return network_; }
  const std::shared_ptr<ui::View>& backView() const { return backView_; }
  // Creates the reader on the first call; every page gets the same instance.
  static std::shared_ptr<services::QRCodeReaderViewController> sharedReader();

  // Table.
  int numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>& tableView) override;
  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  double tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                          const ui::IndexPath& indexPath) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(const std::shared_ptr<ui::TableView>& tableView,
                                                            int section) override;
  void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                        const ui::IndexPath& indexPath) override;

  // Banners.
  void didSelectPageViewWithNumber(int number) override;

  // Answers.
  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  // Ends the refreshing like the other two outcomes, and leaves the lists and the shown content as
  // they were.
  void networkError() override;

  // The reader screen.
  void readerDidScanResult(services::QRCodeReaderViewController& reader, const std::string& result) override;
  void readerDidCancel(services::QRCodeReaderViewController& reader) override;

 private:
  // Used for delegates, targets and weak captures. It must not be called from the constructor or
  // destructor, where no shared owner exists.
  std::shared_ptr<HomeViewController> self() { return sharedFromThisAs<HomeViewController>(); }
  void showDetailView(const std::shared_ptr<ui::ViewController>& detail);
  void presentReader();

  std::shared_ptr<ui::TableView> tableView_;
  // Null until the first load, hence the checks before each cancel.
  std::shared_ptr<NetWorkClient> requestClient_;
  std::shared_ptr<JLAdPageView> adScrollView_;
  std::shared_ptr<KLVInfiniteScrollView> dollarScrollView_;
  std::shared_ptr<ui::View> tableHeader_;
  // The whole last answer, an empty object until one arrives; the totals and the models are read
  // from it.
  Json data_ = Json::object();
  // One model per table row, in the answer's order.
  std::vector<FinancialCellModel> arrayData_;
  // Parallel to urlArray_: entry n of both belongs to banner n, and an empty string keeps the
  // place of a banner without picture or link.
  std::vector<std::string> imageArray_;
  std::vector<std::string> urlArray_;
  // Timeouts since the page last appeared; the alert shows when it reaches 1.
  int network_ = 0;
  // White cover, created on the first appearance, added on a product tap and removed when the page
  // appears again.
  std::shared_ptr<ui::View> backView_;
  base::Observer tokenObserver_;
};
