#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

// Answers of the server and payloads are JSON values; request parameters are text to text.
using Json = nlohmann::json;
using Params = std::map<std::string, std::string>;
