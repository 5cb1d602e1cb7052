#pragma once

#include <memory>
#include <string>

#include "platform/base/Json.h"

// One record of the coin: income (1), expense (2) or expiry (-1), the number of coins, the time as the
// server wrote it and what it was for.
struct QuendalModel {
  int operation = 0;
  int score = 0;
  std::string time;
  std::string summary;

  static std::shared_ptr<QuendalModel> QuendalModelWithDictionary(const Json& dictionary);
};
