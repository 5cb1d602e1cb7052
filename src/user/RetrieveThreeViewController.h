#pragma once

#include <memory>
#include <string>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "user/LoginWindowTextField.h"

// The second step of password recovery: the new password, sent with the SMS code of the first step.
// A reset leads to the login screen with the new login filled in; it never logs in by itself.
class RetrieveThreeViewController : public ui::ViewController, public HTTPClientDelegate {
 public:
  static constexpr const char* kTitle = "输入新密码";
  static constexpr const char* kSubmitTitle = "提交";
  static constexpr const char* kPasswordPlaceholder = "密码由6~20位字符组成";
  static constexpr const char* kBadPassword = "密码格式有误，请重新输入！";
  static constexpr double kLoginDelay = 0.6;

  static std::shared_ptr<RetrieveThreeViewController> create();

  const std::string& phoneNum() const { return phoneNum_; }
  void setPhoneNum(const std::string& phoneNum) { phoneNum_ = phoneNum; }
  const std::string& code() const { return code_; }
  void setCode(const std::string& code) { code_ = code; }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void signClick();
  void backClick();
  void agreePtlBtn1();
  void ControlAction();

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

  const std::shared_ptr<LoginWindowTextField>& nameWindow() const { return nameWindow_; }
  const std::shared_ptr<LoginWindowTextField>& passWindow() const { return passWindow_; }
  const std::shared_ptr<ui::Button>& agreePtlBtn() const { return agreePtlBtn_; }

 private:
  void initView();

  std::string phoneNum_;
  std::string code_;
  std::shared_ptr<ui::View> backView_;
  std::shared_ptr<LoginWindowTextField> nameWindow_;
  std::shared_ptr<LoginWindowTextField> passWindow_;
  std::shared_ptr<ui::Button> agreePtlBtn_;
  std::shared_ptr<ui::Button> submitBtn_;
  std::shared_ptr<NetWorkClient> requestClient_;
  // The password of the request on the wire, remembered for the login screen once the reset is done.
  std::string sentPassword_;
};
