/*
 * Declares a screen that is its own network delegate, table data source and table delegate, so
 * answers, rows and taps all arrive at one object. A caller makes it with create(), gives it the
 * product with setID() and only then lets its view load, since loading sends the request. The view
 * parts are made in steps, and their getters return null until the step that makes them: the
 * model, panel and table on loading, the invest button after a successful answer.
 */
#pragma once

#include <memory>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/GestureRecognizer.h"
#include "platform/ui/views/TableView.h"

// Held here only through shared pointers, so declarations are enough; the .cpp includes the full
// types.
class FinancialModel;
class FinancialTopView;
class calculateView;

// The detail of one product: the top panel with its countdown, three rows that open the information
// tabs, and, once the product has loaded, a bar with the income calculator and the invest button.
class FinancialDetailsViewController : public ui::ViewController,
                                       public HTTPClientDelegate,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
 public:
  // Used both to set up the table and to fetch its rows, so the two cannot drift apart.
  static constexpr const char* kCellIdentifier = "Cell";
  // Wait between a successful answer and the building of the bottom bar.
  static constexpr double kBarDelay = 0.3;

  // The screen hands out shared pointers to itself, so it must be owned by one; a stack object
  // would not work.
  static std::shared_ptr<FinancialDetailsViewController> create();
  // A screen gone for good leaves no request running.
  ~FinancialDetailsViewController() override;

  // A later change does not repeat the request, but the invest button and the rows would already
  // use the new id.
  void setID(long id) { id_ = id; }
  long ID() const { return id_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void back();
  void getData();
  void Calculator();
  void tap();
  void ImmediateInvestment();

  const std::shared_ptr<FinancialModel>& model() const { return model_; }
  const std::shared_ptr<FinancialTopView>& topView() const { return topView_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<calculateView>& calculate() const { return calculate_; }
  const std::shared_ptr<ui::Button>& investmentButton() const { return investmentButton_; }
  const std::shared_ptr<NetWorkClient>& requestClient() const { return requestClient_; }
  // The calculator's overlay window while it is open, shared by every detail screen.
  static std::shared_ptr<ui::Window> overlayWindow();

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

  long id_ = 0;
  // Made once on loading and refilled by each successful answer; the calculator is given this same
  // object.
  std::shared_ptr<FinancialModel> model_;
  std::shared_ptr<FinancialTopView> topView_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<NetWorkClient> requestClient_;
  std::shared_ptr<calculateView> calculate_;
  std::shared_ptr<ui::TapGestureRecognizer> GestureRecognizerT_;
  std::shared_ptr<ui::Button> investmentButton_;
  // Kept so that a rebuild can remove the previous bar.
  std::shared_ptr<ui::View> investmentBar_;
  base::Timer barTimer_;
};
