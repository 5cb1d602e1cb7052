#pragma once

#include <string_view>

class ComputationTime {
 public:
  // Whole seconds from now until a wall-clock time "yyyy-MM-dd HH:mm:ss" of the device's zone, cut toward
  // zero; negative once it has passed. A text that is not such a time gives 0, so a countdown shows as
  // ended rather than running on a made-up time.
  static long ComputationTimeWithStopString(std::string_view stop);
};
