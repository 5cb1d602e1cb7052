#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"

namespace standin {

// Answers of the stand-in by request code: the file "<OPT>.json" of a folder, or a fixture set at run time
// in its place. A fixture is one answer object, or per-parameter answers:
//   {"cases": [{"when": {"id": "10086"}, "answer": {...}}, ...], "default": {...}}
// The first case whose "when" entries all equal the request's decoded parameters answers; numbers in
// "when" match their decimal text. Files are read at every request, so edits take effect at once.
class FixtureStore {
 public:
  explicit FixtureStore(std::string folder) : folder_(std::move(folder)) {}

  void set(const std::string& opt, Json fixture) { overrides_[opt] = std::move(fixture); }
  void remove(const std::string& opt) { overrides_.erase(opt); }

  struct Lookup {
    bool found = false;          // a fixture exists for the code
    std::optional<Json> answer;  // the answer chosen; absent when no case matches and there is no default
    std::string error;           // a fixture that cannot be used (unreadable file, not an object)
  };
  Lookup answerFor(const std::string& opt, const std::map<std::string, std::string>& params) const;

 private:
  std::string folder_;
  std::map<std::string, Json> overrides_;
};

}  // namespace standin
