#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/TextField.h"
#include "user/LoginWindowTextField.h"

class UserInfo;

// The login gate of the application: login name and password, the one place that starts a session
// (the user record, the remembered login and the one-hour session deadline).
class LoginViewController : public ui::ViewController,
                            public HTTPClientDelegate,
                            public ui::TextFieldDelegate {
 public:
  static constexpr const char* kTitle = "登录";
  static constexpr const char* kLoginTitle = "同意协议并登录";
  static constexpr const char* kBusyText = "登录中...";
  static constexpr const char* kNoAccount = "请输入账号";
  static constexpr const char* kNoPassword = "请输入密码";
  // What a screen reader hears after the login, before the account's name.
  static constexpr const char* kLoggedIn = "已登录，";
  static constexpr double kSessionSeconds = 3600;
  static constexpr int kCloseTag = 1;
  static constexpr int kRegisterTag = 2;

  static std::shared_ptr<LoginViewController> create();

  // A screen that opens the login over itself may take over what closing it without a login means, and
  // hear of a login; by default the close button leads to the home tab.
  void setCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }
  void setLoginHandler(std::function<void()> handler) { loginHandler_ = std::move(handler); }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void signClick();
  void butClick(int tag);
  void getBackPassword();
  void agreePtlBtn1();
  void ControlAction();
  void changeValue();
  void loginSuccess();
  // A login of another account than the one whose traces the device holds removes those first.
  void forgetAnotherAccount(const std::string& userId);

  bool textFieldShouldReturn(const std::shared_ptr<ui::TextField>& textField) override;
  void startRequest() override;
  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

  const std::shared_ptr<ui::View>& backView() const { return backView_; }
  const std::shared_ptr<LoginWindowTextField>& nameWindow() const { return nameWindow_; }
  const std::shared_ptr<LoginWindowTextField>& passWindow() const { return passWindow_; }
  const std::shared_ptr<ui::Button>& agreePtlBtn() const { return agreePtlBtn_; }
  bool isLoading() const { return isLoading_; }

 private:
  void initNavigationBar();
  void initContent();
  // The login's answer carries the user's record, as the refresh does: the screens that appear while the
  // login closes show the user, and the escrow-account gate finds its mark, before any refresh answers.
  static void fillRecordFromAnswer(UserInfo& record, const Json& object);

  std::shared_ptr<ui::View> backView_;
  std::shared_ptr<LoginWindowTextField> nameWindow_;
  std::shared_ptr<LoginWindowTextField> passWindow_;
  std::shared_ptr<ui::Button> agreePtlBtn_;
  bool isLoading_ = false;
  std::shared_ptr<NetWorkClient> requestClient_;
  // What the request on the wire carries, so the reply stores the login that was sent.
  std::string sentName_;
  std::string sentPassword_;
  std::string sentCipher_;
  std::function<void()> closeHandler_;
  std::function<void()> loginHandler_;
};
