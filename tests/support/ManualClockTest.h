#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/Clock.h"

namespace support {

// A test on a manual clock: 2023-11-15 06:13:20 in a device zone of UTC+8 unless the test installs
// another; the real clock comes back afterwards.
class ManualClockTest : public ::testing::Test {
 protected:
  static constexpr double kStart = 1'700'000'000.0;
  static constexpr int kUtc8 = 8 * 3600;

  void SetUp() override { installClock(kStart, base::TimeZone::fixed(kUtc8)); }
  void TearDown() override { base::Clock::install(nullptr); }

  void installClock(double now, base::TimeZone zone) {
    clock_ = std::make_shared<base::ManualClock>(now);
    clock_->setTimeZone(zone);
    base::Clock::install(clock_);
  }

  std::shared_ptr<base::ManualClock> clock_;
};

}  // namespace support
