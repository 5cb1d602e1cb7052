/*
 * Counts seconds down on a background queue and shows them on a button through the main loop. Each
 * tick takes one second from the shared counter and posts either a new title or the end. Starting
 * ticks once at once, then a repeating timer takes over until finish or the destructor invalidates
 * it.
 */
#include "user/SmsCountdown.h"

#include <cstdio>

struct SmsCountdown::Counter {
  int seconds = SmsCountdown::kSeconds;
};

std::string SmsCountdown::titleForSecondsLeft(int seconds) {
  char digits[16];
  // The precision pads to two digits: 5 gives "05", while 120 stays "120".
  std::snprintf(digits, sizeof digits, "%.2d", seconds);
  return std::string(digits) + "秒后重新发送";
}

std::shared_ptr<SmsCountdown> SmsCountdown::startOnButton(const std::shared_ptr<ui::Button>& button) {
  if (!button) return nullptr;
  std::shared_ptr<SmsCountdown> countdown(new SmsCountdown());
  countdown->button_ = button;
  countdown->counter_ = std::make_shared<Counter>();
  // Needs the counter and an owning shared pointer already in place, because tick copies the one
  // and takes a weak reference from the other.
  countdown->tick();
  countdown->timer_ = base::RunLoop::main().schedule(1.0, true, [weak = countdown->weak_from_this()] {
    if (auto self = weak.lock()) self->tick();
  });
  return countdown;
}

SmsCountdown::~SmsCountdown() {
  timer_.invalidate();
}

void SmsCountdown::tick() {
  // The background job holds only the counter; the countdown is reached back on the main loop, weakly.
  base::BackgroundQueue::global().dispatch([counter = counter_, weak = weak_from_this()] {
    // Titles run from 120 to 1 over 120 ticks; the next tick finds 0 and ends the countdown, 120
    // seconds after the start.
    if (counter->seconds > 0) {
      std::string title = titleForSecondsLeft(counter->seconds);
      --counter->seconds;
      base::RunLoop::main().post([weak, title = std::move(title)] {
        if (auto self = weak.lock()) self->show(title);
      });
    } else {
      base::RunLoop::main().post([weak] {
        if (auto self = weak.lock()) self->finish();
      });
    }
  });
}

void SmsCountdown::show(const std::string& title) {
  auto button = button_.lock();
  // A title posted earlier must not lock the button again after the end.
  if (finished_ || !button) return;
  button->setTitleForState(title, ui::ControlState::normal);
  button->setAccessibilityLabel(kCountingName);
  button->setUserInteractionEnabled(false);
  button->setAlpha(kDimmedAlpha);
}

void SmsCountdown::finish() {
  // More than one tick may find the counter at zero before the timer stops, so later calls do
  // nothing.
  if (finished_) return;
  finished_ = true;
  timer_.invalidate();
  auto button = button_.lock();
  if (!button) return;
  button->setTitleForState(kIdleTitle, ui::ControlState::normal);
  button->setAccessibilityLabel({});
  button->setUserInteractionEnabled(true);
  button->setAlpha(1.0);
}
