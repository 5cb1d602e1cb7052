#pragma once

// Inside the data folder's own sources only.

#include <sys/types.h>

#include <string>
#include <system_error>

#include "platform/base/Text.h"
#include "platform/base/TrustedPath.h"

namespace store::datafolder {

inline std::string errnoText(int error) {
  return std::generic_category().message(error);
}

using base::ownerText;

}  // namespace store::datafolder
