#include "core/widgets/ComputationTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Clock.h"

#include "support/ManualClockTest.h"

namespace {

using ComputationTimeTest = support::ManualClockTest;

TEST_F(ComputationTimeTest, CountsWholeSecondsUntilTheStopTime) {
  const double second = 1'700'000'000.0;  // 2023-11-15 06:13:20 at UTC+8
  struct Case {
    double now;
    const char* stop;
    long want;
  } cases[] = {
      {second, "2023-11-15 06:14:50", 90},
      {second + 0.25, "2023-11-15 06:14:50", 89},  // the fraction of the current second is cut off
      {second, "2023-11-15 05:13:20", -3600},
      {second + 0.25, "2023-11-15 05:13:20", -3600},  // -3600.25 cut toward zero, not down to -3601
      {second + 0.25, "2023-11-15 05:13:21", -3599},
      {second, "2023-11-15 06:13:20", 0},
      {second, "2023-11-16 06:13:20", 86400},
  };
  for (const auto& c : cases) {
    installClock(c.now, base::TimeZone::fixed(8 * 3600));
    EXPECT_EQ(ComputationTime::ComputationTimeWithStopString(c.stop), c.want) << c.stop;
  }
}

TEST_F(ComputationTimeTest, ReadsTheStopTimeInTheDeviceZone) {
  const double second = 1'700'000'000.0;  // 2023-11-14 22:13:20 UTC
  installClock(second, base::TimeZone::utc());
  EXPECT_EQ(ComputationTime::ComputationTimeWithStopString("2023-11-14 22:14:50"), 90);
}

TEST_F(ComputationTimeTest, UnreadableStopTimeGivesZero) {
  installClock(1'700'000'000.0, base::TimeZone::fixed(8 * 3600));
  for (const char* stop :
       {"", "2023-11-15", "2023-11-15 06:14", "2023-02-30 00:00:00", "soon", "2023/11/15 06:14:50"}) {
    EXPECT_EQ(ComputationTime::ComputationTimeWithStopString(stop), 0) << stop;
  }
}

// Sets the process's zone for the system time zone and puts the old one back.
class ScopedTZ {
 public:
  explicit ScopedTZ(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTZ() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST_F(ComputationTimeTest, CountsWallClockTimeAcrossADaylightSavingChange) {
  ScopedTZ berlin("Europe/Berlin");
  // 2024-03-31 00:00:00 in Berlin (CET); clocks jump from 02:00 to 03:00 that night.
  installClock(1'711'839'600.0, base::TimeZone::system());
  ASSERT_EQ(base::formatDate(clock_->now(), "yyyy-MM-dd HH:mm:ss"), "2024-03-31 00:00:00");
  // Three real hours pass until 04:00 CEST, but the wall clock moves four.
  EXPECT_EQ(ComputationTime::ComputationTimeWithStopString("2024-03-31 04:00:00"), 4 * 3600);
}

}  // namespace
