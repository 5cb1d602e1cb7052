#pragma once

#include <string>

namespace support {

// An answer of the server whose "list" nests `levels` arrays: two bytes a level, so 10,000 levels make
// a body of 20 KB.
inline std::string deeplyNestedAnswer(int levels = 10'000) {
  return R"({"error":0,"list":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
}

}  // namespace support
