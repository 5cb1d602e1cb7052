/*
 * Keeps deeply nested JSON out, by a scan of raw text or a walk over a parsed value.
 * parseOutsideJson scans before it parses, so text beyond the limit is refused before a value is
 * built from it.
 */
#include "platform/base/Json.h"

#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace base {

bool jsonTextDepthWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // the escaped character cannot end the string
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > maxDepth) return false;
        break;
      case ']':
      case '}':
        // A stray closer must not earn room for later brackets: with a limit of 1, "]][[" is still
        // refused at its second "[".
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return true;
}

bool jsonDepthWithin(const Json& value, int maxDepth) {
  // A scalar alone has depth 0 and an empty array 1, so [[1]] has depth 2.
  std::vector<std::pair<const Json*, int>> pending{{&value, value.is_structured() ? 1 : 0}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    if (depth > maxDepth) return false;
    if (!node->is_structured()) continue;
    for (const Json& child : *node) {
      if (child.is_structured()) pending.emplace_back(&child, depth + 1);
    }
  }
  return true;
}

std::optional<Json> parseOutsideJson(std::string_view text, std::string* why, int maxDepth) {
  if (!jsonTextDepthWithin(text, maxDepth)) {
    if (why) *why = "nested deeper than " + std::to_string(maxDepth) + " levels";
    return std::nullopt;
  }
  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, a failed parse comes back as a discarded value.
  if (parsed.is_discarded()) {
    if (why) *why = "not JSON";
    return std::nullopt;
  }
  return parsed;
}

}  // namespace base
