#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/RunLoop.h"
#include "platform/ui/views/Label.h"

// The once-a-second countdown of a row or panel to an end time ("yyyy-MM-dd HH:mm:ss"). The time left
// is worked out from the end time on every tick, so ticks missed while the view was off screen, or
// while the loop was busy, cost nothing. It ticks only while its view is on screen: the view reports
// each change with `setOnScreen`. Once nothing is left the timer stops and the label shows `endedText`.
class EndTimeCountdown {
 public:
  EndTimeCountdown() = default;
  // The timer's tick refers to this object, which therefore stays where it was made.
  EndTimeCountdown(const EndTimeCountdown&) = delete;
  EndTimeCountdown& operator=(const EndTimeCountdown&) = delete;

  // Counts to `endTime` in `label`, empty until the first tick a second from now.
  void start(const std::string& endTime, const std::shared_ptr<ui::Label>& label, std::string endedText,
             bool onScreen);
  // Forgets the countdown (a reused row, a new record).
  void stop();
  void setOnScreen(bool onScreen);
  void tick();

  bool isCounting() const { return timer_.isValid(); }
  // Whole seconds left at the last start or tick.
  long secondsLeft() const { return secondsLeft_; }

 private:
  void schedule();

  std::string endTime_;
  std::weak_ptr<ui::Label> label_;
  std::string endedText_;
  bool active_ = false;  // started, and not yet ended or stopped
  long secondsLeft_ = 0;
  base::Timer timer_;
};
