#include "core/api/ServerReply.h"

#include <nlohmann/json.hpp>

#include "platform/base/value.h"

namespace ServerReply {

bool isSuccess(const Json& answer) {
  return answer.is_object() && answer.contains("error") && base::textOf(answer, "error") == "0";
}

std::string messageOf(const Json& answer, const std::string& fallback) {
  std::string message = base::textOf(answer, "msg");
  return message.empty() ? fallback : message;
}

}  // namespace ServerReply
