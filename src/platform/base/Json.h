#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

// Answers of the server and payloads are JSON values; request parameters are text to text. Only the
// declarations: sources that work on values include <nlohmann/json.hpp>.
using Json = nlohmann::json;
using Params = std::map<std::string, std::string>;

namespace base {

// How deep outside JSON (answers, payloads, store and settings files, fixtures) may nest. Every
// answer the client reads nests a few levels; copying, comparing and writing a document recurse once
// per level, so a deeper one is refused before it is used.
inline constexpr int kMaxJsonDepth = 64;

// Whether the arrays and objects of a JSON text nest no deeper than `maxDepth`. A plain scan: brackets
// inside strings do not count; the text need not be valid JSON.
bool jsonTextDepthWithin(std::string_view text, int maxDepth = kMaxJsonDepth);
// Whether a parsed value nests no deeper than `maxDepth`; walks without recursion.
bool jsonDepthWithin(const Json& value, int maxDepth = kMaxJsonDepth);

// Parses outside JSON text: nothing when it is not JSON or nests deeper than `maxDepth`; `why` then
// says which (without quoting the text).
std::optional<Json> parseOutsideJson(std::string_view text, std::string* why = nullptr,
                                     int maxDepth = kMaxJsonDepth);

}  // namespace base
