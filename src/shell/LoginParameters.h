#pragma once

#include <string>

#include "platform/base/Json.h"

// The login request ("1001") as every login sends it: the login screen, registration's automatic login,
// the unlock screen and the application delegate's silent re-login differ only in where the name and
// the enciphered password come from. The push service's ids travel when it has bound this device;
// otherwise both go as empty texts, which the API client drops.
namespace LoginParameters {

Params loginParametersWithNamePwd(const std::string& name, const std::string& encipheredPassword);

}  // namespace LoginParameters
