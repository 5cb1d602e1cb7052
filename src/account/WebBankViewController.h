#pragma once

#include <memory>
#include <string>

#include "account/EscrowWebPage.h"

// The escrow-account opening page "汇付天下". Its result, and its back item at any time, replace the
// whole frame with a new one on the "我" tab. The legal name and identity-card number handed over by the
// real-name form are kept only while the page lives: never sent, stored or logged.
class WebBankViewController : public EscrowWebPage {
 public:
  static constexpr const char* kPath = "/front/account/createAcct";
  static constexpr const char* kSuccessText = "注册成功";
  // Time the result's message stays before the frame is replaced.
  static constexpr double kFrameDelay = 1.5;

  WebBankViewController() : EscrowWebPage(kPath, kSuccessText) {}
  static std::shared_ptr<WebBankViewController> create() { return make<WebBankViewController>(); }

  void setName(const std::string& name) { name_ = name; }
  const std::string& name() const { return name_; }
  void setIDCard(const std::string& idCard) { IDCard_ = idCard; }
  const std::string& IDCard() const { return IDCard_; }

  void viewDidLoad() override;
  void butClick();
  void startAnim();

 protected:
  void finishFlow() override;

 private:
  std::string name_;
  std::string IDCard_;
};
