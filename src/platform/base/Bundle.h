#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

  // The folder every program's resources are in, relative to the program: "share/qinglan" of the prefix
  // it is installed in, and of the build folder, whose programs lie one to three folders down.
  static constexpr const char* kResourceFolder = "share/qinglan";
  // The file that tells a resources folder: nothing draws right without it.
  static constexpr const char* kResourceMarker = "fonts/fonts.conf";
  // How many folders above its own a program looks for kResourceFolder.
  static constexpr int kMostLevelsUp = 3;
  // Set to a folder, it is taken as the resources folder, wherever the program is.
  static constexpr const char* kResourceOverride = "QINGLAN_RESOURCES_DIR";

  static Bundle& mainBundle();
  // The resources folder (fonts, pictures, tables, the tour): locateResourceDirectory() for this program,
  // found once. Where there is none, a folder that does not exist (hasResources() tells).
  static const std::filesystem::path& defaultResourceDirectory();
  // Whether defaultResourceDirectory() holds kResourceMarker.
  static bool hasResources();
  // `override` (made absolute) when it is set and not empty; otherwise the nearest kResourceFolder holding
  // kResourceMarker in `programFolder` or up to kMostLevelsUp folders above it; empty when none does. A
  // folder another user could have put there or changed (whyOthersControl of it or of its marker: theirs,
  // open to their writing, or below such a folder or link) is passed over for the next place, with one
  // line in `refused` naming it and why.
  static std::filesystem::path locateResourceDirectory(const char* override,
                                                       const std::filesystem::path& programFolder,
                                                       std::vector<std::string>* refused = nullptr);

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
