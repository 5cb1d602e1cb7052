#pragma once

#include <string>

#include "platform/base/Json.h"

// How every screen reads the outcome of an API answer: "error" "0" is success; otherwise the answer's
// "msg" is shown, or the busy text when the server gave none.
namespace ServerReply {

inline constexpr const char* kServerBusy = "服务器繁忙,请稍后再试";
// What a screen shows when the network cannot be reached.
inline constexpr const char* kNoNetwork = "无可用网络";

bool isSuccess(const Json& answer);
// The answer's "msg" as text; `fallback` when it is missing, null or empty, so an overlay never shows
// nothing.
std::string messageOf(const Json& answer, const std::string& fallback = kServerBusy);

}  // namespace ServerReply
