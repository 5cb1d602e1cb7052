#include "user/SmsCountdown.h"

#include <cstdio>

#include "platform/base/RunLoop.h"

namespace {

// One countdown: the counter belongs to the background queue's ticks alone; the main loop only owns the
// timer that paces them. The timer's task holds the countdown until it invalidates the timer at the end.
struct Countdown : std::enable_shared_from_this<Countdown> {
  std::shared_ptr<ui::Button> button;
  int counter = SmsCountdown::kSeconds;
  base::Timer timer;
  bool finished = false;

  void tick() {
    base::BackgroundQueue::global().dispatch([self = shared_from_this()] { self->countOnBackground(); });
  }

  void countOnBackground() {
    if (counter > 0) {
      const std::string title = SmsCountdown::titleForSecondsLeft(counter);
      --counter;
      base::RunLoop::main().post([self = shared_from_this(), title] { self->show(title); });
    } else {
      base::RunLoop::main().post([self = shared_from_this()] { self->finish(); });
    }
  }

  void show(const std::string& title) {
    if (finished) return;
    button->setTitleForState(title, ui::ControlState::normal);
    button->setUserInteractionEnabled(false);
    button->setAlpha(SmsCountdown::kDimmedAlpha);
  }

  void finish() {
    if (finished) return;
    finished = true;
    button->setTitleForState(SmsCountdown::kIdleTitle, ui::ControlState::normal);
    button->setUserInteractionEnabled(true);
    button->setAlpha(1.0);
    // Releases the timer's hold on this countdown.
    timer.invalidate();
  }
};

}  // namespace

std::string SmsCountdown::titleForSecondsLeft(int seconds) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%.2d", seconds);
  return std::string(digits) + "秒后重新发送";
}

void SmsCountdown::startOnButton(const std::shared_ptr<ui::Button>& button) {
  if (!button) return;
  auto countdown = std::make_shared<Countdown>();
  countdown->button = button;
  countdown->tick();
  countdown->timer = base::RunLoop::main().schedule(1.0, true, [countdown] { countdown->tick(); });
}
