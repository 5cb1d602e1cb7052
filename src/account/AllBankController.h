#pragma once

#include <memory>

#include "account/EscrowWebPage.h"

// The automatic-bidding page "自动投标": the server page that switches automatic bidding on. Its result
// closes it at once.
class AllBankController : public EscrowWebPage {
 public:
  static constexpr const char* kPath = "/front/account/saveOrUpdateRobot";
  static constexpr const char* kSuccessText = "开启自动投标成功";

  AllBankController() : EscrowWebPage(kPath, kSuccessText) {}
  static std::shared_ptr<AllBankController> create() { return make<AllBankController>(); }

  void viewDidLoad() override;
  void butClick();
  void withdrawBtn();

 protected:
  void finishFlow() override;
};
