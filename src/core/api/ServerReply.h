#pragma once

#include <optional>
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

// The longest text an answer brings, in bytes: many times the longest page of terms the server sends,
// and a bound on what any view is handed from it. A longer text is cut there, between characters.
inline constexpr std::size_t kMaxTextBytes = 128 * 1024;

enum class Outcome { success, refused, tokenInvalid, sessionEnded };

Outcome outcomeOf(const Json& answer);
bool isSuccess(const Json& answer);
// The answer's "msg" as text, cut to kMaxMessageLength characters; `fallback` when it is missing, null,
// empty or only blanks, so an overlay never shows nothing.
std::string messageOf(const Json& answer, const std::string& fallback = kServerBusy);

// The answer with every text in it (at any depth) longer than kMaxTextBytes cut to at most that many
// bytes, never inside a character; nothing when no text is that long.
std::optional<Json> withTextsBounded(const Json& answer);

// Shows kNoNetwork in the error form of the message overlay, unless the overlay shows it already: the
// failed calls of one action end together, so the user reads the message once per action.
void showNoNetwork();

}  // namespace ServerReply
