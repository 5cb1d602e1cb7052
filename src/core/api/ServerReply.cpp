/*
 * Sorts an API answer into an outcome and prepares the texts taken from it, then words the
 * failures where no answer came. Both walks over the answer keep their own stack of nodes, so deep
 * nesting cannot exhaust the call stack. The two show functions meet in showErrorOnce, which
 * compares with the overlay on screen and keeps no state here.
 */
#include "core/api/ServerReply.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <vector>

#include "platform/base/Text.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"

namespace ServerReply {

Outcome outcomeOf(const Json& answer) {
  if (!answer.is_object() || !answer.contains("error")) return Outcome::refused;
  // The text must match exactly: "00" is a refusal, not a success.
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
  // UTF-16 units never outnumber UTF-8 bytes, so the cheap byte test spares short messages the
  // count. 200 Chinese characters take 600 bytes but 200 units and stay whole.
  if (message.size() > kMaxMessageLength && base::nsLength(message) > kMaxMessageLength) {
    message = base::nsSubstring(message, 0, static_cast<std::ptrdiff_t>(kMaxMessageLength));
  }
  return message;
}

namespace {

// Whether some text at or under `value` is longer than the bound; walks without recursion.
bool hasLongText(const Json& value) {
  std::vector<const Json*> pending{&value};
  while (!pending.empty()) {
    const Json* node = pending.back();
    pending.pop_back();
    if (node->is_string() && node->get_ref<const std::string&>().size() > kMaxTextBytes) return true;
    if (node->is_structured()) {
      // Iterating an object yields its values only, so long keys are not noticed.
      for (const Json& child : *node) pending.push_back(&child);
    }
  }
  return false;
}

}  // namespace

std::optional<Json> withTextsBounded(const Json& answer) {
  // The copy is made only when something must be cut.
  if (!hasLongText(answer)) return std::nullopt;
  Json bounded = answer;
  std::vector<Json*> pending{&bounded};
  while (!pending.empty()) {
    Json* node = pending.back();
    pending.pop_back();
    if (node->is_string()) {
      auto& text = node->get_ref<std::string&>();
      if (text.size() <= kMaxTextBytes) continue;
      // Parsed answers are valid UTF-8: stepping back over continuation bytes lands on a character's start.
      std::size_t end = kMaxTextBytes;
      while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
      // A three-byte character starting at byte 131071 moves `end` back from 131072 to 131071,
      // dropping it whole.
      text.resize(end);
    } else if (node->is_structured()) {
      // These pointers stay valid because only string contents change, never the arrays or objects
      // holding them.
      for (Json& child : *node) pending.push_back(&child);
    }
  }
  return bounded;
}

namespace {

// The failed calls of one action end together: the overlay already showing `status` is not shown again.
void showErrorOnce(const std::string& status) {
  if (ui::MessageHUD::isVisible()) {
    const auto hud = ui::MessageHUD::shared();
    // Another form or status does not count as the same message, so it is shown.
    if (hud->form() == ui::MessageHUD::Form::error && hud->status() == status) return;
  }
  ui::MessageHUD::showErrorWithStatus(status);
}

const char* connectionFailure(int systemError) {
  switch (systemError) {
    case ECONNREFUSED:
      return "连接被拒绝";
    case EHOSTUNREACH:
    case ENETUNREACH:
      return "没有通往它的路由";
    default:
      return "无法建立连接";
  }
}

}  // namespace

void showNoNetwork() {
  showErrorOnce(kNoNetwork);
}

std::optional<std::string> unreachableAddressText(const std::string& address, const net::HttpError& error) {
  // Codes are compared only within this domain; the same number elsewhere may mean something else.
  if (error.domain != net::kUrlErrorDomain) return std::nullopt;
  const char* reason = nullptr;
  switch (error.code) {
    case net::kCannotFindHost:
      reason = "找不到这台主机";
      break;
    case net::kCannotConnect:
      reason = connectionFailure(error.systemError);
      break;
    case net::kSecureConnectionFailed:
      reason = "安全连接失败";
      break;
    case net::kServerCertificateUntrusted:
      reason = "证书被拒绝";
      break;
    default:
      return std::nullopt;
  }
  return "未能连接 " + address + "：" + reason + kNoSettingsFileNote;
}

void showUnreachableAddress(const std::string& address, const net::HttpError& error) {
  if (const auto text = unreachableAddressText(address, error)) showErrorOnce(*text);
}

}  // namespace ServerReply
