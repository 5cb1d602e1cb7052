#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/ZAlertView.h"
#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/TableViewCell.h"
#include "platform/ui/views/TextSwitch.h"

// A menu row of the account tab with its own bottom line, which the last row of a group goes without.
class MyTableViewCell : public ui::TableViewCell {
 public:
  MyTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
  const std::shared_ptr<ui::View>& lineView() const { return lineView_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::View> lineView_;
};

// The "我" tab: the user's avatar, name and two figures on a red header, the recharge and withdraw
// buttons with the auto-bid switch, and a menu of five rows. It follows the user record: at loading,
// at every appearance while the login state holds (asking "1009" again) and on every "updateUserInfo".
// Every screen it opens is presented in a navigation controller of its own, each behind its gate.
class ProfileViewController : public ui::ViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public HTTPClientDelegate,
                              public ZAlertViewDelegate,
                              public ui::AlertViewDelegate {
 public:
  static constexpr const char* kTitle = "我";
  static constexpr const char* kCloseOpt = "1008";
  static constexpr const char* kBalanceCaption = "可用余额（元）\n";
  static constexpr const char* kCorpusCaption = "在投资金（元）\n";
  static constexpr const char* kEscrowTitle = "您暂未开通托管账户";
  static constexpr const char* kEscrowPath = "/front/account/createAcct";
  static constexpr const char* kRobotPath = "/front/account/saveOrUpdateRobot";
  static constexpr const char* kLowBalance = "您的可用余额小于200元,请充值后再进行操作";
  static constexpr const char* kLowBalanceShortcut = "可用余额小于200,开启失败";
  static constexpr const char* kAlertRules =
      "1. 首次开启自动投标功能，账户余额必须≥200元，否则无法开启;\n"
      "2. 用户开启后，自动投标功能将在三十分钟内生效，开启12个月后自动关闭;\n"
      "3. 自动投标单笔投标上限为人民币50,000元；\n"
      "4. 自动投标开启后，可以根据需要手动关闭。";
  static constexpr double kMinimumBalance = 200;
  static constexpr int kCorpusTag = 100;
  static constexpr int kBalanceTag = 101;

  static std::shared_ptr<ProfileViewController> create();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void update();
  void requestData();
  void updateAutoButtonStatus();
  void showLoginView();

  // The controls' actions.
  void login();
  void moneyAction(ui::Button& sender);
  void recharge();
  void outMoneyAction();
  void autoTender();

  void openBank();
  void showRuleView();
  void isUserAgree(bool agreed) override;
  void showWebView();
  void sendCloseAutoAuditRequest();

  // Actions that no control of the tab sends.
  void loginAction();
  void msgAction();
  void allRecordAction();
  void waltPlaceMoneyAction();
  void waltRepayMoneyAction();
  void alreadyRepayMoneyAction();
  void transferClaimsAction();
  void getClaimsAction();
  void lookMyEquityAction() {}
  void VipCardAction();
  void cheapCardAction();
  void collectPointAction();
  void shareAwardAction();
  void autoOpenOrNo();
  void creatAlView();

  bool isLogin() const { return isLogin_; }
  const std::string& receive_corpus() const { return receive_corpus_; }
  const std::string& receive_interest() const { return receive_interest_; }
  const std::string& auditmaticId() const { return auditmaticId_; }
  const std::shared_ptr<ui::Button>& userIcon() const { return userIcon_; }
  const std::shared_ptr<ui::Label>& Tel() const { return Tel_; }
  const std::shared_ptr<ui::Button>& oneButton() const { return oneButton_; }
  const std::shared_ptr<ui::Button>& twoButton() const { return twoButton_; }
  const std::shared_ptr<ui::TextSwitch>& autoSwitch() const { return autoSwitch_; }
  const std::shared_ptr<ui::Button>& switchCover() const { return switchCover_; }
  const std::shared_ptr<ui::View>& backView() const { return backView_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }

  int numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>& tableView) override;
  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  double tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                          const ui::IndexPath& indexPath) override;
  double tableViewHeightForHeaderInSection(const std::shared_ptr<ui::TableView>& tableView,
                                           int section) override;
  double tableViewHeightForFooterInSection(const std::shared_ptr<ui::TableView>& tableView,
                                           int section) override;
  void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                        const ui::IndexPath& indexPath) override;

  void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

 private:
  void initDataSouce();
  void initView();
  void initHeader(double W, double H);
  void initActionBar(double W, double H);
  void showEscrowAlert();
  // The available balance of the user record, read as a number as far as it goes.
  double recordBalance() const;
  void openBidPageIfBalanceAllows(const char* lowBalanceMessage);
  void openWebPage(const std::string& path);
  // Opens `screen` when the login state holds, the login screen otherwise.
  void openBehindLoginState(const std::shared_ptr<ui::ViewController>& screen);
  void openBehindRecordAndDeadline(const std::shared_ptr<ui::ViewController>& screen);
  void openRecordsOfKind(int index, const char* opt);
  void present(const std::shared_ptr<ui::ViewController>& screen);

  bool isLogin_ = false;
  std::vector<std::vector<std::string>> titleArray_;
  std::vector<std::vector<std::string>> imageArray_;
  std::string receive_corpus_;
  std::string receive_interest_;
  std::string auditmaticId_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::Button> userIcon_;
  std::shared_ptr<ui::Label> Tel_;
  std::shared_ptr<ui::Button> oneButton_;
  std::shared_ptr<ui::Button> twoButton_;
  std::shared_ptr<ui::TextSwitch> autoSwitch_;
  std::shared_ptr<ui::Button> switchCover_;
  std::shared_ptr<ui::View> backView_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<NetWorkClient> requestClient1_;
  // A switch-off on its way is not sent again by a second tap.
  bool closeInFlight_ = false;
  base::Observer userInfoObserver_;
};
