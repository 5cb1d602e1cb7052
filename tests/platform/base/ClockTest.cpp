/*
 * Pins down the text form of instants, which are doubles counting seconds since 1970 UTC:
 * formatDate writes one by a pattern in a zone, and parseDate reads it back or gives nothing.
 * Where no zone is passed, the installed Clock supplies it, so the case that installs a
 * ManualClock also takes it out again before it ends.
 */
#include "platform/base/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace base {
namespace {

constexpr int kUtc8 = 8 * 3600;

TEST(Clock, FormatsPatternsInTheGivenZone) {
  // 2024-02-29 23:59:58 UTC.
  const double t = 1709251198.0;
  // Eight hours added to 23:59:58 give 07:59:58 the next day, which is 1 March because 29 February
  // is the month's last day. Letters between single quotes are copied as they stand.
  struct Case {
    const char* pattern;
    int offset;
    const char* want;
  } cases[] = {
      {"yyyyMMddHHmmss", 0, "20240229235958"},
      {"yyyyMMddHHmmss", kUtc8, "20240301075958"},
      {"yyyy-MM-dd HH:mm:ss", 0, "2024-02-29 23:59:58"},
      {"yyyy-MM-dd", kUtc8, "2024-03-01"},
      {"MM-dd", 0, "02-29"},
      {"yyyy年MM月dd日", 0, "2024年02月29日"},
      {"HH:mm 'at' yy", 0, "23:59 at 24"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatDate(t, c.pattern, TimeZone::fixed(c.offset)), c.want) << c.pattern;
  }
}

TEST(Clock, WeekYearPatternWritesTheCalendarYear) {
  // 2024-12-30 is in week 1 of 2025; the calendar year must show.
  const double t = *parseDate("2024-12-30", "yyyy-MM-dd", TimeZone::utc());
  EXPECT_EQ(formatDate(t, "YYYY-MM-dd", TimeZone::utc()), "2024-12-30");
}

TEST(Clock, ParsesAndRoundTripsInBothZones) {
  for (int offset : {0, kUtc8}) {
    auto zone = TimeZone::fixed(offset);
    auto t = parseDate("20260101000000", "yyyyMMddHHmmss", zone);
    ASSERT_TRUE(t);
    // The text is local time, so the instant is earlier by the offset: 1767225600 - 28800 =
    // 1767196800 for UTC+8.
    EXPECT_DOUBLE_EQ(*t, 1767225600.0 - offset);
    EXPECT_EQ(formatDate(*t, "yyyy-MM-dd HH:mm:ss", zone), "2026-01-01 00:00:00");
  }
  // A pattern without a year leaves the year at 2000.
  auto shortDate = parseDate("03-15", "MM-dd", TimeZone::utc());
  ASSERT_TRUE(shortDate);
  EXPECT_EQ(formatDate(*shortDate, "yyyy-MM-dd", TimeZone::utc()), "2000-03-15");
}

TEST(Clock, RefusesTextThatDoesNotMatch) {
  // Length, range and separators all count: 13 or 15 digits where 14 are due, month 13, hour 24,
  // and 29 February in 2025, which is no leap year.
  struct Case {
    const char* text;
    const char* pattern;
  } cases[] = {
      {"", "yyyyMMddHHmmss"},
      {"2026010100000", "yyyyMMddHHmmss"},
      {"202601010000001", "yyyyMMddHHmmss"},
      {"20261301000000", "yyyyMMddHHmmss"},
      {"20250229000000", "yyyyMMddHHmmss"},
      {"20260101240000", "yyyyMMddHHmmss"},
      {"2026-01-01", "yyyy-MM-dd HH:mm:ss"},
      {"2026/01/01", "yyyy-MM-dd"},
      {"abcd-01-01", "yyyy-MM-dd"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(parseDate(c.text, c.pattern, TimeZone::utc())) << c.text;
  }
}

TEST(Clock, ManualClockAndZoneAreTheProgramsTime) {
  auto clock = std::make_shared<ManualClock>(1000.0);
  clock->setTimeZone(TimeZone::fixed(kUtc8));
  Clock::install(clock);
  EXPECT_DOUBLE_EQ(Clock::current().now(), 1000.0);
  EXPECT_EQ(formatDate(0, "yyyy-MM-dd HH:mm"), "1970-01-01 08:00");
  Clock::install(nullptr);
  EXPECT_FALSE(Clock::current().isManual());
  EXPECT_GT(Clock::current().now(), 1.6e9);
}

TEST(Clock, DatesBefore1970AndMilliseconds) {
  // Rounds down to -2 and keeps 0.5 as the fraction, giving second 58 and 500 ms.
  EXPECT_EQ(formatDate(-1.5, "yyyy-MM-dd HH:mm:ss.SSS", TimeZone::utc()), "1969-12-31 23:59:58.500");
  EXPECT_EQ(formatDate(1700000000.123, "ss.SSS", TimeZone::utc()), "20.123");
}

TEST(Clock, TimesFromOutsideTheCalendarAreWrittenAsItsNearestEnd) {
  const double infinity = std::numeric_limits<double>::infinity();
  // NaN has no nearest end and is written as 1970. The last row is the final whole second of 9999,
  // still in range, so it keeps .000.
  struct Case {
    double seconds;
    const char* want;
  } cases[] = {
      {1e22 / 1000.0, "9999-12-31 23:59:59.999"},  {1e300, "9999-12-31 23:59:59.999"},
      {infinity, "9999-12-31 23:59:59.999"},       {-1e22, "0001-01-01 00:00:00.000"},
      {-infinity, "0001-01-01 00:00:00.000"},      {std::nan(""), "1970-01-01 00:00:00.000"},
      {253402300799.0, "9999-12-31 23:59:59.000"},
  };
  // Four digits also show that the offset does not carry a time past the end: eight hours more
  // would make the year 10000.
  for (const auto& c : cases) {
    EXPECT_EQ(formatDate(c.seconds, "yyyy-MM-dd HH:mm:ss.SSS", TimeZone::utc()), c.want) << c.seconds;
    // The zone is asked about the instant too; the system's zone converts it to its own time type.
    EXPECT_EQ(formatDate(c.seconds, "yyyy", TimeZone::fixed(kUtc8)).size(), 4u) << c.seconds;
    EXPECT_EQ(formatDate(c.seconds, "yyyy", TimeZone::system()).size(), 4u) << c.seconds;
  }
}

}  // namespace
}  // namespace base
