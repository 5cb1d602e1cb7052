#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Json.h"

namespace base {

// The files bundled with the program: resource files by name and type ("content", "json"), text tables
// for localisation, JSON resources. They live under the resources folder: files in "bundle/", text
// tables in "strings/<table>.json" (one JSON object of key to text). A resource is read only when it is
// a regular file of bounded size, and JSON only up to a bounded depth. Main thread only.
class Bundle {
 public:
  // Resource files are at most this large; JSON resources nest at most this deep.
  static constexpr std::uintmax_t kMaxResourceSize = 1 << 20;
  static constexpr int kMaxJsonDepth = 32;
  static constexpr const char* kDefaultTable = "Localizable";

  static Bundle& mainBundle();
  // The resources folder of the checkout the program was built from (fonts, pictures, tables).
  static const std::filesystem::path& defaultResourceDirectory();

  // The resources folder; defaultResourceDirectory() by default. Changing it forgets the loaded tables.
  void setResourceDirectory(std::filesystem::path directory);
  const std::filesystem::path& resourceDirectory() const { return directory_; }

  // The path of "bundle/NAME.TYPE" when it is a regular file; nothing for a missing file or a name that
  // would leave the folder ("..", "/").
  std::optional<std::string> pathForResourceOfType(std::string_view name, std::string_view type) const;

  // The text for `key` in the table (the default table when `table` is empty); `value` when the table
  // has no entry and `value` is not empty; otherwise the key itself, as it is.
  std::string localizedStringForKeyValueTable(const std::string& key, const std::string& value = {},
                                              const std::string& table = {});

  // The JSON value of a file (a resource path, typically from pathForResourceOfType); nothing when it is
  // missing, too large, not JSON or nested too deep.
  static std::optional<Json> jsonContentsOfFile(const std::string& path);
  // "bundle/NAME.json" read as JSON.
  std::optional<Json> jsonResource(std::string_view name) const;

 private:
  Bundle();
  const std::map<std::string, std::string>& table(const std::string& name);

  std::filesystem::path directory_;
  std::map<std::string, std::map<std::string, std::string>> tables_;
};

// The text of `key` in the main bundle's default table, or the key itself.
std::string localizedString(const std::string& key);

}  // namespace base
