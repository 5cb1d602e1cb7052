#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// What the program is built against: the API's address and the keys issued with the access to it. The
// secrets among them (signing key, field-encryption key, partner id, application key, push key, share
// keys) are never logged, shown or written back; only the stand-in server's test values are compiled in.
struct BuildSettings {
  std::string apiBaseAddress;  // scheme, host and port, without a trailing "/"
  std::string signingKey;
  std::string fieldKey;  // the field-encryption key
  std::string partnerId;
  std::string appKey;
  std::string reachabilityHost;
  std::string serviceHotline;
  std::string pushApiKey;
  std::string wechatAppId;
  std::string wechatAppSecret;
  std::string qqAppId;
  std::string qqAppKey;
  std::string shareAppKey;  // the sharing service's own application key
  // URL schemes of the other applications installed on the device ("weixin", "mqq"); none by default.
  std::vector<std::string> installedApplications;
  // Host of the page that offers the newest version of the application (reached over https).
  std::string downloadHost;
  // No settings file was found and these are the stand-in's values in their place: a failure to reach
  // the address then names it rather than blame the network.
  bool withoutSettingsFile = false;

  struct Result;

  // The values of the loopback server stand-in.
  static BuildSettings standinDefaults();
  // Whether an API base address may carry the user's data: https, or plain http only to a loopback host.
  static bool isAllowedBaseAddress(std::string_view address);

  // Reads a JSON object with the keys "api_base_address", "signing_key", "field_encryption_key",
  // "token_partner_id", "token_app_key", "reachability_host", "service_hotline", "push_api_key",
  // "wechat_app_id", "wechat_app_secret", "qq_app_id", "qq_app_key" and "share_app_key", all texts and all
  // required; and optionally "installed_applications", a list of URL schemes.
  static Result load(const std::string& path);

  // "--settings FILE" (or "--settings=FILE") among the program's arguments, else the file named by the
  // environment value (QINGLAN_SETTINGS, passed by the caller; null or empty when unset), else the
  // stand-in's values.
  static Result resolve(const std::vector<std::string>& args, const char* envValue);

  // The settings in force: the stand-in's values until the program installs its own at start (or a test
  // in its set-up); install before anything reads them.
  static const BuildSettings& current();
  static void install(BuildSettings settings);

  // The fields that are not secret, for a log line.
  std::string describe() const;

  bool operator==(const BuildSettings&) const = default;
};

// Either settings or one line saying which key or file is wrong; the line never holds a secret.
struct BuildSettings::Result {
  std::optional<BuildSettings> settings;
  std::string error;
  // Lines about keys the file holds that no setting reads; the settings are still good.
  std::vector<std::string> warnings;
  bool ok() const { return settings.has_value(); }
};

}  // namespace base
