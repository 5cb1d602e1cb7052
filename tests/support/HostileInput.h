#pragma once

#include <string>

namespace support {

// An answer of the server whose "list" nests `levels` arrays: two bytes a level, so 10,000 levels make
// a body of 20 KB.
inline std::string deeplyNestedAnswer(int levels = 10'000) {
  return R"({"error":0,"list":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
}

// A PNG of 68 bytes, checksums right, whose header claims 65535 x 65535 pixels.
inline std::string pngClaimingHugeSize() {
  return std::string(
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\xff\xff\x00\x00\xff\xff\x08"
      "\x06\x00\x00\x00\xb6\x05\xd9\x50\x00\x00\x00\x0b\x49\x44\x41\x54\x78\x9c\x63\x60\x80\x00\x00\x00\x08"
      "\x00\x01\xb7\x58\x73\x95\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
      68);
}

}  // namespace support
