#pragma once

// Inside the data folder's own sources only.

#include <pwd.h>
#include <sys/types.h>

#include <string>
#include <system_error>

#include "platform/base/Text.h"

namespace store::datafolder {

inline std::string errnoText(int error) {
  return std::generic_category().message(error);
}

// "uid N (name)", the name where the system knows one.
inline std::string ownerText(uid_t uid) {
  std::string text = "uid " + std::to_string(uid);
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name) {
    text += " (" + base::printable(found->pw_name) + ")";
  }
  return text;
}

}  // namespace store::datafolder
