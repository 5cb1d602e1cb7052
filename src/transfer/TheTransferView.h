#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/RunLoop.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

class TheTransferDetailModel;

// The detail header of the older transfer detail: principal, auction price, interest and the time left
// in two columns, and the lines of the guarantee and the repayment method.
class TheTransferView : public ui::View {
 public:
  static constexpr const char* kSucceeded = "成功";
  static constexpr const char* kOver = "结束";

  static std::shared_ptr<TheTransferView> create();
  TheTransferView();

  void setModel(const TheTransferDetailModel& model);
  // Sets up the time left by the claim's state and starts the countdown of an open claim.
  void stopModel(const TheTransferDetailModel& model);
  void calcuRemainTime();
  void layoutSubviews() override;
  // The countdown stops while the header is off screen and takes the time left anew when it is back.
  void didMoveToWindow() override;

  long Time1() const { return Time1_; }
  bool isCounting() const { return timer_.isValid(); }
  // Whether an open claim's countdown has nothing left.
  bool hasEnded() const { return ended_; }
  // Called once when a running countdown reaches its end.
  void setOnEnded(std::function<void()> onEnded) { onEnded_ = std::move(onEnded); }

  const std::shared_ptr<ui::Label>& money() const { return money_; }
  const std::shared_ptr<ui::Label>& ThePrice() const { return ThePrice_; }
  const std::shared_ptr<ui::Label>& interest() const { return interest_; }
  const std::shared_ptr<ui::Label>& time() const { return time_; }
  const std::shared_ptr<ui::Label>& reimbursementLabel() const { return reimbursementLabel_; }

 private:
  void startTimer();
  void showOver();

  long Time1_ = 0;
  base::Timer timer_;
  std::string endTime_;
  bool counting_ = false;  // an open claim with time left when it was set up
  bool ended_ = false;
  std::function<void()> onEnded_;

  std::shared_ptr<ui::View> viewDetail_;
  std::shared_ptr<ui::View> lineView_;
  std::shared_ptr<ui::View> lineViews_;
  std::shared_ptr<ui::Label> AmountCanBeCast_;
  std::shared_ptr<ui::Label> money_;
  std::shared_ptr<ui::Label> TheRemainingTime_;
  std::shared_ptr<ui::Label> time_;
  std::shared_ptr<ui::Label> reimbursementLabel_;
  std::shared_ptr<ui::Label> securityLabel_;
  std::shared_ptr<ui::Label> before_;
  std::shared_ptr<ui::Label> ThePrice_;
  std::shared_ptr<ui::Label> ToBeCollected_;
  std::shared_ptr<ui::Label> interest_;
  std::shared_ptr<ui::ImageView> reimbursementImage_;
  std::shared_ptr<ui::ImageView> securityImage_;
};
