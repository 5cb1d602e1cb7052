#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"

// One audit item of the credit points: what was audited, when, the points it earned and the advice
// that came with it.
struct IntegralDetail {
  std::string auditItemName;
  int score = 0;
  // "yyyy-MM-dd" in the device's time zone; absent when the item has no audit time.
  std::optional<std::string> auditTime;
  std::string suggestion;

  static IntegralDetail fromItem(const Json& item);
};
