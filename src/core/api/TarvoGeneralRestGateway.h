#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Json.h"

// Signs an address with its query parameters: a time stamp "_t" joins the parameters and "_s" carries
// the MD5 of the sorted parameters followed by the key.
class TarvoGeneralRestGateway {
 public:
  // Nothing, and the parameters untouched, when they already hold "_s" or "_t" or the key is empty.
  // Otherwise "_t" is added to the caller's parameters (so a second call with them gives nothing).
  static std::optional<std::string> buildUrlKeyParameters(std::string_view address, std::string_view key,
                                                          Params& parameters);
};
