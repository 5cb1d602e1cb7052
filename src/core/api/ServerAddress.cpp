#include "core/api/ServerAddress.h"

#include "platform/base/BuildSettings.h"

std::string absoluteServerAddress(std::string_view text) {
  if (text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0) return std::string(text);
  if (text.empty() || text.front() != '/') return {};
  if (text.find('@') != std::string_view::npos || text.find('\\') != std::string_view::npos ||
      text.find("//") != std::string_view::npos) {
    return {};
  }
  return base::BuildSettings::current().apiBaseAddress + std::string(text);
}
