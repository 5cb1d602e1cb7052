#pragma once

#include <memory>

#include "content/CardGridViewController.h"

// The welfare list "福利劵": the user's welfare items as cards ("183" type "2"); an item with a
// redemption code opens its QR page.
class WelfareVCtr : public CardGridViewController {
 public:
  static constexpr const char* kTitle = "福利劵";
  static constexpr const char* kRulesPage = "101";

  static std::shared_ptr<WelfareVCtr> create();
  WelfareVCtr();

  void limitMoney();

 protected:
  void fillCell(MyTaskCell& cell, const MyTeskModel& model) override;
  void didSelectModel(const MyTeskModel& model) override;
};
