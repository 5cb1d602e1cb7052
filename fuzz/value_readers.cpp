// Every value reader, on the input taken as a text the server sent and, when it is JSON, on the
// document and each of its members.
#include <nlohmann/json.hpp>

#include "FuzzInput.h"
#include "platform/base/value.h"

namespace {

void readAll(const Json& value) {
  base::intValue(value);
  base::integerValue(value);
  base::floatValue(value);
  base::doubleValue(value);
  base::boolValue(value);
  base::textOf(value);
  base::listOf(value);
  base::objectOf(value);
}

void readKeyed(const Json& object, std::string_view key) {
  base::intValue(object, key);
  base::integerValue(object, key);
  base::floatValue(object, key);
  base::doubleValue(object, key);
  base::boolValue(object, key);
  base::textOf(object, key);
  base::listOf(object, key);
  base::objectOf(object, key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(fuzz::textOf(data, size));
  readAll(Json(text));

  const Json document = fuzz::answerOf(data, size);
  if (document.is_discarded()) return 0;
  readAll(document);
  readKeyed(document, text);
  if (document.is_object()) {
    for (const auto& [key, value] : document.items()) {
      readKeyed(document, key);
      readAll(value);
    }
  } else if (document.is_array()) {
    for (const auto& value : document) readAll(value);
  }
  return 0;
}
