#pragma once

#include <memory>
#include <string>

#include "platform/base/RunLoop.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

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
  const std::shared_ptr<ui::Label>& yieldForYearLable() const { return yieldForYearLable_; }
  const std::shared_ptr<ui::Label>& surplusMoneyLable() const { return surplusMoneyLable_; }
  const std::shared_ptr<ui::Label>& surplusTimeLable() const { return surplusTimeLable_; }
  const std::shared_ptr<ui::Label>& yearForYieldLable() const { return yearForYieldLable_; }
  const std::shared_ptr<ui::Label>& timeLable() const { return timeLable_; }
  const std::shared_ptr<ui::Label>& moneySurplusLable() const { return moneySurplusLable_; }
  const std::shared_ptr<ui::Label>& timeSurplusLable() const { return timeSurplusLable_; }
  const std::shared_ptr<ui::Label>& verticalBarLable() const { return verticalBarLable_; }
  const std::shared_ptr<ui::Label>& assigenmentLable() const { return assigenmentLable_; }
  const std::shared_ptr<ui::Label>& principalLable() const { return principalLable_; }
  const std::shared_ptr<ui::Label>& paymentLable() const { return paymentLable_; }
  const std::shared_ptr<ui::View>& lowView() const { return lowView_; }
  const std::shared_ptr<ui::ImageView>& paymentImage() const { return paymentImage_; }
  const std::shared_ptr<ui::ImageView>& principalImage() const { return principalImage_; }
  const std::shared_ptr<ui::ImageView>& assigenmentImage() const { return assigenmentImage_; }

 private:
  std::shared_ptr<ui::Label> yieldForYearLable_;
  std::shared_ptr<ui::Label> surplusMoneyLable_;
  std::shared_ptr<ui::Label> surplusTimeLable_;
  std::shared_ptr<ui::Label> yearForYieldLable_;
  std::shared_ptr<ui::Label> timeLable_;
  std::shared_ptr<ui::Label> moneySurplusLable_;
  std::shared_ptr<ui::Label> timeSurplusLable_;
  std::shared_ptr<ui::Label> verticalBarLable_;
  std::shared_ptr<ui::Label> assigenmentLable_;
  std::shared_ptr<ui::Label> principalLable_;
  std::shared_ptr<ui::Label> paymentLable_;
  std::shared_ptr<ui::View> lowView_;
  std::shared_ptr<ui::ImageView> paymentImage_;
  std::shared_ptr<ui::ImageView> principalImage_;
  std::shared_ptr<ui::ImageView> assigenmentImage_;
  void startTimer();

  long time_ = 0;
  base::Timer timer_;
  // Kept to take the time left again when the panel comes back on screen.
  std::string expireTime_;
  bool countdownRuns_ = false;
};
