/*
 * Runs a repeating one-second timer that recomputes the time left and writes it to a label held
 * weakly, so a vanished label is simply skipped.
 */
#include "invest/EndTimeCountdown.h"

#include "core/widgets/ComputationTime.h"
#include "invest/InvestCommon.h"

void EndTimeCountdown::start(const std::string& endTime, const std::shared_ptr<ui::Label>& label,
                             std::string endedText, bool onScreen) {
  stop();
  endTime_ = endTime;
  label_ = label;
  endedText_ = std::move(endedText);
  secondsLeft_ = ComputationTime::ComputationTimeWithStopString(endTime_);
  active_ = true;
  if (label) label->setText("");
  if (onScreen) schedule();
}

void EndTimeCountdown::stop() {
  // Clearing `active_` along with the timer keeps `setOnScreen` from starting an ended countdown
  // again; going off screen invalidates the timer alone, so the countdown can resume.
  timer_.invalidate();
  active_ = false;
}

void EndTimeCountdown::setOnScreen(bool onScreen) {
  if (!active_) return;
  if (!onScreen) {
    timer_.invalidate();
  } else if (!timer_.isValid()) {
    schedule();
  }
}

void EndTimeCountdown::tick() {
  secondsLeft_ = ComputationTime::ComputationTimeWithStopString(endTime_);
  auto label = label_.lock();
  if (secondsLeft_ < 1) {
    stop();
    if (label) label->setText(endedText_);
    return;
  }
  if (label) label->setText(InvestCommon::countdownText(secondsLeft_));
}

void EndTimeCountdown::schedule() {
  // The timer goes with this object, which its owner holds, so the tick never outlives it.
  timer_ = base::RunLoop::main().schedule(1.0, true, [this] { tick(); });
}
