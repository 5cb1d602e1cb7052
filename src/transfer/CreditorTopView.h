#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/RunLoop.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

class AssignmentModel;

// The white panel at the top of the transfer detail: the rate in very large red figures, the next
// repayment date, the principal, interest and price of the claim, the countdown to the end of the
// transfer, and the repayment method beside the "本息保障" mark.
class CreditorTopView : public ui::View {
 public:
  static std::shared_ptr<CreditorTopView> initWithFrame(ui::Rect frame = {});
  explicit CreditorTopView(ui::Rect frame);

  void layoutSubviews() override;
  // Fills the panel and starts the countdown when the transfer has time left.
  void setModel(const AssignmentModel& model);
  // One tick of the countdown.
  void calcuRemainTime();

  long time() const { return time_; }
  bool isCounting() const { return timer_.isValid(); }
  // Whether the countdown has nothing left: an end time that is missing, past, or reached by the ticks.
  bool hasEnded() const { return filled_ && ended_; }
  // Called once when a running countdown reaches its end.
  void setOnEnded(std::function<void()> onEnded) { onEnded_ = std::move(onEnded); }

  // The countdown stops while the panel is off screen and takes the time left anew when it is back.
  void didMoveToWindow() override;

  const std::shared_ptr<ui::Label>& yieldForYearLable() const { return yieldForYearLable_; }
  const std::shared_ptr<ui::Label>& capitalLable() const { return capitalLable_; }
  const std::shared_ptr<ui::Label>& priceLable() const { return priceLable_; }
  const std::shared_ptr<ui::Label>& interestLable() const { return interestLable_; }
  const std::shared_ptr<ui::Label>& surplusTimeLable() const { return surplusTimeLable_; }
  const std::shared_ptr<ui::Label>& yearForYieldLable() const { return yearForYieldLable_; }
  const std::shared_ptr<ui::Label>& timeLable() const { return timeLable_; }
  const std::shared_ptr<ui::Label>& principalLable() const { return principalLable_; }
  const std::shared_ptr<ui::Label>& moneyLable() const { return moneyLable_; }
  const std::shared_ptr<ui::Label>& interestsLable() const { return interestsLable_; }
  const std::shared_ptr<ui::Label>& timeSurplusLable() const { return timeSurplusLable_; }
  const std::shared_ptr<ui::Label>& verticalBarLable() const { return verticalBarLable_; }
  const std::shared_ptr<ui::ImageView>& paymentImage() const { return paymentImage_; }
  const std::shared_ptr<ui::ImageView>& assigenmentImage() const { return assigenmentImage_; }
  const std::shared_ptr<ui::Label>& assigenmentLable() const { return assigenmentLable_; }
  const std::shared_ptr<ui::Label>& paymentLable() const { return paymentLable_; }

 private:
  void startTimer();
  void showEnded();
  void placePaymentLine();

  std::shared_ptr<ui::Label> yieldForYearLable_;
  std::shared_ptr<ui::Label> capitalLable_;
  std::shared_ptr<ui::Label> priceLable_;
  std::shared_ptr<ui::Label> interestLable_;
  std::shared_ptr<ui::Label> surplusTimeLable_;
  std::shared_ptr<ui::Label> yearForYieldLable_;
  std::shared_ptr<ui::Label> timeLable_;
  std::shared_ptr<ui::Label> principalLable_;
  std::shared_ptr<ui::Label> moneyLable_;
  std::shared_ptr<ui::Label> interestsLable_;
  std::shared_ptr<ui::Label> timeSurplusLable_;
  std::shared_ptr<ui::Label> verticalBarLable_;
  std::shared_ptr<ui::ImageView> paymentImage_;
  std::shared_ptr<ui::ImageView> assigenmentImage_;
  std::shared_ptr<ui::Label> assigenmentLable_;
  std::shared_ptr<ui::Label> paymentLable_;

  long time_ = 0;
  base::Timer timer_;
  // Kept to take the time left again when the panel comes back on screen.
  std::string endTime_;
  bool filled_ = false;
  bool ended_ = false;
  std::function<void()> onEnded_;
};
