#pragma once

#include <memory>
#include <string>

#include "platform/base/RunLoop.h"
#include "platform/ui/views/Button.h"

// The countdown on the SMS code button of registration and password recovery. The seconds are counted
// on the background queue, as every tick of these countdowns is, and each change of the button is handed
// to the main loop. The screen owns its countdown; the timer and the ticks hold it weakly, so a screen
// that goes away takes its countdown (and its timer) with it.
class SmsCountdown : public std::enable_shared_from_this<SmsCountdown> {
 public:
  static constexpr int kSeconds = 120;
  static constexpr double kDimmedAlpha = 0.4;
  static constexpr const char* kIdleTitle = "发送验证码";
  // What a screen reader reads of the button while it counts: the same all along, so a reader on it is not
  // told a new name every second; the end is told by the idle title coming back.
  static constexpr const char* kCountingName = "验证码已发送，稍后可重新发送";

  // "120秒后重新发送" down to "01秒后重新发送".
  static std::string titleForSecondsLeft(int seconds);
  // The first tick comes at once, then one a second: the button takes no touches until the end. The
  // caller keeps the countdown for as long as it should run.
  static std::shared_ptr<SmsCountdown> startOnButton(const std::shared_ptr<ui::Button>& button);

  ~SmsCountdown();
  SmsCountdown(const SmsCountdown&) = delete;
  SmsCountdown& operator=(const SmsCountdown&) = delete;

  bool isFinished() const { return finished_; }

  // The seconds, counted by the background queue's ticks alone.
  struct Counter;

 private:
  SmsCountdown() = default;
  void tick();
  void show(const std::string& title);
  void finish();

  std::weak_ptr<ui::Button> button_;
  std::shared_ptr<Counter> counter_;
  base::Timer timer_;
  bool finished_ = false;
};
