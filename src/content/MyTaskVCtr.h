#pragma once

#include <memory>

#include "content/CardGridViewController.h"

// The task page "我的任务": the user's tasks as cards ("183" type "1"); a completed task's card claims
// its reward ("184"), one claim at a time, and the cards are asked again after it.
class MyTaskVCtr : public CardGridViewController {
 public:
  static constexpr const char* kTitle = "我的任务";
  static constexpr const char* kRulesButton = "规则说明 ";
  static constexpr const char* kRulesPage = "100";
  static constexpr const char* kClaimOpt = "184";

  static std::shared_ptr<MyTaskVCtr> create();
  MyTaskVCtr();

  void viewDidLoad() override;
  void limitMoney();
  bool isClaiming() const { return claimCall_ && !claimCall_->isFinished(); }

 protected:
  void fillCell(MyTaskCell& cell, const MyTeskModel& model) override;
  void didSelectModel(const MyTeskModel& model) override;

 private:
  void claimAnswered(const Json& answer);

  std::shared_ptr<ServiceCall> claimCall_;
};
