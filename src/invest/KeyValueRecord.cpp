/*
 * Stores JSON values under a fixed set of field names given at construction; both setters check
 * that set, so a lookup can search the stored values alone.
 */
#include "invest/KeyValueRecord.h"

#include <algorithm>

#include "platform/base/value.h"

KeyValueRecord::KeyValueRecord(std::initializer_list<const char*> fields)
    : fields_(fields.begin(), fields.end()) {}

bool KeyValueRecord::hasField(std::string_view key) const {
  return std::find(fields_.begin(), fields_.end(), key) != fields_.end();
}

void KeyValueRecord::setValuesForKeysWithDictionary(const Json& dictionary) {
  if (!dictionary.is_object()) return;
  // Fields missing from the dictionary keep their earlier values, while one sent as null is
  // overwritten with null.
  for (const auto& field : fields_) {
    auto it = dictionary.find(field);
    if (it != dictionary.end()) values_[field] = *it;
  }
}

void KeyValueRecord::setValueForKey(const Json& value, std::string_view key) {
  if (hasField(key)) values_[std::string(key)] = value;
}

const Json& KeyValueRecord::valueForKey(std::string_view key) const {
  // A static null lets a miss return a reference that stays valid.
  static const Json kNothing;
  auto it = values_.find(std::string(key));
  return it == values_.end() ? kNothing : *it;
}

std::string KeyValueRecord::textForKey(std::string_view key) const {
  return base::textOf(valueForKey(key));
}
