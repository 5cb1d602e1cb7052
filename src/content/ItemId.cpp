/*
 * Accepts a number or non-empty text as an id, so 12 and "12" both give 12.
 */
#include "content/ItemId.h"

#include <nlohmann/json.hpp>

#include "platform/base/value.h"

std::optional<int> itemIdOf(const Json& item) {
  if (!item.is_object()) return std::nullopt;
  auto id = item.find("id");
  if (id == item.end()) return std::nullopt;
  if (id->is_number() || (id->is_string() && !id->get<std::string>().empty())) return base::intValue(*id);
  return std::nullopt;
}
