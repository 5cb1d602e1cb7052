#pragma once

#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Switch.h"
#include "user/LoginWindowTextField.h"

// The check of the remembered login before the gesture pattern may be changed. Nothing goes to the
// server: the typed login is compared with the one the last login remembered.
class VerifyPasswordViewController : public ui::ViewController {
 public:
  static constexpr const char* kTitle = "验证密码";
  static constexpr const char* kSignTitle = "登 录";
  static constexpr const char* kForgotTitle = "找回密码？";
  static constexpr const char* kWrongLogin = "用户名或密码错误";

  static std::shared_ptr<VerifyPasswordViewController> create();

  void viewDidLoad() override;
  void initData() {}
  void initView();
  void initNavigationBar();
  void initContentView();

  void butClick(int tag);
  void switchAction(ui::Switch& sender);
  void ControlAction();
  void signClick();
  void getBackClick();

  const std::shared_ptr<LoginWindowTextField>& nameWindow() const { return nameWindow_; }
  const std::shared_ptr<LoginWindowTextField>& passWindow() const { return passWindow_; }
  const std::shared_ptr<ui::Switch>& rightSwitch() const { return rightSwitch_; }

 private:
  std::shared_ptr<LoginWindowTextField> nameWindow_;
  std::shared_ptr<LoginWindowTextField> passWindow_;
  std::shared_ptr<ui::Switch> rightSwitch_;
};
