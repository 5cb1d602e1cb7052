#pragma once

#include <string>

#include "platform/base/Json.h"

// How every answer of the API is read, by the request road and by every screen alike: "error" written
// as text is "0" for success, "-999" when the access token is no longer valid and "-22" when the
// session was ended elsewhere; any other value, a missing, null, fractional or malformed one included, is
// a refusal, so an answer never leaves a screen without an outcome. A refusal shows the answer's "msg",
// or the busy text when the server gave none.
namespace ServerReply {

inline constexpr const char* kServerBusy = "服务器繁忙,请稍后再试";
// What a screen shows when the network cannot be reached.
inline constexpr const char* kNoNetwork = "无可用网络";
// The longest message shown from an answer, in characters (UTF-16 units): an overlay holds a sentence or two,
// and laying out a text costs time with its length.
inline constexpr std::size_t kMaxMessageLength = 200;

enum class Outcome { success, refused, tokenInvalid, sessionEnded };

Outcome outcomeOf(const Json& answer);
bool isSuccess(const Json& answer);
// The answer's "msg" as text, cut to kMaxMessageLength characters; `fallback` when it is missing, null,
// empty or only blanks, so an overlay never shows nothing.
std::string messageOf(const Json& answer, const std::string& fallback = kServerBusy);

// Shows kNoNetwork in the error form of the message overlay, unless the overlay shows it already: the
// failed calls of one action end together, so the user reads the message once per action.
void showNoNetwork();

}  // namespace ServerReply
