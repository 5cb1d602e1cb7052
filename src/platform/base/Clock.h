#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// A time zone as the device reports it: the system's own zone, or a fixed offset (tests run in UTC and
// in UTC+8).
class TimeZone {
 public:
  static TimeZone utc() { return TimeZone(false, 0); }
  static TimeZone fixed(int secondsEastOfGMT) { return TimeZone(false, secondsEastOfGMT); }
  static TimeZone system() { return TimeZone(true, 0); }

  // Seconds east of GMT at the instant `secondsSince1970`.
  int offsetAt(double secondsSince1970) const;
  bool isSystem() const { return system_; }

 private:
  TimeZone(bool system, int offset) : system_(system), offset_(offset) {}
  bool system_;
  int offset_;
};

// All time of the program comes from here: real in the program, manual in tests. The device time zone
// belongs to the clock.
class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since 1970-01-01 00:00:00 UTC.
  virtual double now() const = 0;
  virtual bool isManual() const { return false; }

  const TimeZone& timeZone() const { return zone_; }
  void setTimeZone(TimeZone zone) { zone_ = zone; }

  // The clock in use; a real clock in the system zone until another is installed.
  static Clock& current();
  static void install(std::shared_ptr<Clock> clock);

 private:
  TimeZone zone_ = TimeZone::system();
};

class RealClock : public Clock {
 public:
  double now() const override;
};

// Time stands still until a test moves it; RunLoop::advance moves it and fires due timers on the way.
class ManualClock : public Clock {
 public:
  explicit ManualClock(double start = 1'700'000'000.0) : now_(start) {}
  double now() const override { return now_; }
  bool isManual() const override { return true; }
  void set(double secondsSince1970) { now_ = secondsSince1970; }

 private:
  double now_;
};

// Date patterns in the platform's notation: "yyyy" (calendar year; "YYYY" is read as the calendar year
// too), "MM", "dd", "HH", "mm", "ss", "SSS"; any other character is literal; text in single quotes is
// literal. A time before year 1 or after year 9999 (or not a number) is written as the nearest of those
// ends (not a number as 1970), since times come from outside and may be anything.
std::string formatDate(double secondsSince1970, std::string_view pattern, const TimeZone& zone);
std::string formatDate(double secondsSince1970, std::string_view pattern);  // the clock's zone
// Whole text must match the pattern; fields must be in range.
std::optional<double> parseDate(std::string_view text, std::string_view pattern, const TimeZone& zone);
std::optional<double> parseDate(std::string_view text, std::string_view pattern);  // the clock's zone

}  // namespace base
