#pragma once

#include <memory>
#include <string>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/TextField.h"
#include "user/LoginWindowTextField.h"
#include "user/SmsCountdown.h"

// The first step of password recovery: the phone number and the SMS code sent to it.
class RetrievePasswordViewController : public ui::ViewController,
                                       public ui::TextFieldDelegate,
                                       public HTTPClientDelegate {
 public:
  static constexpr const char* kTitle = "找回密码";
  static constexpr const char* kCodeTitle = "获取验证码";
  static constexpr const char* kNextTitle = "下一步";
  static constexpr const char* kBadPhone = "请输入正确的手机号码";
  static constexpr const char* kBadInput = "输入的信息有误，请重新输入!";
  static constexpr const char* kNoCodeYet = "请获取验证码";
  static constexpr const char* kSent = "发送成功";
  // Where the number the code went to is kept for the second step.
  static constexpr const char* kPhoneKey = "phone";

  static std::shared_ptr<RetrievePasswordViewController> create();

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void verificationClick();
  void signClick1();
  void backClick();
  void ControlAction();

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void networkError() override;

  const std::shared_ptr<LoginWindowTextField>& phoneWindow() const { return phoneWindow_; }
  const std::shared_ptr<ui::TextField>& verificationWindow() const { return verificationWindow_; }
  const std::shared_ptr<ui::Button>& verificationBtn() const { return verificationBtn_; }
  bool isSuccess() const { return isSuccess_; }

 private:
  void initData();
  void initView();

  std::shared_ptr<ui::View> backView_;
  std::shared_ptr<LoginWindowTextField> phoneWindow_;
  std::shared_ptr<ui::TextField> verificationWindow_;
  std::shared_ptr<ui::Button> verificationBtn_;
  // Runs while this screen lives; it goes with the screen.
  std::shared_ptr<SmsCountdown> smsCountdown_;
  bool isSuccess_ = false;
  // The number the code request on the wire went to: the field may be edited before the answer comes.
  std::string sentPhone_;
  std::shared_ptr<NetWorkClient> requestClient_;
};
