/*
 * Checks that converDateWithFormat reads milliseconds since 1970 from text and writes them out in
 * the zone of the installed clock, so each case sets its zone before converting. Bad text is not
 * refused but read as far as it parses.
 */
#include "core/widgets/NSStringDate.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/Clock.h"

#include "support/ManualClockTest.h"

namespace {

class NSStringDateTest : public support::ManualClockTest {
 protected:
  // kStart does not affect the results here: the formatted instant comes from the millisecond
  // text.
  void useZone(int secondsEastOfGMT) { installClock(kStart, base::TimeZone::fixed(secondsEastOfGMT)); }
};

TEST_F(NSStringDateTest, FormatsMillisecondsInTheDeviceZone) {
  struct Case {
    int zone;
    const char* millis;
    const char* pattern;
    const char* want;
  } cases[] = {
      {8 * 3600, "0", "yyyy", "1970"},
      {-5 * 3600, "0", "yyyy", "1969"},  // west of GMT the first instant of 1970 is still 1969
      {8 * 3600, "1700000000000", "yyyy-MM-dd HH:mm:ss", "2023-11-15 06:13:20"},
      {0, "1700000000000", "yyyy-MM-dd HH:mm:ss", "2023-11-14 22:13:20"},
      {0, "1700000000500", "ss.SSS", "20.500"},
      {0, "1.7e12", "yyyy", "2023"},
      {0, " 86400000xyz", "yyyy-MM-dd", "1970-01-02"},  // read by its numeric prefix
      {0, "soon", "yyyy-MM-dd", "1970-01-01"},          // unreadable reads as 0
  };
  for (const auto& c : cases) {
    useZone(c.zone);
    EXPECT_EQ(NSStringDate::converDateWithFormat(c.millis, c.pattern), c.want)
        << c.millis << " " << c.pattern;
  }
}

}  // namespace
