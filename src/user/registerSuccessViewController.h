#pragma once

#include <memory>
#include <string>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"

// A label that keeps flashing in its flash colour once started (the welcome page's greeting).
class FlashingLabel : public ui::Label {
 public:
  static constexpr const char* kFlashKey = "flash";
  static constexpr double kFlashPeriod = 0.8;

  static std::shared_ptr<FlashingLabel> create(ui::Rect frame = {});
  using ui::Label::Label;

  ui::Color flashColor() const { return flashColor_; }
  void setFlashColor(const ui::Color& color) { flashColor_ = color; }
  void startFlashing();
  bool isFlashing() const;

 private:
  ui::Color flashColor_ = ui::Color::whiteColor();
};

// The welcome page after registration: the login name, and the way on to the escrow account or to the
// account tab.
class registerSuccessViewController : public ui::ViewController {
 public:
  static constexpr const char* kTitle = "注册成功";
  static constexpr const char* kGreeting = "恭喜, 注册成功!";
  static constexpr const char* kOpenTitle = "立即开通";
  static constexpr const char* kLaterTitle = "暂不开通, 随便看看";
  static constexpr const char* kEscrowPath = "/front/account/createAcct";

  static std::shared_ptr<registerSuccessViewController> create();

  const std::string& phoneNumber() const { return phoneNumber_; }
  void setPhoneNumber(const std::string& phoneNumber) { phoneNumber_ = phoneNumber; }

  void viewDidLoad() override;
  void openAction();
  void unOpenAction();
  void butClick();

  const std::shared_ptr<FlashingLabel>& greetingLabel() const { return greetingLabel_; }
  const std::shared_ptr<ui::Label>& accountLabel() const { return accountLabel_; }

 private:
  std::string phoneNumber_;
  std::shared_ptr<FlashingLabel> greetingLabel_;
  std::shared_ptr<ui::Label> accountLabel_;
};
