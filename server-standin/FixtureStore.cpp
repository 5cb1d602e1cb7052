/*
 * Finds the answer to a request by its code, from an override held in memory or else from a JSON
 * file, then picks the case that fits the parameters. Both sources go through the same choice of
 * case. The result tells apart a code without a fixture, a fixture that cannot be used and one
 * with no fitting answer.
 */
#include "server-standin/FixtureStore.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/base/value.h"

namespace standin {
namespace {

// The code becomes part of a file name, so only plain names may reach the file system.
bool isPlainName(const std::string& opt) {
  return !opt.empty() && opt.size() <= 64 && std::all_of(opt.begin(), opt.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
  });
}

// An empty "when" object fits every request, while a missing one arrives here as null and fits
// none.
bool matches(const Json& when, const std::map<std::string, std::string>& params) {
  if (!when.is_object()) return false;
  for (const auto& [key, wanted] : when.items()) {
    const auto it = params.find(key);
    if (it == params.end() || it->second != base::textOf(wanted)) return false;
  }
  return true;
}

}  // namespace

FixtureStore::Lookup FixtureStore::answerFor(const std::string& opt,
                                             const std::map<std::string, std::string>& params) const {
  Lookup lookup;
  Json fixture;
  if (const auto it = overrides_.find(opt); it != overrides_.end()) {
    fixture = it->second;
  } else {
    // Overrides are looked up before this check, so one can answer even a code that is no plain
    // name.
    if (!isPlainName(opt)) return lookup;
    const std::filesystem::path path = std::filesystem::path(folder_) / (opt + ".json");
    std::ifstream in(path, std::ios::binary);
    if (!in) return lookup;
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    auto parsed = base::parseOutsideJson(text.str(), &why);
    if (!parsed) {
      lookup.found = true;
      lookup.error = "fixture " + path.string() + " is " + why;
      return lookup;
    }
    fixture = std::move(*parsed);
  }
  lookup.found = true;
  if (!fixture.is_object()) {
    lookup.error = "fixture of " + opt + " is not an object";
    return lookup;
  }
  const auto cases = fixture.find("cases");
  // A top-level "cases" key of any type selects the per-parameter form; when it is no array, only
  // "default" can answer.
  if (cases == fixture.end()) {
    lookup.answer = std::move(fixture);
    return lookup;
  }
  if (cases->is_array()) {
    for (const auto& c : *cases) {
      // A fitting case without an "answer" is passed over and the search goes on.
      if (c.is_object() && matches(c.value("when", Json()), params) && c.contains("answer")) {
        lookup.answer = c["answer"];
        break;
      }
    }
  }
  if (!lookup.answer) {
    if (const auto fallback = fixture.find("default"); fallback != fixture.end()) lookup.answer = *fallback;
  }
  if (lookup.answer && !lookup.answer->is_object()) {
    lookup.error = "an answer of the fixture of " + opt + " is not an object";
    lookup.answer.reset();
  }
  return lookup;
}

}  // namespace standin
