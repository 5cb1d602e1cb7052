#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/BuildSettings.h"

namespace support {

// A settings file for the program that points it at a server stand-in on `baseAddress`, with the
// stand-in's test values for everything else.
inline void writeStandinSettings(const std::filesystem::path& path, const std::string& baseAddress) {
  const auto s = base::BuildSettings::standinDefaults();
  // Each inner list is a pair that starts with a string, so json builds an object and not an
  // array. The stream is a temporary: it closes, and so flushes, at the end of this statement, and
  // a program started right after the call reads the whole file. An existing file is replaced.
  std::ofstream(path) << nlohmann::json{{"api_base_address", baseAddress},
                                        {"signing_key", s.signingKey},
                                        {"field_encryption_key", s.fieldKey},
                                        {"token_partner_id", s.partnerId},
                                        {"token_app_key", s.appKey},
                                        {"reachability_host", s.reachabilityHost},
                                        {"service_hotline", s.serviceHotline},
                                        {"push_api_key", s.pushApiKey},
                                        {"wechat_app_id", s.wechatAppId},
                                        {"wechat_app_secret", s.wechatAppSecret},
                                        {"qq_app_id", s.qqAppId},
                                        {"qq_app_key", s.qqAppKey},
                                        {"share_app_key", s.shareAppKey}}
                             .dump();
}

}  // namespace support
