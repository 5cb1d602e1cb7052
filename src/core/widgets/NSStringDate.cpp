/*
 * Converts a millisecond text to seconds, keeping the fraction, and formats it as a date: "1500"
 * is formatted as 1.5 seconds.
 */
#include "core/widgets/NSStringDate.h"

#include <nlohmann/json.hpp>

#include "platform/base/Clock.h"
#include "platform/base/value.h"

namespace NSStringDate {

std::string converDateWithFormat(std::string_view milliseconds, std::string_view pattern) {
  const double seconds = base::doubleValue(Json(std::string(milliseconds))) / 1000.0;
  return base::formatDate(seconds, pattern);
}

}  // namespace NSStringDate
