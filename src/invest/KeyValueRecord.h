#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"

// The records of the investing answers are filled by key: each key of a dictionary that names a field
// of the record sets it with the value as sent (a number stays a number), every other key is ignored,
// and asking for a key the record has no field for gives nothing.
class KeyValueRecord {
 public:
  // Fills from a dictionary; anything that is not an object fills nothing.
  void setValuesForKeysWithDictionary(const Json& dictionary);
  void setValueForKey(const Json& value, std::string_view key);
  // The value as sent, or null when the record has no such field or it was never set.
  const Json& valueForKey(std::string_view key) const;
  // The field written as text ("" when absent or null).
  std::string textForKey(std::string_view key) const;
  bool hasField(std::string_view key) const;

 protected:
  explicit KeyValueRecord(std::initializer_list<const char*> fields);

 private:
  std::vector<std::string> fields_;
  Json values_ = Json::object();
};
