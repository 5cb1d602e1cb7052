/*
 * Keeps the state of a tabbed screen from its creation until the answers that fill it have come.
 * The opener sets the id and the starting tab, and loading the view sends the first request. The
 * buttons, line, scroll view and pages are null until the information answer builds them, so users
 * of the accessors have to allow for null before that.
 */
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/base/Json.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ScrollView.h"

// Forward declarations are enough because these types are held only through shared pointers here.
class FinancialModel;
class FinancialOtherViewController;
class FinancialFirstViewController;
class FinancialTwoViewController;
class FinancialThreeViewController;

// Everything published about one listing, in three tabs: the project (a company or a personal
// borrower), the risk-control measures and the investment records. The loan information ("4002") builds
// the pages; the records ("4003") follow it. Both go through one client and are told apart by content.
class FinancialAllViewController : public ui::ViewController,
                                   public HTTPClientDelegate,
                                   public ui::ScrollViewDelegate {
 public:
  // A tab's button carries this plus its index, so 101 is the middle tab; subtracting it turns a
  // tapped button back into an index.
  static constexpr int kFirstTabTag = 100;

  static std::shared_ptr<FinancialAllViewController> create();
  // A screen gone for good leaves no request running.
  ~FinancialAllViewController() override;

  // Index of the tab shown first, 0 to 2. It is read while the tabs are built; later taps and
  // swipes do not change it.
  void setCont(long cont) { cont_ = cont; }
  long cont() const { return cont_; }
  void setID(long id) { id_ = id; }
  long ID() const { return id_; }

  void viewDidLoad() override;
  void back();
  void changeVC(ui::Button& sender);
  void requesData();
  void getLastData();

  const Json& number() const { return number_; }
  const std::shared_ptr<ui::Button>& chagneBut() const { return chagneBut_; }
  const std::shared_ptr<ui::ScrollView>& finScrollView() const { return finScrollView_; }
  const std::shared_ptr<ui::View>& lineView() const { return lineView_; }
  const std::shared_ptr<FinancialOtherViewController>& VC0() const { return VC0_; }
  const std::shared_ptr<FinancialFirstViewController>& VC1() const { return VC1_; }
  const std::shared_ptr<FinancialTwoViewController>& VC2() const { return VC2_; }
  const std::shared_ptr<FinancialThreeViewController>& VC3() const { return VC3_; }
  const std::shared_ptr<FinancialModel>& model() const { return model_; }

  void scrollViewDidScroll(const std::shared_ptr<ui::ScrollView>& scrollView) override;

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

 private:
  void initNVC();
  void createUI();
  void selectTab(int index);
  void send(const char* opt);
  void placePage(const std::shared_ptr<ui::ViewController>& page, int index);

  long id_ = 0;
  long cont_ = 0;
  // The answer's `user_type`, or null when it has none; it decides between `VC0_` and `VC1_`.
  Json number_;
  std::shared_ptr<ui::Button> chagneBut_;
  std::shared_ptr<ui::ScrollView> finScrollView_;
  std::shared_ptr<ui::View> lineView_;
  // Only one of `VC0_` and `VC1_` is ever made, so the other stays null for the life of the
  // screen.
  std::shared_ptr<FinancialOtherViewController> VC0_;
  std::shared_ptr<FinancialFirstViewController> VC1_;
  std::shared_ptr<FinancialTwoViewController> VC2_;
  std::shared_ptr<FinancialThreeViewController> VC3_;
  // Shared by both requests, and null while nothing has been sent, which the destructor checks
  // before cancelling.
  std::shared_ptr<NetWorkClient> requestClient_;
  std::shared_ptr<FinancialModel> model_;
};
