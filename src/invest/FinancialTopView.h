#pragma once

#include <memory>
#include <string>

#include "platform/base/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class FinancialModel;

// The top panel of the product detail: the annual rate in large figures, the term, the remaining
// amount, the bidding countdown and a row of three badges (repayment mode, transferability, guarantee).
class FinancialTopView : public ui::View {
 public:
  static std::shared_ptr<FinancialTopView> initWithFrame(ui::Rect frame);
  explicit FinancialTopView(ui::Rect frame);

  void layoutSubviews() override;
  // Fills the panel once and starts the countdown when an amount is still open and time remains.
  void setFinancialModel(const FinancialModel& model);
  // One tick of the countdown.
  void calcuRemainTime();

  long time() const { return time_; }
  void setTime(long time) { time_ = time; }
  bool isCounting() const { return timer_.isValid(); }

  // The countdown stops while the panel is off screen and takes the time left anew when it is back.
  void didMoveToWindow() override;

  std::shared_ptr<ui::Label> yieldForYearLable, surplusMoneyLable, surplusTimeLable, yearForYieldLable,
      timeLable, moneySurplusLable, timeSurplusLable, verticalBarLable, assigenmentLable, principalLable,
      paymentLable;
  std::shared_ptr<ui::View> lowView;
  std::shared_ptr<ui::ImageView> paymentImage, principalImage, assigenmentImage;

 private:
  void startTimer();

  long time_ = 0;
  base::Timer timer_;
  // Kept to take the time left again when the panel comes back on screen.
  std::string expireTime_;
  bool countdownRuns_ = false;
};
