#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"

// The countdown on the SMS code button of registration and password recovery. The seconds are counted
// on the background queue, as every tick of these countdowns is, and each change of the button is handed
// to the main loop. The countdown holds the button, not its screen, and runs to its end even when the
// screen is gone.
class SmsCountdown {
 public:
  static constexpr int kSeconds = 120;
  static constexpr double kDimmedAlpha = 0.4;
  static constexpr const char* kIdleTitle = "发送验证码";

  // "120秒后重新发送" down to "01秒后重新发送".
  static std::string titleForSecondsLeft(int seconds);
  // The first tick comes at once, then one a second: the button takes no touches until the end.
  static void startOnButton(const std::shared_ptr<ui::Button>& button);
};
