#pragma once

#include <string>
#include <vector>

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

// JSON values this program cannot hold: numbers beyond double range (which the parser reports with an
// exception of its own kind, out_of_range, not parse_error), nesting past the bound, strings that are
// not UTF-8 and a text cut short.
struct HostileJsonValue {
  const char* name;
  std::string text;
};

inline std::vector<HostileJsonValue> hostileJsonValues() {
  return {
      {"a number beyond double range", "1e999"},
      {"a negative one", "-1e999"},
      {"an integer of 400 digits", "1" + std::string(400, '0')},
      {"one inside a list", "[0, 1e400]"},
      {"nesting past the bound", std::string(10'000, '[') + std::string(10'000, ']')},
      {"bytes that are not UTF-8", "\"\xff\xfe\""},
      {"a lone surrogate", R"("\ud800")"},
      {"a text cut short", R"("cut)"},
  };
}

// `object`, a JSON object's text, with the key "x" (which nothing reads) holding `value`.
inline std::string withHostileValue(const std::string& object, const std::string& value) {
  const std::size_t close = object.rfind('}');
  const bool empty = object.find_first_not_of(" \t\n{") == close;
  return object.substr(0, close) + (empty ? "" : ",") + "\"x\": " + value + object.substr(close);
}

}  // namespace support
