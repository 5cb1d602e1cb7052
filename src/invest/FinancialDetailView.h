#pragma once

#include <memory>
#include <string>

#include "invest/EndTimeCountdown.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

class FinancialDetailModel;

// The lower panel of the pushed detail's header: the amount still open, the time left until bidding
// ends, and the marks of the repayment mode, the safeguard and whether the claim may be transferred.
class FinancialDetailView : public ui::View {
 public:
  static std::shared_ptr<FinancialDetailView> create();
  FinancialDetailView();

  void setModel(const FinancialDetailModel& model);
  // Takes the time left and starts the countdown, or shows "已结束" when nothing is open or left.
  void stopModel(const FinancialDetailModel& model);
  void calcuRemainTime() { countdown_.tick(); }
  void layoutSubviews() override;
  // The countdown runs only while the panel is on screen; back on screen it takes the time left anew.
  void didMoveToWindow() override;

  long Time() const { return countdown_.secondsLeft(); }
  bool isCounting() const { return countdown_.isCounting(); }

  const std::shared_ptr<ui::Label>& AmountCanBeCast() const { return AmountCanBeCast_; }
  const std::shared_ptr<ui::Label>& money() const { return money_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::Label>& reimbursementLabel() const { return reimbursementLabel_; }
  const std::shared_ptr<ui::Label>& securityLabel() const { return securityLabel_; }
  const std::shared_ptr<ui::Label>& TheTransfeLabel() const { return TheTransfeLabel_; }
  const std::shared_ptr<ui::ImageView>& TheTransferImage() const { return TheTransferImage_; }

 private:
  EndTimeCountdown countdown_;

  std::shared_ptr<ui::View> viewDetail_;
  std::shared_ptr<ui::Label> AmountCanBeCast_;
  std::shared_ptr<ui::Label> money_;
  std::shared_ptr<ui::Label> TheRemainingTime_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::View> lineView_;
  std::shared_ptr<ui::View> lineViews_;
  std::shared_ptr<ui::ImageView> reimbursementImage_;
  std::shared_ptr<ui::Label> reimbursementLabel_;
  std::shared_ptr<ui::ImageView> securityImage_;
  std::shared_ptr<ui::Label> securityLabel_;
  std::shared_ptr<ui::ImageView> TheTransferImage_;
  std::shared_ptr<ui::Label> TheTransfeLabel_;
};
