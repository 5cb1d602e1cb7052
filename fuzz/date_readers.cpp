// Every reader of a date the server sends: millisecond times written with the patterns the screens use
// (as a text, as a JSON number, as the "time" member of a date object), and wall-clock texts read back
// with their patterns, in UTC, in UTC+8 and in the system's zone.
#include <nlohmann/json.hpp>

#include "FuzzInput.h"
#include "core/widgets/ComputationTime.h"
#include "core/widgets/NSStringDate.h"
#include "invest/RecordKind.h"
#include "platform/base/Clock.h"
#include "platform/base/value.h"

namespace {

constexpr const char* kPatterns[] = {"yyyy-MM-dd", "MM-dd",  "yyyy-MM-dd HH:mm:ss", "yyyyMMddHHmmss",
                                     "YYYY-MM-dd", "ss.SSS", "y-M-d H:m:s"};

void writeEverywhere(double seconds) {
  for (const char* pattern : kPatterns) {
    for (const auto& zone :
         {base::TimeZone::utc(), base::TimeZone::fixed(8 * 3600), base::TimeZone::system()})
      base::formatDate(seconds, pattern, zone);
  }
}

void readEverywhere(std::string_view text) {
  for (const char* pattern : kPatterns) {
    for (const auto& zone :
         {base::TimeZone::utc(), base::TimeZone::fixed(8 * 3600), base::TimeZone::system()}) {
      if (auto seconds = base::parseDate(text, pattern, zone)) writeEverywhere(*seconds);
    }
  }
  ComputationTime::ComputationTimeWithStopString(text);
}

void readTime(const Json& value) {
  writeEverywhere(base::doubleValue(value) / 1000.0);
  writeEverywhere(base::doubleValue(value));
  RecordText::dateOf(Json{{"time", value}});
  RecordText::dateOf(value);
  NSStringDate::converDateWithFormat(base::textOf(value), "yyyy-MM-dd");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::textOf(data, size);
  readEverywhere(text);
  readTime(Json(std::string(text)));

  const Json document = fuzz::answerOf(data, size);
  if (document.is_discarded()) return 0;
  readTime(document);
  if (document.is_object() || document.is_array()) {
    for (const auto& value : document) readTime(value);
  }
  return 0;
}
