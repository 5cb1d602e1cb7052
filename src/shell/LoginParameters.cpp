/*
 * Builds the login request's parameters from a name, a password the caller has already enciphered,
 * and the push service's ids.
 */
#include "shell/LoginParameters.h"

#include "platform/services/PushService.h"

namespace LoginParameters {

Params loginParametersWithNamePwd(const std::string& name, const std::string& encipheredPassword) {
  const auto& push = services::PushService::shared();
  // The user id alone decides: without it the channel id is left empty too.
  const bool bound = push.getUserId().has_value();
  return Params{{"OPT", "1001"},
                {"name", name},
                {"pwd", encipheredPassword},
                {"userId", bound ? *push.getUserId() : std::string()},
                {"channelId", bound ? push.getChannelId().value_or(std::string()) : std::string()},
                {"deviceType", "2"}};
}

}  // namespace LoginParameters
