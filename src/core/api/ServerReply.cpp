#include "core/api/ServerReply.h"

#include <nlohmann/json.hpp>

#include "platform/base/Text.h"
#include "platform/base/value.h"
#include "platform/ui/MessageHUD.h"

namespace ServerReply {

Outcome outcomeOf(const Json& answer) {
  if (!answer.is_object() || !answer.contains("error")) return Outcome::refused;
  const std::string error = base::textOf(answer, "error");
  if (error == "0") return Outcome::success;
  if (error == "-999") return Outcome::tokenInvalid;
  if (error == "-22") return Outcome::sessionEnded;
  return Outcome::refused;
}

bool isSuccess(const Json& answer) {
  return outcomeOf(answer) == Outcome::success;
}

std::string messageOf(const Json& answer, const std::string& fallback) {
  std::string message = base::textOf(answer, "msg");
  if (message.find_first_not_of(" \t\r\n") == std::string::npos) return fallback;
  if (message.size() > kMaxMessageLength && base::nsLength(message) > kMaxMessageLength) {
    message = base::nsSubstring(message, 0, static_cast<std::ptrdiff_t>(kMaxMessageLength));
  }
  return message;
}

void showNoNetwork() {
  if (ui::MessageHUD::isVisible()) {
    const auto hud = ui::MessageHUD::shared();
    if (hud->form() == ui::MessageHUD::Form::error && hud->status() == kNoNetwork) return;
  }
  ui::MessageHUD::showErrorWithStatus(kNoNetwork);
}

}  // namespace ServerReply
