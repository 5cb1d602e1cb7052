/*
 * Finds, reads and checks the program's settings and keeps the installed set for the whole
 * process. resolve picks the file from the arguments or the environment value, or falls back to
 * built-in values. load reads that file under a size limit, checks who controls it, parses it,
 * fills the fields from a table and validates them. Failures come back as a message in the Result,
 * with no settings beside it. A caller passes good settings to install, after which current
 * returns them.
 */
#include "platform/base/BuildSettings.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/BoundedFile.h"
#include "platform/base/Json.h"
#include "platform/base/Text.h"
#include "platform/base/TrustedPath.h"

namespace base {
namespace {

// A settings file is a few hundred bytes; anything far larger is not one.
constexpr std::size_t kMaxFileSize = 1 << 20;

// Ties a JSON key to the member it fills, so that one loop can read them all.
struct Field {
  const char* key;
  std::string BuildSettings::*member;
};

// The required texts: load fails if one is missing or is not a string. The same table tells known
// keys from unknown ones, so a key added here is both demanded and recognised. Optional keys are
// handled by name in load.
constexpr Field kFields[] = {
    {"api_base_address", &BuildSettings::apiBaseAddress},
    {"signing_key", &BuildSettings::signingKey},
    {"field_encryption_key", &BuildSettings::fieldKey},
    {"token_partner_id", &BuildSettings::partnerId},
    {"token_app_key", &BuildSettings::appKey},
    {"reachability_host", &BuildSettings::reachabilityHost},
    {"service_hotline", &BuildSettings::serviceHotline},
    {"push_api_key", &BuildSettings::pushApiKey},
    {"wechat_app_id", &BuildSettings::wechatAppId},
    {"wechat_app_secret", &BuildSettings::wechatAppSecret},
    {"qq_app_id", &BuildSettings::qqAppId},
    {"qq_app_key", &BuildSettings::qqAppKey},
    {"share_app_key", &BuildSettings::shareAppKey},
};

// An empty optional marks the failure; the warnings stay empty too.
BuildSettings::Result failure(std::string error) {
  return {std::nullopt, std::move(error), {}};
}

std::string quoted(std::string_view key) {
  return "\"" + std::string(key) + "\"";
}

// Compares ASCII ranges, so the result does not depend on the locale, and a negative char is
// simply no digit.
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isLetterOrDigit(char c) {
  return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Demands the exact length as well as the kind of each character.
bool allOf(std::string_view s, std::size_t length, bool (*pred)(char)) {
  return s.size() == length && std::all_of(s.begin(), s.end(), pred);
}

// Changes ASCII letters only; other bytes pass through as they are.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Dotted IPv4 addresses pass as well, since digits and dots are allowed. Characters such as "@",
// "/" and ":" do not, which keeps a user name or a port out of the host.
bool isHostName(std::string_view host) {
  if (host.empty() || host.front() == '.' || host.front() == '-') return false;
  return std::all_of(host.begin(), host.end(),
                     [](char c) { return isLetterOrDigit(c) || c == '-' || c == '.'; });
}

// Expects the address without its brackets. The colon is required so that a plain word of hex
// letters is not taken for an address.
bool isIPv6Literal(std::string_view host) {
  return !host.empty() && host.find(':') != std::string_view::npos &&
         std::all_of(host.begin(), host.end(), [](char c) {
           return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
         });
}

bool isLoopbackIPv4(std::string_view host) {
  int parts = 0;
  int first = -1;
  while (!host.empty()) {
    std::size_t dot = host.find('.');
    std::string_view part = host.substr(0, dot);
    // The limit of three digits also keeps stoi within range, so it cannot throw.
    if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), isDigit)) return false;
    int value = std::stoi(std::string(part));
    if (value > 255) return false;
    if (parts == 0) first = value;
    ++parts;
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
    // Nothing left after a dot means the text ended in one, as in "127.0.0.1.", which is refused.
    if (host.empty()) return false;
  }
  return parts == 4 && first == 127;
}

// Compares the whole host, in lower case, so a longer name that merely begins with "localhost"
// does not count.
bool isLoopback(std::string_view host) {
  const std::string h = lower(host);
  return h == "localhost" || h == "::1" || h == "0:0:0:0:0:0:0:1" || isLoopbackIPv4(h);
}

// What later checks need from an address. The host is kept without brackets, and the port is
// checked but not kept.
struct Address {
  bool https = false;
  std::string host;
};

// scheme "://" host [":" port] ["/"]: the base every server path is joined to, so nothing more.
std::optional<Address> parseBaseAddress(std::string_view s) {
  Address a;
  const std::size_t sep = s.find("://");
  if (sep == std::string_view::npos) return std::nullopt;
  const std::string scheme = lower(s.substr(0, sep));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  a.https = scheme == "https";
  std::string_view rest = s.substr(sep + 3);
  const std::size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  if (end != std::string_view::npos && rest.substr(end) != "/") return std::nullopt;

  std::string_view port;
  // A bracketed IPv6 address is taken first, because its own colons would otherwise be read as the
  // start of a port.
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    a.host = std::string(authority.substr(1, close - 1));
    if (!isIPv6Literal(a.host)) return std::nullopt;
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
      if (port.empty()) return std::nullopt;
    }
  } else {
    // A user name is refused on either path: in "user@host" the "@" is no host character, and in
    // "user:word@host" the text after the colon is no port number.
    const std::size_t colon = authority.find(':');
    a.host = std::string(authority.substr(0, colon));
    if (!isHostName(a.host)) return std::nullopt;
    if (colon != std::string_view::npos) {
      port = authority.substr(colon + 1);
      if (port.empty()) return std::nullopt;
    }
  }
  if (!port.empty()) {
    // Five digits at most keep stoi in range; the check below then refuses values such as 99999.
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), isDigit)) return std::nullopt;
    const int value = std::stoi(std::string(port));
    if (value < 1 || value > 65535) return std::nullopt;
  }
  return a;
}

// Checks the values; messages name the key and the rule, never the value. The caller names the file.
std::optional<std::string> validate(BuildSettings& s) {
  // Once this succeeds the address is not empty and ends in at most one "/", which is why back()
  // and a single pop_back() are enough further down.
  auto address = parseBaseAddress(s.apiBaseAddress);
  if (!address) {
    return "settings: \"api_base_address\" must be an http or https address of a host (no path, query or "
           "user name)";
  }
  if (!address->https && !isLoopback(address->host)) {
    return std::string("settings: \"api_base_address\" must use https (plain http only for loopback)");
  }
  // Server paths begin with "/", so the base must not end with one.
  if (s.apiBaseAddress.back() == '/') s.apiBaseAddress.pop_back();
  if (!allOf(s.signingKey, 16, isLetterOrDigit))
    return "settings: \"signing_key\" must be 16 letters and digits";
  if (!allOf(s.fieldKey, 16, isLetterOrDigit)) {
    return "settings: \"field_encryption_key\" must be 16 letters and digits";
  }
  if (!allOf(s.partnerId, 6, isDigit)) return "settings: \"token_partner_id\" must be 6 digits";
  if (!allOf(s.appKey, 8, isDigit)) return "settings: \"token_app_key\" must be 8 digits";
  if (!isHostName(s.reachabilityHost) && !isIPv6Literal(s.reachabilityHost)) {
    return "settings: \"reachability_host\" must be a host name or address";
  }
  if (s.serviceHotline.empty()) return "settings: \"service_hotline\" must not be empty";
  // The push, WeChat, QQ and share values have no rule here: load has made sure they are texts,
  // and they may be empty.
  return std::nullopt;
}

// A scheme is a letter followed by letters, digits, "+", "-" or "."; a device has a few dozen at most.
constexpr std::size_t kMaxSchemes = 64;
constexpr std::size_t kMaxSchemeLength = 64;

bool isScheme(std::string_view s) {
  // The first character must be a letter, so "1abc" is refused although digits may follow later.
  if (s.empty() || s.size() > kMaxSchemeLength || isDigit(s.front()) || !isLetterOrDigit(s.front()))
    return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return isLetterOrDigit(c) || c == '+' || c == '-' || c == '.'; });
}

// Returns the message on failure and nothing on success. Entries before a bad one are already in
// the list by then, so the caller has to drop it, as load does by returning a failure.
std::optional<std::string> readSchemes(const Json& list, std::vector<std::string>& into) {
  const std::string wrong = "settings: \"installed_applications\" must be a list of at most " +
                            std::to_string(kMaxSchemes) + " URL schemes such as \"weixin\"";
  if (!list.is_array() || list.size() > kMaxSchemes) return wrong;
  for (const auto& item : list) {
    if (!item.is_string() || !isScheme(item.get<std::string>())) return wrong;
    // Schemes are case-insensitive, so they are stored in lower case and can be compared directly.
    into.push_back(lower(item.get<std::string>()));
  }
  return std::nullopt;
}

// Created on first use, so current() has the built-in values to return even when nothing was
// installed.
BuildSettings& installed() {
  static BuildSettings settings = BuildSettings::standinDefaults();
  return settings;
}

}  // namespace

// Applies the address rule of validate to one text, without changing it or giving a message. The
// two must stay in step.
bool BuildSettings::isAllowedBaseAddress(std::string_view address) {
  const auto parsed = parseBaseAddress(address);
  return parsed && (parsed->https || isLoopback(parsed->host));
}

// The settings used when no file is named. They do not pass through validate, so a value changed
// here has to keep its rules by hand; the plain http address fits because its host is loopback.
BuildSettings BuildSettings::standinDefaults() {
  BuildSettings s;
  s.apiBaseAddress = "http://127.0.0.1:8808";
  s.signingKey = "StandinSignKey16";
  s.fieldKey = "StandinFieldKey1";
  s.partnerId = "100001";
  s.appKey = "20000002";
  s.reachabilityHost = "127.0.0.1";
  s.serviceHotline = "400-000-0000";
  s.downloadHost = "127.0.0.1";
  s.pushApiKey = "standin-push-api-key";
  s.wechatAppId = "wx00000000standin";
  s.wechatAppSecret = "standin-wechat-app-secret";
  s.qqAppId = "100000001";
  s.qqAppKey = "standin-qq-app-key";
  s.shareAppKey = "standin-share-app-key";
  return s;
}

BuildSettings::Result BuildSettings::load(const std::string& path) {
  const auto file = readBoundedFile(path, kMaxFileSize);
  if (!file.ok()) return failure("settings: cannot read " + path + ": " + file.problem);
  // The keys and the address the login goes to: never what another user could have put there.
  if (auto why = whyOthersControl(path); !why.empty()) {
    // Refused before any of the text is parsed, so nothing in such a file has an effect.
    return failure("settings: " + path + " is not used: " + why + "; " + kTrustRule);
  }
  const std::string& text = *file.bytes;

  // Depth is checked on the raw text, ahead of the parser, so deeply nested input never reaches
  // it.
  if (!jsonTextDepthWithin(text))
    return failure("settings: " + path + " is not valid JSON (nested too deep)");
  Json json;
  // parse_error derives from exception, so its handler has to stand first; otherwise the byte
  // position would never be reported.
  try {
    json = Json::parse(text);
  } catch (const Json::parse_error& e) {
    // The parser's own message quotes the text around the fault, which may be a key's value.
    return failure("settings: " + path + " is not valid JSON (at byte " + std::to_string(e.byte) + ")");
  } catch (const Json::exception&) {
    // Well-formed text the parser still cannot hold, such as a number beyond double range (1e999).
    return failure("settings: " + path + " is not valid JSON (a value out of range)");
  }
  // A bare list or number is valid JSON too, but has no keys to look up.
  if (!json.is_object()) return failure("settings: " + path + " must hold a JSON object");

  // Starts from an empty object and not from the built-in values, so a file cannot silently mix
  // its own values with those.
  BuildSettings s;
  for (const Field& f : kFields) {
    auto it = json.find(f.key);
    if (it == json.end()) return failure("settings: " + quoted(f.key) + " is missing in " + path);
    if (!it->is_string()) return failure("settings: " + quoted(f.key) + " must be a text in " + path);
    s.*f.member = it->get<std::string>();
  }
  // Optional: without the key the list stays as BuildSettings starts it.
  if (auto it = json.find("installed_applications"); it != json.end()) {
    if (auto error = readSchemes(*it, s.installedApplications))
      return failure(std::move(*error) + " in " + path);
  }
  if (auto it = json.find("download_host"); it != json.end()) {
    if (!it->is_string() || !isHostName(it->get<std::string>()))
      return failure("settings: \"download_host\" must be a host name in " + path);
    s.downloadHost = it->get<std::string>();
  }
  // Runs after the fields are filled, and may also strip the final "/" from the base address.
  if (auto error = validate(s)) return failure(std::move(*error) + " in " + path);
  // A misspelt key would otherwise pass in silence while its value is never read.
  std::vector<std::string> warnings;
  // Reached only when the settings are good, so warnings come with a usable result and never with
  // an error.
  for (const auto& item : json.items()) {
    const std::string& key = item.key();
    const bool known =
        key == "installed_applications" || key == "download_host" ||
        std::any_of(std::begin(kFields), std::end(kFields), [&key](const Field& f) { return key == f.key; });
    if (!known)
      warnings.push_back("settings: unknown key \"" + printable(key) + "\" in " + printable(path) +
                         " is ignored");
  }
  return {std::move(s), {}, std::move(warnings)};
}

// An argument wins over the environment value, and among several arguments the last wins:
// "--settings a --settings=b" loads b. Other arguments are passed over. Once a file is named, a
// failure to load it is returned as it is, with no fallback to the built-in values.
BuildSettings::Result BuildSettings::resolve(const std::vector<std::string>& args, const char* envValue) {
  constexpr std::string_view kOption = "--settings";
  std::optional<std::string> path;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == kOption) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        return failure("settings: \"--settings\" needs the name of a settings file");
      }
      // Steps over the file name, so it is not examined as an option itself.
      path = args[++i];
    } else if (arg.substr(0, kOption.size() + 1) == "--settings=") {
      // Nothing follows the "=", which is an error like a missing name.
      if (arg.size() == kOption.size() + 1)
        return failure("settings: \"--settings\" needs the name of a settings file");
      path = std::string(arg.substr(kOption.size() + 1));
    }
  }
  if (path) return load(*path);
  // An environment value that is set but empty counts as not set.
  if (envValue && *envValue) return load(envValue);
  return {standinDefaults(), {}, {}};
}

// Returns a reference to the one shared object, so a caller that holds it sees the new values
// after a later install.
const BuildSettings& BuildSettings::current() {
  return installed();
}

// Replaces the shared settings as given, without validating them; load has already done that for
// settings read from a file.
void BuildSettings::install(BuildSettings settings) {
  installed() = std::move(settings);
}

// Leaves out the signing and field keys, the app keys and the app secrets. A field added here
// appears wherever the text is printed.
std::string BuildSettings::describe() const {
  return "api base address " + apiBaseAddress + ", reachability host " + reachabilityHost +
         ", service hotline " + serviceHotline + ", wechat app id " + wechatAppId + ", qq app id " + qqAppId;
}

}  // namespace base
