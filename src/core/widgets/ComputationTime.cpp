#include "core/widgets/ComputationTime.h"

#include <cmath>

#include "platform/base/Clock.h"
#include "platform/base/value.h"

long ComputationTime::ComputationTimeWithStopString(std::string_view stop) {
  const base::Clock& clock = base::Clock::current();
  const base::TimeZone& zone = clock.timeZone();
  const auto stopTime = base::parseDate(stop, "yyyy-MM-dd HH:mm:ss", zone);
  if (!stopTime) return 0;
  // Both ends carry their own zone offset, so an hour won or lost to daylight saving between now and
  // the stop time counts as the wall clock shows it.
  const double now = clock.now();
  const double from = now + zone.offsetAt(now);
  const double to = *stopTime + zone.offsetAt(*stopTime);
  return static_cast<long>(base::saturatedInt64(to - from));
}
