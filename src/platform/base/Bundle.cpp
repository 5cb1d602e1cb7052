#include "platform/base/Bundle.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/base/TrustedPath.h"

namespace base {

namespace {

// A resource name is one plain file name: no folder part, nothing hidden, nothing leading up.
bool isPlainName(std::string_view name) {
  return !name.empty() && name.size() <= 255 && name.front() != '.' &&
         name.find_first_of("/\\") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::optional<std::string> readBounded(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path, ec);
  if (ec || !std::filesystem::is_regular_file(status)) return std::nullopt;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > Bundle::kMaxResourceSize) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() > Bundle::kMaxResourceSize) return std::nullopt;
  return bytes;
}

struct TooDeep {};

}  // namespace

Bundle& Bundle::mainBundle() {
  static Bundle bundle;
  return bundle;
}

std::filesystem::path Bundle::locateResourceDirectory(const char* override,
                                                      const std::filesystem::path& programFolder,
                                                      std::vector<std::string>* refused) {
  // The fonts' configuration names programs to run and folders to read; the pictures and pages are shown
  // as the program's own: none of it may be another user's doing.
  auto whyNot = [](const std::filesystem::path& folder) {
    auto why = whyOthersControl(folder);
    return why.empty() ? whyOthersControl(folder / kResourceMarker) : why;
  };
  auto tell = [refused](const std::filesystem::path& folder, const std::string& why, const char* next) {
    if (refused) {
      refused->push_back("the resources folder " + printable(folder.string()) + " is not used: " + why +
                         "; " + kTrustRule + "; " + next);
    }
  };
  if (override && *override) {
    auto told = std::filesystem::absolute(override).lexically_normal();
    const auto why = whyNot(told);
    if (why.empty()) return told;
    tell(told, why, "the program's own are looked for instead");
  }
  if (programFolder.empty()) return {};
  // The nearest first: a prefix's own resources, never those of a prefix it happens to lie in.
  std::filesystem::path folder = programFolder;
  for (int up = 0; up <= kMostLevelsUp; ++up) {
    const auto candidate = (folder / kResourceFolder).lexically_normal();
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate / kResourceMarker, ec)) {
      const auto why = whyNot(candidate);
      if (why.empty()) return candidate;
      tell(candidate, why,
           up < kMostLevelsUp ? "the folders above are looked at next" : "no other is looked for");
    }
    folder /= "..";
  }
  return {};
}

const std::filesystem::path& Bundle::defaultResourceDirectory() {
  static const std::filesystem::path directory = [] {
    std::error_code ec;
    // The program's real place: a link to it (/usr/bin/qinglan) says nothing of where its files are.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const auto folder = ec ? std::filesystem::path() : self.parent_path();
    std::vector<std::string> refused;
    auto found = locateResourceDirectory(std::getenv(kResourceOverride), folder, &refused);
    for (const auto& line : refused) logWarning(line);
    // Never empty: a relative path would read whatever the current folder holds. Where an installed
    // program's would be is missing, and every file asked of it is.
    if (found.empty()) found = (folder.empty() ? "/nonexistent" : folder.parent_path()) / kResourceFolder;
    return found;
  }();
  return directory;
}

bool Bundle::hasResources() {
  std::error_code ec;
  return std::filesystem::is_regular_file(defaultResourceDirectory() / kResourceMarker, ec);
}

Bundle::Bundle() : directory_(defaultResourceDirectory()) {}

void Bundle::setResourceDirectory(std::filesystem::path directory) {
  directory_ = std::move(directory);
  tables_.clear();
}

std::optional<std::string> Bundle::pathForResourceOfType(std::string_view name, std::string_view type) const {
  std::string file(name);
  if (!type.empty()) file += "." + std::string(type);
  if (!isPlainName(name) || !isPlainName(file)) return std::nullopt;
  const std::filesystem::path path = directory_ / "bundle" / file;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) return std::nullopt;
  return path.string();
}

std::optional<Json> Bundle::jsonContentsOfFile(const std::string& path) {
  auto bytes = readBounded(path);
  if (!bytes) return std::nullopt;
  try {
    Json value = Json::parse(*bytes, [](int depth, Json::parse_event_t, Json&) {
      if (depth > kMaxJsonDepth) throw TooDeep{};
      return true;
    });
    return value;
  } catch (const Json::exception&) {
    return std::nullopt;
  } catch (const TooDeep&) {
    return std::nullopt;
  }
}

std::optional<Json> Bundle::jsonResource(std::string_view name) const {
  auto path = pathForResourceOfType(name, "json");
  if (!path) return std::nullopt;
  return jsonContentsOfFile(*path);
}

const std::map<std::string, std::string>& Bundle::table(const std::string& name) {
  auto found = tables_.find(name);
  if (found != tables_.end()) return found->second;
  std::map<std::string, std::string> entries;
  if (isPlainName(name)) {
    // Only texts count; an entry of another kind is as good as none.
    if (auto json = jsonContentsOfFile((directory_ / "strings" / (name + ".json")).string());
        json && json->is_object()) {
      for (const auto& [key, value] : json->items()) {
        if (value.is_string()) entries.emplace(key, value.get<std::string>());
      }
    }
  }
  return tables_.emplace(name, std::move(entries)).first->second;
}

std::string Bundle::localizedStringForKeyValueTable(const std::string& key, const std::string& value,
                                                    const std::string& tableName) {
  const auto& entries = table(tableName.empty() ? kDefaultTable : tableName);
  if (auto it = entries.find(key); it != entries.end()) return it->second;
  return value.empty() ? key : value;
}

std::string localizedString(const std::string& key) {
  return Bundle::mainBundle().localizedStringForKeyValueTable(key);
}

}  // namespace base
