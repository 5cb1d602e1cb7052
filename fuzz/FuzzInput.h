#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"

// The entry every target defines; libFuzzer calls it, and so does the replay program of the test suite.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input read as the client reads an answer body: a document, or discarded when it is not JSON.
inline Json answerOf(const std::uint8_t* data, std::size_t size) {
  return Json::parse(textOf(data, size), nullptr, /*allow_exceptions=*/false);
}

}  // namespace fuzz
