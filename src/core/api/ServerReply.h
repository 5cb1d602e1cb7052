#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/net/HttpError.h"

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

// A run that found no settings file tries the stand-in's address, which nothing answers on a machine
// without the stand-in: "no network" would send the person to look at a network that is up. Such a run
// says instead which address it tried and why no answer came:
//
// clang-format off
//   failure of the request                         || shown
//   host not found                                 || 未能连接 <address>：找不到这台主机<no file>
//   connection failed, refused                     || 未能连接 <address>：连接被拒绝<no file>
//   connection failed, no route (host or network)  || 未能连接 <address>：没有通往它的路由<no file>
//   connection failed, other or unknown reason     || 未能连接 <address>：无法建立连接<no file>
//   secure connection failed                       || 未能连接 <address>：安全连接失败<no file>
//   certificate untrusted                          || 未能连接 <address>：证书被拒绝<no file>
//   any other (time-out, lost, unreadable answer)  || nothing: that failure is not the address's
// clang-format on
//
// where <no file> is kNoSettingsFileNote. The address is the settings' own (scheme, host and port).
inline constexpr const char* kNoSettingsFileNote = "（没有设置文件，这是测试服务器的地址）";
std::optional<std::string> unreachableAddressText(const std::string& address, const net::HttpError& error);

// Shows unreachableAddressText in the error form of the message overlay, once per action as
// showNoNetwork; nothing for a failure the table does not name.
void showUnreachableAddress(const std::string& address, const net::HttpError& error);

}  // namespace ServerReply
